/*
 * Turns a recorded run into bytes and back, and computes a fingerprint of a content folder. The
 * bytes are the magic, the format number, the start state, the frames that have something to tell,
 * a zero, the frame count and a checksum over everything before it. Fields carry no names or tags,
 * so writeStart and readStart, like writeEvent and readEvent, must go through the same fields in
 * the same order and widths. ReplayReader checks bounds as it reads and throws Damaged, which
 * readReplay turns into an error text.
 */
#include "platform/input/Replay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace vr {

namespace {
// Exactly eight characters with no terminating zero, so it is written and compared by its size and
// not as a string.
constexpr char kReplayMagic[8] = {'V', 'R', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr size_t kChecksumBytes = 8;

// Bits of a frame record's flags.
constexpr uint64_t kHasFrameTime = 1;
constexpr uint64_t kHasAway = 2;
// Means something only together with kHasAway: 2 says the player came back, 6 that the player went
// away, and 4 alone is refused on reading.
constexpr uint64_t kAwayOn = 4;
constexpr uint64_t kHasScreen = 8;
constexpr uint64_t kHasEvents = 16;
// The frame time is a whole number of microseconds, written as the change from the last one
// so written: a window's frame times change every frame, by a little.
constexpr uint64_t kTimeInMicroseconds = 32;
// All the flags above added up: 1 + 2 + 4 + 8 + 16 + 32. The reader takes it as the largest value
// allowed, so a new flag has to be added here too.
constexpr uint64_t kFrameFlags = 63;
// About 35 years. Since a running time and a change are each held to this bound, their sum stays
// far from overflowing an int64_t.
constexpr int64_t kMaxMicroseconds = int64_t(1) << 50;

// The frame time's whole microseconds when it is exactly microsecondsToSeconds of them.
std::optional<int64_t> wholeMicroseconds(double seconds) {
    // Written as a negated comparison so that a NaN is turned away here as well, before llround
    // sees it.
    if (!(seconds >= 0) || seconds > double(kMaxMicroseconds) * 1e-6) return std::nullopt;
    const int64_t n = std::llround(seconds * 1e6);
    // The short form is used only if reading it back gives the very same double; a time that
    // differs in its last bit is stored as a full double, so that play-back gets the exact value.
    if (microsecondsToSeconds(n) != seconds) return std::nullopt;
    return n;
}

// Packed into one number by writeStart and taken apart again by readStart.
constexpr uint64_t kCardShown = 1, kCardAtOnce = 2, kCardShownThisFrame = 4;

// The bits of a float as they are (libc++ 13 has no std::bit_cast).
template <class To, class From>
To sameBits(From from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

class ReplayWriter {
public:
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    // Seven bits per byte, lowest first, with the top bit set on each byte but the last. 300
    // becomes 0xAC 0x02, and values below 128 take one byte.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            out.push_back(uint8_t(v | 0x80));
            v >>= 7;
        }
        out.push_back(uint8_t(v));
    }
    // Puts the sign in the lowest bit, so that small negative numbers stay short too: 0, -1, 1, -2
    // become 0, 1, 2, 3. Cast directly, -1 would take ten bytes.
    void signedVarint(int64_t v) { varint((uint64_t(v) << 1) ^ uint64_t(v >> 63)); }
    // Built by shifting, lowest byte first, so the bytes are the same whatever the machine's own
    // byte order.
    void fixed64(uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }
    void fixed32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }
    void real(double v) { fixed64(sameBits<uint64_t>(v)); }
    void real(float v) { fixed32(sameBits<uint32_t>(v)); }
    void flag(bool v) { out.push_back(v ? 1 : 0); }
    // The length in bytes comes first, so a text may hold zeros and needs no end mark.
    void text(const std::string& s) {
        varint(s.size());
        bytes(s.data(), s.size());
    }

    std::vector<uint8_t> out;
};

