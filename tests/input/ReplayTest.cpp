// Replay files: what is written reads back the same, and what is not a replay of this content,
// of a format this game reads, whole and unchanged, is refused with a reason and never a crash.
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "platform/input/Replay.h"
#include "tests/content/TempContent.h"

namespace vr::testing_support {
namespace {

// Sends a sample recording through writeReplay and readReplay and compares both sides, then spoils
// the bytes in many ways and expects a reason in place of a replay. Most tests start from
// sampleReplay and change one thing. Where a check behind the checksum is to do the refusing,
// rechecksummed first makes the last eight bytes fit again. kContent is the identity written into
// the start block and handed to readReplay, so the two agree unless a case passes another number.
// The last test leaves replays aside and compares contentIdentity over small temporary folders.
constexpr uint64_t kContent = 0x1234567890abcdefull;

// Pairs that are easy to mix up hold different values, such as width 1280 and renderWidth 960, so
// a reader that swaps them fails the comparison of start.
Replay sampleReplay() {
    Replay r;
    ReplayStart& s = r.start;
    s.gameVersion = "1.2.3";
    s.content = kContent;
    s.seed = 0xfedcba9876543210ull;
    s.scene = "SampleScene";
    s.width = 1280;
    s.height = 720;
    s.renderWidth = 960;
    s.renderHeight = 540;
    s.formFactor = 2;
    s.frame = 44;
    // This is 44 / 60, in step with frame 44. It needs a double: a writer that narrowed it to
    // float would not give the same number back.
    s.gameTime = 0.7333333333333334;
    s.realTime = 0.75;
    s.lastFrameTime = 1.0 / 60;
    s.lastRealFrameTime = 1.0 / 60;
    s.physicsDebt = 0.0033;
    s.nextMemoryLine = 1;
    s.lastObjectId = 301;
    s.effectRandom = 0x9e3779b97f4a7c15ull;
    s.pauseReasons = 4;
    s.timesAway = 2;
    s.adAutoCloseSeconds = 3;
    s.cardShown = true;
    s.cardIndex = 1;
    s.nextCard = 2;
    s.cardAge = 0.5f;
    // One bit per key, at the position of the key's number. The same mask goes into keysClaimed
    // below.
    s.input.keys = 1u << unsigned(Key::Return);
    s.input.keysClaimed = s.input.keys;
    s.input.pad = 1;
    s.input.padAxes = {0.25f, -1, 0, 0, 0, 0.5f};
    s.input.axisKeyValues = {{"Horizontal", -0.4f}, {"Vertical", 0}};
    s.input.pointerDown = true;
    s.input.pointer = {10, 20};
    s.input.primaryPointer = 0;
    // Ids need not be consecutive, and positions may be negative or fractional. The first entry
    // repeats the primary pointer's id and position set above.
    s.input.pointers = {{0, {10, 20}, true}, {3, {-5, 7.5f}, true}};
    s.input.device = 2;
    s.templates = {"Bullet", "Platform"};
    // The smallest 32-bit int is written as a subtraction because 2147483648 alone does not fit an
    // int. It checks that the sign and the full range survive.
    s.progress = {{"CURRENTLEVEL", 3}, {"CHOSENPLAYER", 17}, {"NEGATIVE", -2147483647 - 1}};
    s.options = R"({"version":1})";
    using K = InputEvent::Kind;
    // Only frames with something to tell are listed, in rising order, each as number, frame time,
    // away, screen size and events. An absent optional differs from false or zero. The jump from 2
    // to 300 is a step of 298, too large for one byte.
    r.frames = {
        {1, 1.0 / 60, std::nullopt, std::nullopt, {{.kind = K::KeyDown, .key = Key::Space}}},
        {2,
         std::nullopt,
         true,
         std::pair{800, 600},
         {{.kind = K::KeyUp, .key = Key::Space}, {.kind = K::PadDown, .index = 0}}},
        {300,
         0.05,
         false,
         std::nullopt,
         {{.kind = K::PadUp, .index = 0},
          {.kind = K::PadAxis, .index = 1, .value = -0.75f},
          {.kind = K::PointerDown, .index = 1, .position = {100.5f, 200}},
          {.kind = K::PointerMove, .index = 1, .position = {101, 201}},
          {.kind = K::PointerUp, .index = 1, .position = {102, 202}},
          {.kind = K::Call, .operation = "FirstLevel"}}},
        // A window's frame times, in whole microseconds, rising and falling.
        {301, microsecondsToSeconds(16667), std::nullopt, std::nullopt, {}},
        {302, microsecondsToSeconds(16659), std::nullopt, std::nullopt, {}},
        {303, microsecondsToSeconds(33410), std::nullopt, std::nullopt, {}},
    };
    // Larger than the last listed frame, 303, so the length cannot be worked out from the list and
    // has to be stored for itself.
    r.frameCount = 360;
    return r;
}

// Compares with plain !=, so an event whose value is NaN would differ even from itself; the test
// with a NaN compares the resulting input state instead.
bool sameEvents(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
    // Has to come first: the loop uses a's indices on b.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].key != b[i].key || a[i].index != b[i].index ||
            a[i].value != b[i].value || a[i].position != b[i].position ||
            a[i].operation != b[i].operation)
            return false;
    return true;
}

// The bytes with their checksum made right again, as a forger (or a bug) would leave them.
std::vector<uint8_t> rechecksummed(std::vector<uint8_t> bytes) {
    // The checksum covers everything but the last eight bytes, where it is stored. The input must
    // hold at least eight bytes, or the subtraction wraps around.
    const uint64_t sum = fnv1a(bytes.data(), bytes.size() - 8);
    // Lowest byte first: a sum of 0x0102 is stored as 02, 01 and six zeros.
    for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + size_t(i)] = uint8_t(sum >> (8 * i));
    return bytes;
}