// Thrown inside the reader only; readReplay turns it into its error.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads forward through bytes it does not own; they must outlive the reader. Each read checks what
// is left before it moves on.
class ReplayReader {
public:
    ReplayReader(const uint8_t* p, size_t n) : at(p), end(p + n) {}

    bool done() const { return at == end; }
    void bytes(void* p, size_t n) {
        need(n);
        std::memcpy(p, at, n);
        at += n;
    }
    uint64_t varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            need(1);
            const uint8_t b = *at++;
            // The tenth byte, at shift 63, has room for a single bit. Anything above 1 would lose
            // bits or run on past 64.
            if (shift == 63 && b > 1) throw Damaged("a number is too large");
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        throw Damaged("a number is too long");
    }
    uint64_t varint(uint64_t max, const char* what) {
        const uint64_t v = varint();
        if (v > max) throw Damaged(std::string(what) + " is out of bounds");
        return v;
    }
    // Undoes the writer's mapping: 3 gives 1 ^ -1, which is -2, and 4 gives 2 ^ 0, which is 2.
    int64_t signedVarint() {
        const uint64_t v = varint();
        return int64_t(v >> 1) ^ -int64_t(v & 1);
    }
    int64_t signedVarint(int64_t lo, int64_t hi, const char* what) {
        const int64_t v = signedVarint();
        if (v < lo || v > hi) throw Damaged(std::string(what) + " is out of bounds");
        return v;
    }
    uint64_t fixed64() {
        need(8);
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(*at++) << (8 * i);
        return v;
    }
    uint32_t fixed32() {
        need(4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(*at++) << (8 * i);
        return v;
    }
    // Infinities and NaN are refused, so a caller gets a finite number or an exception.
    double real64(const char* what) { return finite(sameBits<double>(fixed64()), what); }
    float real32(const char* what) { return finite(sameBits<float>(fixed32()), what); }
    bool flag(const char* what) { return varintByte(what) != 0; }
    std::string text(size_t max, const char* what) {
        // The length is held to `max` before the string is made, so a damaged length cannot ask
        // for a huge allocation.
        const size_t n = size_t(varint(max, what));
        std::string s(n, '\0');
        bytes(s.data(), n);
        return s;
    }

private:
    void need(size_t n) const {
        // Compares with the bytes left instead of forming at + n, which for a large n would point
        // past the buffer.
        if (size_t(end - at) < n) throw Damaged("it is cut short");
    }
    template <class T>
    static T finite(T v, const char* what) {
        if (!std::isfinite(v)) throw Damaged(std::string(what) + " is not a number");
        return v;
    }
    uint8_t varintByte(const char* what) {
        need(1);
        const uint8_t b = *at++;
        // Only 0 and 1 are accepted, so that a flag has one spelling for each of its two values.
        if (b > 1) throw Damaged(std::string(what) + " is out of bounds");
        return b;
    }

    const uint8_t* at;
    const uint8_t* end;
};

bool inRange(int i, int count) {
    return i >= 0 && i < count;
}

void writeEvent(ReplayWriter& w, const InputEvent& e) {
    using K = InputEvent::Kind;
    // The kind is stored as its number, which makes the order of InputEvent::Kind part of the
    // format, as it does for Key below.
    w.varint(uint64_t(e.kind));
    switch (e.kind) {
        // What the input ignores is written as one value it ignores the same way.
        case K::KeyDown:
        case K::KeyUp:
            w.varint(uint64_t(e.key < Key::Count ? e.key : Key::Unknown));
            break;
        case K::PadDown:
        case K::PadUp:
            // Valid buttons are 0 to 15, so an index of -1 or 40 is written as 16, which
            // Input::update() ignores too. The event itself is kept because even such a press
            // counts for anyPressed().
            w.varint(uint64_t(inRange(e.index, Input::kPadButtons) ? e.index : Input::kPadButtons));
            break;
        case K::PadAxis: {
            // An unusable axis event becomes axis 6 with value 0. This also keeps a NaN out of the
            // file, where the reader would refuse it.
            const bool used = inRange(e.index, Input::kPadAxes) && std::isfinite(e.value);
            w.varint(uint64_t(used ? e.index : Input::kPadAxes));
            w.real(used ? e.value : 0.0f);
            break;
        }
        case K::PointerDown:
        case K::PointerMove:
        case K::PointerUp:
            w.signedVarint(e.index);
            w.real(e.position.x);
            w.real(e.position.y);
            break;
        case K::Call:
            // Cut to the length that readEvent accepts.
            w.text(e.operation.substr(0, Replay::kMaxText));
            break;
    }
}

InputEvent readEvent(ReplayReader& r) {
    using K = InputEvent::Kind;
    InputEvent e;
    // Call is the last kind and so serves as the upper bound; a kind added after it would be
    // refused until this changes.
    e.kind = K(r.varint(uint64_t(K::Call), "an event's kind"));
    switch (e.kind) {
        case K::KeyDown:
        case K::KeyUp:
            e.key = Key(r.varint(uint64_t(Key::Count) - 1, "a key"));
            break;
        case K::PadDown:
        case K::PadUp:
            // One past the last button is what an out-of-range press was recorded as.
            e.index = int(r.varint(Input::kPadButtons, "a pad button"));
            break;
        case K::PadAxis:
            e.index = int(r.varint(Input::kPadAxes, "a pad axis"));
            e.value = r.real32("a pad axis value");
            break;
        case K::PointerDown:
        case K::PointerMove:
        case K::PointerUp:
            e.index = int(r.signedVarint(INT32_MIN, INT32_MAX, "a pointer id"));
            e.position.x = r.real32("a pointer position");
            e.position.y = r.real32("a pointer position");
            break;
        case K::Call:
            e.operation = r.text(Replay::kMaxText, "an operation name");
            break;
    }
    return e;
}

// The order and width of each write here is the format: a field added, dropped or moved needs the
// same change in readStart.
void writeStart(ReplayWriter& w, const ReplayStart& s) {
    w.text(s.gameVersion);
    w.fixed64(s.content);
    w.fixed64(s.seed);
    w.text(s.scene);
    w.text(s.dailyDate);
    // Clamped to the range screenSide() accepts; a negative side would otherwise turn into a huge
    // unsigned number.
    for (int side : {s.width, s.height, s.renderWidth, s.renderHeight})
        w.varint(uint64_t(std::clamp(side, 0, Replay::kMaxScreenSide)));
    w.flag(s.fullScreen);
    w.varint(uint64_t(std::max(0, s.formFactor)));
    w.varint(s.frame);
    for (double v : {s.gameTime, s.realTime, s.lastFrameTime, s.lastRealFrameTime, s.physicsDebt,
                     s.nextMemoryLine})
        w.real(v);
    w.varint(s.lastObjectId);
    w.fixed64(s.effectRandom);
    w.varint(s.pauseReasons);
    w.varint(s.timesAway);
    w.flag(s.adsEnabled);
    w.real(s.adAutoCloseSeconds);
    w.varint((s.cardShown ? kCardShown : 0) | (s.cardAtOnce ? kCardAtOnce : 0) |
             (s.cardShownThisFrame ? kCardShownThisFrame : 0));
    w.varint(s.cardIndex);
    w.varint(s.nextCard);
    w.real(s.cardAge);
    const InputCarry& in = s.input;
    for (uint32_t bits : {in.keys, in.keysClaimed, in.pad, in.padClaimed}) w.varint(bits);
    for (float v : in.padAxes) w.real(v);
    w.varint(in.axisKeyValues.size());
    for (const auto& [name, value] : in.axisKeyValues) {
        w.text(name);
        w.real(value);
    }
    w.flag(in.pointerDown);
    w.real(in.pointer.x);
    w.real(in.pointer.y);
    w.signedVarint(in.primaryPointer);
    w.varint(in.pointers.size());
    // `down` is not stored: Input lists only pointers that are down, and readStart sets it to
    // true.
    for (const PointerState& p : in.pointers) {
        w.signedVarint(p.id);
        w.real(p.position.x);
        w.real(p.position.y);
    }
    w.varint(uint64_t(in.device));
    w.varint(s.templates.size());
    for (const std::string& name : s.templates) w.text(name);
    w.varint(s.progress.size());
    for (const auto& [key, value] : s.progress) {
        w.text(key);
        w.signedVarint(value);
    }
    w.text(s.options);
}