TEST(Replay, WhatIsWrittenReadsBackTheSame) {
    const Replay written = sampleReplay();
    const std::vector<uint8_t> bytes = writeReplay(written);
    const ReplayReading read = readReplay(bytes, kContent);
    // An ASSERT, since the lines below dereference read.replay; the streamed error tells why the
    // reading failed.
    ASSERT_TRUE(read.replay) << read.error;
    EXPECT_EQ(read.replay->start, written.start);
    EXPECT_EQ(read.replay->frameCount, 360u);
    ASSERT_EQ(read.replay->frames.size(), written.frames.size());
    for (size_t i = 0; i < written.frames.size(); ++i) {
        SCOPED_TRACE(i);
        const ReplayFrame& a = written.frames[i];
        const ReplayFrame& b = read.replay->frames[i];
        EXPECT_EQ(a.frame, b.frame);
        // Exact equality, without tolerance, and a frame time that was absent must come back
        // absent.
        EXPECT_EQ(a.frameTime, b.frameTime);
        EXPECT_EQ(a.away, b.away);
        EXPECT_EQ(a.screen, b.screen);
        EXPECT_TRUE(sameEvents(a.events, b.events));
    }
    // Content 0 asks for no identity check.
    EXPECT_TRUE(readReplay(bytes, 0).replay);
}

TEST(Replay, AWindowsFrameTimesTakeAFewBytesEach) {
    Replay r = sampleReplay();
    r.frames.clear();
    // The times run from 16547 microseconds (f % 7 is 0) to 16787 (f % 7 is 6): up by 40 at a
    // time, then down by 240.
    for (uint64_t f = 1; f <= 3000; ++f)
        r.frames.push_back({f,
                            microsecondsToSeconds(16667 + int64_t(f % 7) * 40 - 120),
                            std::nullopt,
                            std::nullopt,
                            {}});
    r.frameCount = 3000;
    // The sample has the same start block, so its size serves below as the allowance for
    // everything but the 3000 frames. Those get 12000 bytes, half of what eight-byte doubles would
    // take for the times alone.
    const std::vector<uint8_t> bytes = writeReplay(r);
    // A frame delta, its flags and a change of at most a few hundred microseconds.
    EXPECT_LE(bytes.size(), writeReplay(sampleReplay()).size() + 3000 * 4);
    const ReplayReading read = readReplay(bytes, kContent);
    ASSERT_TRUE(read.replay) << read.error;
    for (size_t i = 0; i < r.frames.size(); ++i)
        ASSERT_EQ(read.replay->frames[i].frameTime, r.frames[i].frameTime) << i;
}