int screenSide(ReplayReader& r) {
    return int(r.varint(Replay::kMaxScreenSide, "a screen size"));
}

// Mirrors writeStart field by field. Bounds that fail throw Damaged, so a ReplayStart is returned
// only when complete.
ReplayStart readStart(ReplayReader& r) {
    ReplayStart s;
    s.gameVersion = r.text(Replay::kMaxText, "the game's version");
    s.content = r.fixed64();
    s.seed = r.fixed64();
    s.scene = r.text(Replay::kMaxText, "the scene's name");
    s.dailyDate = r.text(Replay::kMaxText, "the daily run's date");
    // One statement per side keeps the reads in the order of the file.
    s.width = screenSide(r);
    s.height = screenSide(r);
    s.renderWidth = screenSide(r);
    s.renderHeight = screenSide(r);
    s.fullScreen = r.flag("the full-screen flag");
    s.formFactor = int(r.varint(2, "the device kind"));
    s.frame = r.varint(UINT64_MAX / 2, "the start frame");
    for (double* v : {&s.gameTime, &s.realTime, &s.lastFrameTime, &s.lastRealFrameTime,
                      &s.physicsDebt, &s.nextMemoryLine})
        *v = r.real64("a clock value");
    s.lastObjectId = r.varint(UINT64_MAX / 2, "the last object id");
    s.effectRandom = r.fixed64();
    s.pauseReasons = unsigned(r.varint(0xffff, "the pause reasons"));
    s.timesAway = unsigned(r.varint(UINT32_MAX, "the times away"));
    s.adsEnabled = r.flag("the adverts' switch");
    s.adAutoCloseSeconds = r.real32("the adverts' closing time");
    // The three flags combined make 7, so each combination of them passes and 8 or more is
    // refused.
    const uint64_t card = r.varint(kCardShown | kCardAtOnce | kCardShownThisFrame, "the card");
    s.cardShown = card & kCardShown;
    s.cardAtOnce = card & kCardAtOnce;
    s.cardShownThisFrame = card & kCardShownThisFrame;
    s.cardIndex = r.varint(UINT32_MAX, "the card's index");
    s.nextCard = r.varint(UINT32_MAX, "the next card");
    s.cardAge = r.real32("the card's age");
    InputCarry& in = s.input;
    // One bit for each enumerator before Count: 19 of them give 2^19 - 1, so a bit for a key that
    // does not exist is refused. The sixteen pad buttons give 65535 in the same way.
    constexpr uint64_t kKeyBits = (uint64_t(1) << size_t(Key::Count)) - 1;
    constexpr uint64_t kPadBits = (uint64_t(1) << Input::kPadButtons) - 1;
    in.keys = uint32_t(r.varint(kKeyBits, "the keys held"));
    in.keysClaimed = uint32_t(r.varint(kKeyBits, "the keys claimed"));
    in.pad = uint32_t(r.varint(kPadBits, "the pad buttons held"));
    in.padClaimed = uint32_t(r.varint(kPadBits, "the pad buttons claimed"));
    for (float& v : in.padAxes) v = r.real32("a pad axis");
    const size_t axes = size_t(r.varint(Replay::kMaxAxes, "the number of axes"));
    for (size_t i = 0; i < axes; ++i) {
        // Read in a statement of its own because the order in which a call's arguments are
        // evaluated is not fixed: with both reads in one call, the value could be taken before the
        // name.
        std::string name = r.text(Replay::kMaxText, "an axis name");
        in.axisKeyValues.emplace_back(std::move(name), r.real32("an axis value"));
    }
    in.pointerDown = r.flag("the pointer's state");
    in.pointer.x = r.real32("the pointer's position");
    in.pointer.y = r.real32("the pointer's position");
    in.primaryPointer = int(r.signedVarint(INT32_MIN, INT32_MAX, "the first pointer"));
    const size_t pointers = size_t(r.varint(Replay::kMaxPointers, "the number of pointers"));
    for (size_t i = 0; i < pointers; ++i) {
        PointerState p;
        p.id = int(r.signedVarint(INT32_MIN, INT32_MAX, "a pointer id"));
        p.position.x = r.real32("a pointer position");
        p.position.y = r.real32("a pointer position");
        p.down = true;
        in.pointers.push_back(p);
    }
    in.device = int(r.varint(2, "the device used last"));
    const size_t templates = size_t(r.varint(Replay::kMaxTemplates, "the number of templates"));
    for (size_t i = 0; i < templates; ++i)
        s.templates.push_back(r.text(Replay::kMaxText, "a template name"));
    const size_t keys = size_t(r.varint(Replay::kMaxProgressKeys, "the number of progress keys"));
    for (size_t i = 0; i < keys; ++i) {
        std::string key = r.text(Replay::kMaxText, "a progress key");
        const int value = int(r.signedVarint(INT32_MIN, INT32_MAX, "a progress value"));
        // emplace leaves the first value in place and reports false for a key that is already
        // there; accepting that would silently drop the second value.
        if (!s.progress.emplace(std::move(key), value).second)
            throw Damaged("a progress key is given twice");
    }
    s.options = r.text(Replay::kMaxOptionsText, "the options");
    return s;
}