TEST(Replay, ThreeThousandQuietFramesTakeAFewBytes) {
    Replay r = sampleReplay();
    r.frames.clear();
    // Odd frames press the key and even ones release it, so each frame carries one event.
    for (uint64_t f = 1; f <= 3000; ++f)
        r.frames.push_back({f,
                            std::nullopt,
                            std::nullopt,
                            std::nullopt,
                            {{.kind = f % 2 ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp,
                              .key = Key::Left}}});
    r.frameCount = 3000;
    // A frame delta, its flags, a count, a kind and a key.
    EXPECT_LE(writeReplay(r).size(), writeReplay(sampleReplay()).size() + 3000 * 5);
}

TEST(Replay, WhatTheInputIgnoresIsWrittenAsSomethingItIgnoresTheSameWay) {
    Replay r = sampleReplay();
    using K = InputEvent::Kind;
    r.frames = {{1,
                 0.02,
                 std::nullopt,
                 std::nullopt,
                 {{.kind = K::PadDown, .index = -3},
                  {.kind = K::PadAxis, .index = 9, .value = 0.5f},
                  {.kind = K::PadAxis, .index = 0, .value = std::nanf("")},
                  {.kind = K::KeyDown, .key = Key::Count}}}};
    const ReplayReading read = readReplay(writeReplay(r), kContent);
    ASSERT_TRUE(read.replay) << read.error;
    // The events read back may differ from those written, so they are not compared. Each list
    // drives its own Input, and the states they leave must match.
    Input written, replayed;
    // X listens to pad axis 0, the one the NaN event names, so that event has an axis it could
    // disturb.
    written.defineAxis({.name = "X", .padAxes = {0}});
    replayed.defineAxis({.name = "X", .padAxes = {0}});
    for (const InputEvent& e : r.frames[0].events) written.push(e);
    for (const InputEvent& e : read.replay->frames[0].events) replayed.push(e);
    written.update(0.02f);
    replayed.update(0.02f);
    EXPECT_EQ(written.carry(), replayed.carry());
    EXPECT_EQ(written.anyPressed(), replayed.anyPressed());
}

struct Refusal {
    const char* name;
    // A plain function pointer: the lambdas below capture nothing, and a case's bytes are built
    // only when the test calls it.
    std::vector<uint8_t> (*bytes)();
    uint64_t content;
    const char* says;
};

const Refusal kRefusals[] = {
    {"other content", [] { return writeReplay(sampleReplay()); }, kContent + 1,
     "made with other content"},
    {"newer format",
     [] {
         auto b = writeReplay(sampleReplay());
         // The format number sits at byte 8, right after the magic. With the checksum put right,
         // the format is the only thing left to refuse.
         b[8] = Replay::kFormat + 1;
         return rechecksummed(b);
     },
     kContent, "made by a newer game"},
    {"bad magic",
     [] {
         auto b = writeReplay(sampleReplay());
         // The checksum is left wrong here, yet the expected reason is the magic, so the magic has
         // to be judged first.
         b[0] = 'X';
         return b;
     },
     kContent, "not a replay file"},
    {"empty", [] { return std::vector<uint8_t>(); }, kContent, "not a replay file"},
    {"cut short",
     [] {
         auto b = writeReplay(sampleReplay());
         b.resize(b.size() / 2);
         return b;
     },
     kContent, "damaged"},
    {"a flipped byte",
     [] {
         auto b = writeReplay(sampleReplay());
         b[b.size() / 2] ^= 0x10;
         return b;
     },
     kContent, "damaged: bad checksum"},
    {"bytes after the end",
     [] {
         auto b = writeReplay(sampleReplay());
         // Goes in front of the checksum, so the extra zero is counted in the sum and lies behind
         // the replay's own end.
         b.insert(b.end() - 8, 0);
         return rechecksummed(b);
     },
     kContent, "damaged: bytes follow its end"},
    {"a key out of bounds",
     [] {
         Replay r = sampleReplay();
         r.frames = {{1,
                      0.02,
                      std::nullopt,
                      std::nullopt,
                      {{.kind = InputEvent::Kind::KeyDown, .key = Key::Return}}}};
         // Keeps the count in one byte, which 360 would not fit, so the offset below holds. In a
         // file of 100 bytes the checksum is 92 to 99, the count 91, the end marker 90 and the key
         // 89.
         r.frameCount = 1;
         auto b = writeReplay(r);
         // The key is the byte before the end marker (0), the count and the checksum.
         b[b.size() - 8 - 3] = uint8_t(Key::Count);
         return rechecksummed(b);
     },
     kContent, "damaged: a key is out of bounds"},
    {"too large", [] { return std::vector<uint8_t>(Replay::kMaxBytes + 1, 'V'); }, kContent,
     "damaged"},
};