// Gives an empty string and sets `format`, or gives the reason it could not be read. It is kept
// apart so that readReplay can look at the format before it trusts the rest of the layout.
std::string versionOf(const uint8_t* bytes, size_t size, uint64_t& format) {
    ReplayReader r(bytes, size);
    try {
        format = r.varint();
        return {};
    } catch (const Damaged& e) {
        return e.what();
    }
}
}  // namespace

// The hash so far goes in and the new one comes out, so blocks fed one after another give the same
// result as the same bytes in one piece. With size 0 the pointer is not read and the hash comes
// back unchanged.
uint64_t fnv1a(const void* data, size_t size, uint64_t hash) {
    const auto* b = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= b[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::vector<uint8_t> writeReplay(const Replay& replay) {
    ReplayWriter w;
    w.bytes(kReplayMagic, sizeof kReplayMagic);
    w.varint(Replay::kFormat);
    writeStart(w, replay.start);
    uint64_t last = 0;
    // The last time written in microseconds. A frame stored as a full double in between leaves it
    // alone, here and in readReplay; the two must agree or all later times would shift.
    int64_t lastMicroseconds = 0;
    for (const ReplayFrame& f : replay.frames) {
        const std::optional<int64_t> micros =
            f.frameTime ? wholeMicroseconds(*f.frameTime) : std::nullopt;
        // A frame with a time in whole microseconds and some events gets 1 + 32 + 16 = 49.
        const uint64_t flags = (f.frameTime ? kHasFrameTime : 0) |
                               (micros ? kTimeInMicroseconds : 0) |
                               (f.away ? kHasAway | (*f.away ? kAwayOn : 0) : 0) |
                               (f.screen ? kHasScreen : 0) | (f.events.empty() ? 0 : kHasEvents);
        // A frame with nothing to tell is left out; the gap in the numbers stands for it. One that
        // does not come after the last written is left out too, since its difference would be 0,
        // the end mark, or wrap around. As `last` starts at 0, the first number that can be
        // written is 1.
        if (flags == 0 || f.frame <= last) continue;
        w.varint(f.frame - last);
        last = f.frame;
        w.varint(flags);
        if (micros) {
            // After 16683 microseconds, 16667 is written as -16, which takes one byte instead of
            // the eight of a double.
            w.signedVarint(*micros - lastMicroseconds);
            lastMicroseconds = *micros;
        } else if (f.frameTime) {
            w.real(*f.frameTime);
        }
        if (f.screen) {
            w.varint(uint64_t(std::clamp(f.screen->first, 0, Replay::kMaxScreenSide)));
            w.varint(uint64_t(std::clamp(f.screen->second, 0, Replay::kMaxScreenSide)));
        }
        if (!f.events.empty()) {
            // Events beyond the limit are dropped, and the count written is the number that
            // follows.
            const size_t n = std::min(f.events.size(), Replay::kMaxEventsPerFrame);
            w.varint(n);
            for (size_t i = 0; i < n; ++i) writeEvent(w, f.events[i]);
        }
    }
    // A difference of 0 ends the list of frames, which is why no frame may be written with one.
    w.varint(0);
    // Never less than the last frame written, because readReplay refuses such a count.
    w.varint(std::max(replay.frameCount, last));
    // Covers everything so far, magic included. The hash is computed before fixed64 appends its
    // own eight bytes.
    w.fixed64(fnv1a(w.out.data(), w.out.size()));
    // A member of a local object is not moved on its own when returned; without std::move the
    // bytes would be copied.
    return std::move(w.out);
}

// Gives either a replay or an error text. The replay is stored only after the last check has
// passed, so a partly read one never gets out. A `content` of 0 accepts a replay made with any
// content.
ReplayReading readReplay(const uint8_t* bytes, size_t size, uint64_t content) {
    ReplayReading out;
    const auto refuse = [&](const std::string& why) {
        out.error = why;
        return out;
    };
    if (size > Replay::kMaxBytes)
        return refuse("damaged: " + std::to_string(size) + " bytes, more than the " +
                      std::to_string(Replay::kMaxBytes >> 20) + " MiB a replay may hold");
    if (size < sizeof kReplayMagic || std::memcmp(bytes, kReplayMagic, sizeof kReplayMagic) != 0)
        return refuse("not a replay file (bad magic)");
    // The format is looked at before the checksum, so a file from a newer game is reported as such
    // even if its layout or checksum differs.
    uint64_t format = 0;
    if (const std::string bad =
            versionOf(bytes + sizeof kReplayMagic, size - sizeof kReplayMagic, format);
        !bad.empty())
        return refuse("damaged: " + bad);
    if (format > Replay::kFormat)
        return refuse("made by a newer game: format " + std::to_string(format) +
                      ", this game reads up to " + std::to_string(Replay::kFormat));
    if (format == 0) return refuse("damaged: format 0 does not exist");
    // The smallest size that goes on is 8 + 8 + 1 = 17 bytes, which leaves at least the format
    // byte between magic and checksum.
    if (size < sizeof kReplayMagic + kChecksumBytes + 1) return refuse("damaged: it is cut short");
    const size_t body = size - kChecksumBytes;
    uint64_t stored = 0;
    for (size_t i = 0; i < kChecksumBytes; ++i) stored |= uint64_t(bytes[body + i]) << (8 * i);
    // Checked before the contents are parsed, so ordinary damage gets this one message. The bounds
    // checks below still matter for a file whose checksum fits.
    if (fnv1a(bytes, body) != stored) return refuse("damaged: bad checksum");
    try {
        ReplayReader r(bytes + sizeof kReplayMagic, body - sizeof kReplayMagic);
        r.varint();  // the format, read above
        Replay replay;
        replay.start = readStart(r);
        if (content != 0 && replay.start.content != content)
            return refuse("made with other content");
        uint64_t frame = 0;
        int64_t lastMicroseconds = 0;
        while (true) {
            const uint64_t delta = r.varint(Replay::kMaxFrames, "a frame number");
            if (delta == 0) break;
            // Differences of 3 and then 2 stand for frames 3 and 5; frame 4 had nothing recorded.
            frame += delta;
            if (frame > Replay::kMaxFrames) throw Damaged("a frame number is out of bounds");
            ReplayFrame f;
            f.frame = frame;
            const uint64_t flags = r.varint(kFrameFlags, "a frame's contents");
            // Refuses combinations that writeReplay does not produce: an empty record, an away
            // value without its flag, and a microsecond mark without a time.
            if (flags == 0 || ((flags & kAwayOn) && !(flags & kHasAway)) ||
                ((flags & kTimeInMicroseconds) && !(flags & kHasFrameTime)))
                throw Damaged("a frame's contents are out of bounds");
            if (flags & kTimeInMicroseconds) {
                lastMicroseconds +=
                    r.signedVarint(-kMaxMicroseconds, kMaxMicroseconds, "a frame time");
                // Each change may be within bounds while the sum is not, so the running time is
                // checked as well.
                if (lastMicroseconds < 0 || lastMicroseconds > kMaxMicroseconds)
                    throw Damaged("a frame time is out of bounds");
                f.frameTime = microsecondsToSeconds(lastMicroseconds);
            } else if (flags & kHasFrameTime) {
                const double dt = r.real64("a frame time");
                if (dt < 0) throw Damaged("a frame time is out of bounds");
                f.frameTime = dt;
            }
            if (flags & kHasAway) f.away = (flags & kAwayOn) != 0;
            if (flags & kHasScreen) {
                // The width is read first, on its own, because the two arguments of the pair could
                // be evaluated in either order.
                const int w = screenSide(r);
                f.screen = std::pair<int, int>(w, screenSide(r));
            }
            if (flags & kHasEvents) {
                const size_t n = size_t(r.varint(Replay::kMaxEventsPerFrame, "a frame's events"));
                // The writer sets the flag only when there are events, so a count of 0 contradicts
                // it.
                if (n == 0) throw Damaged("a frame's events are out of bounds");
                f.events.reserve(n);
                for (size_t i = 0; i < n; ++i) f.events.push_back(readEvent(r));
            }
            replay.frames.push_back(std::move(f));
        }
        replay.frameCount = r.varint(Replay::kMaxFrames, "the frame count");
        // It may be larger than the last frame read, since a run can end with frames that recorded
        // nothing, but not smaller.
        if (replay.frameCount < frame) throw Damaged("the frame count is out of bounds");
        if (!r.done()) throw Damaged("bytes follow its end");
        out.replay = std::move(replay);
    } catch (const Damaged& e) {
        return refuse(std::string("damaged: ") + e.what());
    }
    return out;
}

// Hashes the path, size and bytes of the regular files below the folder, so renaming a file
// changes the result as editing one does.
uint64_t contentIdentity(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    // Kept relative to the folder and with forward slashes, so the result does not depend on where
    // the folder lies or on the platform's separator.
    std::vector<std::string> paths;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            paths.push_back(fs::relative(it->path(), folder, ec).generic_string());
    // Directory iteration promises no order; without sorting, the same files could give different
    // hashes.
    std::sort(paths.begin(), paths.end());
    uint64_t hash = fnv1a(nullptr, 0);
    std::vector<char> data;
    for (const std::string& p : paths) {
        // The zero marks where the path ends, so its last letters cannot be taken for the start of
        // what follows.
        hash = fnv1a(p.data(), p.size() + 1, hash);  // with its terminating zero
        data.clear();
        if (std::FILE* in = std::fopen((folder / p).c_str(), "rb")) {
            char chunk[65536];
            for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
                data.insert(data.end(), chunk, chunk + got);
            std::fclose(in);
        }
        uint8_t size[8];
        // The size goes in ahead of the bytes, lowest byte first on each machine, so that moving
        // bytes from the end of one file to the next changes what is hashed.
        for (int i = 0; i < 8; ++i) size[i] = uint8_t(uint64_t(data.size()) >> (8 * i));
        hash = fnv1a(size, sizeof size, hash);
        hash = fnv1a(data.data(), data.size(), hash);
    }
    return hash;
}

}  // namespace vr