TEST(Replay, RefusesWhatItCannotPlayAndSaysWhy) {
    for (const Refusal& c : kRefusals) {
        SCOPED_TRACE(c.name);
        const ReplayReading read = readReplay(c.bytes(), c.content);
        EXPECT_FALSE(read.replay);
        EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
    }
}

TEST(Replay, EveryCutAndEveryFlippedByteIsRefused) {
    const std::vector<uint8_t> whole = writeReplay(sampleReplay());
    // n stops one short of the full size, so the cuts run from empty to one byte missing, and the
    // flips reach every byte, the checksum's own included.
    for (size_t n = 0; n < whole.size(); ++n) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + ptrdiff_t(n));
        EXPECT_FALSE(readReplay(cut, kContent).replay) << n << " bytes";
        std::vector<uint8_t> flipped = whole;
        flipped[n] ^= 0x01;
        EXPECT_FALSE(readReplay(flipped, kContent).replay) << "byte " << n;
    }
}

TEST(Replay, ChecksummedNonsenseIsRefusedWithoutACrash) {
    // Counts and sizes are bounded before anything is made room for: random bodies behind a
    // good magic, format and checksum must all be refused as damaged, quickly.
    std::mt19937_64 random(7);
    const std::vector<uint8_t> head = writeReplay(sampleReplay());
    for (int i = 0; i < 2000; ++i) {
        // Nine bytes: the magic and the format.
        std::vector<uint8_t> b(head.begin(), head.begin() + 9);
        const size_t n = random() % 200;
        // The eight extra bytes are room for the checksum, which overwrites them; with n at 0 the
        // body is empty.
        for (size_t k = 0; k < n + 8; ++k) b.push_back(uint8_t(random()));
        // Content 0 skips the identity check, which could otherwise refuse random bytes as other
        // content instead of as damaged.
        const ReplayReading read = readReplay(rechecksummed(b), 0);
        EXPECT_FALSE(read.replay);
        // rfind from position 0 matches only at the start, so this asks whether the error begins
        // with the word.
        EXPECT_EQ(read.error.rfind("damaged", 0), 0u) << read.error;
    }
}

TEST(Replay, TheContentsIdentityFollowsEveryPathAndByte) {
    // The same paths and bytes under two roots: where the folder lies must not count.
    TempContent a({{"project.json", "{}"}, {"scenes/Run.json", "{\"name\":\"Run\"}"}});
    TempContent b({{"project.json", "{}"}, {"scenes/Run.json", "{\"name\":\"Run\"}"}});
    const uint64_t id = contentIdentity(a.root);
    EXPECT_EQ(id, contentIdentity(b.root));
    // Same length, one letter changed, so sizes alone could not tell the two apart.
    b.write("scenes/Run.json", "{\"name\":\"Rum\"}");
    EXPECT_NE(id, contentIdentity(b.root));
    TempContent moved({{"project.json", "{}"}, {"scenes/Walk.json", "{\"name\":\"Run\"}"}});
    EXPECT_NE(id, contentIdentity(moved.root));
    // A file's end moved into the next file's path must not hash the same.
    TempContent split({{"a", "bc"}});
    // Path and bytes run together give "abc" in both folders.
    TempContent joined({{"ab", "c"}});
    EXPECT_NE(contentIdentity(split.root), contentIdentity(joined.root));
}

}  // namespace
}  // namespace vr::testing_support
