// Runs recorded and played back: through the command line (--record, --replay, --verify) with
// small probe scenes and with the game itself, and through RunPlays in a runtime.
#include <algorithm>
#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/app/Runtime.h"
#include "platform/content/ContentLibrary.h"
#include "platform/input/Input.h"
#include "platform/input/Replay.h"
#include "platform/loader/SceneLoads.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Schema.h"
#include "platform/store/OptionsFile.h"
#include "platform/store/RunStore.h"
#include "platform/store/SettingsStore.h"
#include "tests/app/AppHarness.h"
#include "tests/support/Files.h"
#include "tests/support/Headless.h"

namespace vr::testing_support {
namespace {

// The title: draws from the stream every frame, so that a run started from it plays on a seed
// drawn after however many frames it waited; Return starts the run.
class ReplayTitleProbe : public BehaviourOf<ReplayTitleProbe> {
public:
    static constexpr const char* kTypeName = "ReplayTitleProbe";
    static const BehaviourType* registeredType;
    void frameTick() override {
        random().range(0, 10);
        if (input().keyPressed(Key::Return)) service<SceneLoads>().requestSceneLoad("Run");
    }
};
VR_BEHAVIOUR(ReplayTitleProbe, s) {}

// The run: each Jump press is an obstacle destroyed, three win; the distance takes the stream's
// draws and the steering. It counts its runs in the progress and says how it ended when left.
class ReplayRunProbe : public BehaviourOf<ReplayRunProbe> {
public:
    static constexpr const char* kTypeName = "ReplayRunProbe";
    static const BehaviourType* registeredType;
    int hits = 0;
    float distance = 0;
    void whenCreated() override {
        SettingsStore& store = service<SettingsStore>();
        store.setInt("RUNS", store.getInt("RUNS") + 1);
    }
    void frameTick() override {
        if (input().buttonPressed("Jump")) ++hits;
        distance += input().axis("Horizontal") + random().range(0.0f, 1.0f);
    }
    void whenLeaving() override {
        SettingsStore& store = service<SettingsStore>();
        store.flush();
        RunResult r;
        r.won = hits >= 3;
        r.lost = !r.won;
        r.level = store.getInt("RUNS");
        r.destroyed = hits;
        r.gameTime = time();
        r.distance = distance;
        service<RunPlays>().runEnded(r);
    }
};
VR_BEHAVIOUR(ReplayRunProbe, s) {
    s.field("hits", &ReplayRunProbe::hits).field("distance", &ReplayRunProbe::distance);
}

using nlohmann::json;

std::vector<std::string> traceLines(const std::filesystem::path& file) {
    // The resident memory differs from one process to the next; nothing else may.
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.find("\"ev\":\"memory\"") == std::string::npos) out.push_back(line);
    return out;
}

// The lines from the last load of `scene` on: the run's part of a trace.
std::vector<std::string> fromLastLoad(const std::vector<std::string>& lines,
                                      const std::string& scene) {
    const std::string load = "\"ev\":\"scene_loaded\",\"name\":\"" + scene + "\"";
    size_t at = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(load) != std::string::npos) at = i;
    return {lines.begin() + ptrdiff_t(std::min(at, lines.size())), lines.end()};
}

std::vector<uint8_t> fileBytes(const std::filesystem::path& file) {
    const std::string b = readBytes(file);
    return {b.begin(), b.end()};
}

void writeFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    writeBytes(file, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> withChecksumRedone(std::vector<uint8_t> bytes) {
    const uint64_t sum = fnv1a(bytes.data(), bytes.size() - 8);
    for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + size_t(i)] = uint8_t(sum >> (8 * i));
    return bytes;
}

// Three jumps, some steering: a won run of the probe.
constexpr const char* kThreeJumps =
    "10 key down space\n12 key up space\n20 key down right\n30 key up right\n"
    "40 key down space\n41 key up space\n70 key down space\n72 key up space\n";

class ReplayRun : public ::testing::Test {
protected:
    // Runs the game in this process on the probe content; its stdout is kept in `out`.
    int run(std::vector<std::string> args) {
        args.insert(args.end(), {"--content-dir", fixture("replay")});
        // The frame lines then show what the run made of its input.
        if (std::find(args.begin(), args.end(), "--trace") != args.end())
            args.insert(args.end(), {"--trace-watch", "ReplayRunProbe"});
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int status = runInProcess(args);
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        return status;
    }
    std::string script(const std::string& text) {
        const auto file = dir.path() / ("input-" + std::to_string(++scripts) + ".txt");
        writeBytes(file, text);
        return file.string();
    }
    // Records a run started directly with the launch's seed and `input`.
    std::filesystem::path recordDirect(const std::string& input, int frames = 100) {
        const auto file = dir.path() / "run.vrr";
        EXPECT_EQ(
            run({"--headless", "--scene", "Run", "--seed", "7", "--frames", std::to_string(frames),
                 "--input", script(input), "--data-dir", (dir.path() / "data").string(), "--trace",
                 (dir.path() / "recorded.trace").string(), "--record", file.string()}),
            0)
            << err;
        return file;
    }
    json verify(const std::filesystem::path& file) {
        EXPECT_EQ(run({"--verify", file.string()}), 0) << err;
        return json::parse(out);
    }

    TempFolder dir{"vr-replay"};
    int scripts = 0;
    std::string out, err;
};

TEST_F(ReplayRun, ARunStartedDirectlyPlaysBackWithTheSameTrace) {
    const auto file = recordDirect(kThreeJumps);
    ASSERT_EQ(run({"--replay", file.string(), "--headless", "--trace",
                   (dir.path() / "replayed.trace").string()}),
              0)
        << err;
    const auto recorded = traceLines(dir.path() / "recorded.trace");
    ASSERT_GT(recorded.size(), 100u);
    EXPECT_EQ(traceLines(dir.path() / "replayed.trace"), recorded);
}

TEST_F(ReplayRun, ARunStartedFromTheTitlePlaysBackAsTheRunsPartOfTheTrace) {
    // Steering on the title moves the input's smoothing; Return starts the run and is still
    // held when it starts.
    const auto file = dir.path() / "run.vrr";
    ASSERT_EQ(run({"--headless", "--seed", "7", "--frames", "150", "--input",
                   script("3 key down left\n9 key up left\n12 key down right\n15 key down "
                          "return\n30 key up return\n31 key up right\n60 key down space\n"),
                   "--data-dir", (dir.path() / "data").string(), "--trace",
                   (dir.path() / "recorded.trace").string(), "--record", file.string()}),
              0)
        << err;
    const ReplayReading read = readReplay(fileBytes(file), 0);
    ASSERT_TRUE(read.replay) << read.error;
    EXPECT_GT(read.replay->start.frame, 15u);
    EXPECT_TRUE(read.replay->start.input.keys & (1u << unsigned(Key::Return)));
    EXPECT_EQ(read.replay->start.progress.count("RUNS"), 0u);
    ASSERT_EQ(run({"--replay", file.string(), "--headless", "--trace",
                   (dir.path() / "replayed.trace").string()}),
              0)
        << err;
    const auto recorded = fromLastLoad(traceLines(dir.path() / "recorded.trace"), "Run");
    ASSERT_GT(recorded.size(), 100u);
    EXPECT_EQ(traceLines(dir.path() / "replayed.trace"), recorded);
}

TEST_F(ReplayRun, VerifyTellsTheOutcomeAndOneChangedInputChangesIt) {
    const auto file = recordDirect(kThreeJumps);
    const json won = verify(file);
    EXPECT_EQ(won["outcome"], "won");
    EXPECT_EQ(won["destroyed"], 3);
    EXPECT_EQ(won["level"], 1);
    EXPECT_EQ(won["frames"], 100);
    // The probe's clock reads single precision.
    EXPECT_NEAR(won["game_time"].get<double>(), 100.0 / 60, 1e-6);

    // The second jump becomes a step left: a file whose checksum was made right again.
    ReplayReading read = readReplay(fileBytes(file), 0);
    ASSERT_TRUE(read.replay);
    int jumps = 0;
    for (ReplayFrame& f : read.replay->frames)
        for (InputEvent& e : f.events)
            if (e.kind == InputEvent::Kind::KeyDown && e.key == Key::Space && ++jumps == 2)
                e.key = Key::Left;
    ASSERT_EQ(jumps, 3);
    const auto changed = dir.path() / "changed.vrr";
    writeFile(changed, writeReplay(*read.replay));
    const json lost = verify(changed);
    EXPECT_EQ(lost["outcome"], "lost");
    EXPECT_EQ(lost["destroyed"], 2);
    EXPECT_NE(lost["distance"], won["distance"]);
}

TEST_F(ReplayRun, RefusedReplaysSayWhyAndExitWithStatus2) {
    const std::vector<uint8_t> good = fileBytes(recordDirect(kThreeJumps, 20));
    std::vector<uint8_t> flipped = good, newer = good;
    flipped[good.size() / 2] ^= 0x40;
    newer[8] = Replay::kFormat + 1;
    std::mt19937 random(3);
    std::vector<uint8_t> noise(500);
    for (uint8_t& b : noise) b = uint8_t(random());
    // The same run, as if made with other content.
    ReplayReading read = readReplay(good, 0);
    ASSERT_TRUE(read.replay);
    read.replay->start.content ^= 1;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"cut short", {good.begin(), good.begin() + ptrdiff_t(good.size() / 2)}, "damaged"},
        {"a flipped byte", flipped, "damaged: bad checksum"},
        {"random bytes", noise, "not a replay file"},
        {"newer format", withChecksumRedone(newer), "made by a newer game"},
        {"other content", writeReplay(*read.replay), "made with other content"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.path() / "refused.vrr";
        writeFile(file, c.bytes);
        for (const char* how : {"--verify", "--replay"}) {
            std::vector<std::string> args = {how, file.string()};
            if (std::string(how) == "--replay") args.push_back("--headless");
            EXPECT_EQ(run(args), 2);
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
            EXPECT_TRUE(out.empty()) << out;
        }
    }
}

TEST(ReplayOfTheGame, ARunOfTheAutoplayerFromTheTitlePlaysBackWithTheSameTrace) {
    // The game itself: the title's advert, its character choice and the run's set-up all come
    // before the run, and the replay starts from what they left.
    TempFolder dir("vr-replay-game");
    const auto file = dir.path() / "run.vrr";
    ASSERT_EQ(runBinary({"--headless", "--seed", "5", "--frames", "400", "--autoplay", "--data-dir",
                         (dir.path() / "data").string(), "--trace",
                         (dir.path() / "recorded.trace").string(), "--record", file.string()},
                        (dir.path() / "record.log").string()),
              0);
    ASSERT_EQ(runBinary({"--replay", file.string(), "--headless", "--trace",
                         (dir.path() / "replayed.trace").string()},
                        (dir.path() / "replay.log").string()),
              0);
    const auto recorded = fromLastLoad(traceLines(dir.path() / "recorded.trace"), "SampleScene");
    ASSERT_GT(recorded.size(), 300u);
    EXPECT_EQ(traceLines(dir.path() / "replayed.trace"), recorded);
}

TEST(ReplayOfTheGame, AKeptRunWatchedFromTheTitleHeadlessLoadsAndPlays) {
    // The title's WATCH under a fixed frame time: until the play-back's load is done the frames
    // must keep the launch's time (they once took the real time, a few microseconds a frame
    // headless, and the title's loading screen never ended).
    TempFolder dir("vr-replay-watch");
    const std::string data = (dir.path() / "data").string();
    ASSERT_EQ(runBinary({"--headless", "--seed", "7", "--scene", "SampleScene", "--autoplay",
                         "--frames", "300", "--data-dir", data},
                        (dir.path() / "record.log").string()),
              0);
    const auto script = dir.path() / "watch.txt";
    std::ofstream(script) << "30 call Watch\n";
    const auto trace = dir.path() / "watch.trace";
    ASSERT_EQ(runBinary({"--headless", "--seed", "7", "--frames", "300", "--ads", "off",
                         "--data-dir", data, "--input", script.string(), "--trace", trace.string()},
                        (dir.path() / "watch.log").string()),
              0);
    const auto lines = traceLines(trace);
    const auto loaded = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("\"scene_loaded\",\"name\":\"SampleScene\"") != std::string::npos;
    });
    EXPECT_NE(loaded, lines.end());
}

// A runtime on the probe content with the player's files in a folder, as the game sets it up.
class RunPlaysTest : public ::testing::Test {
protected:
    RunPlaysTest() {
        EXPECT_TRUE(setUpHeadless(
            rt,
            {.frameTime = 1.0 / 60, .content = fixture("replay"), .project = true, .input = true}));
        rt.setStore(std::make_unique<SettingsStore>(dir.path() / SettingsStore::kFileName));
        rt.setOptions(std::make_unique<OptionsFile>(dir.path() / OptionsFile::kFileName, nullptr,
                                                    rt.store().folderLock()));
        rt.keepRun = [this](const KeptRun& run) { kept.push_back(run); };
        EXPECT_TRUE(rt.loadSceneNow("Title"));
    }
    void press(Key key) {
        rt.input().push({.kind = InputEvent::Kind::KeyDown, .key = key});
        stepFrames(rt, 1);
        rt.input().push({.kind = InputEvent::Kind::KeyUp, .key = key});
        stepFrames(rt, 1);
    }
    // Until the scene named `name` is the active one, at most `frames` frames.
    bool stepUntil(const std::string& name, int frames = 120) {
        for (int i = 0; i < frames && rt.scene().name() != name; ++i) stepFrames(rt, 1);
        return rt.scene().name() == name;
    }
    // A run from the title with three jumps, left for the title.
    void playARun() {
        press(Key::Return);
        ASSERT_TRUE(stepUntil("Run"));
        for (int i = 0; i < 3; ++i) press(Key::Space);
        rt.requestSceneLoad("Title");
        ASSERT_TRUE(stepUntil("Title"));
    }

    TempFolder dir{"vr-run-plays"};
    Runtime rt;
    std::vector<KeptRun> kept;
};

TEST_F(RunPlaysTest, EachRunIsKeptWithItsResultAndADailyOneWithItsDateAndSeed) {
    playARun();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].kind, RunKind::Play);
    EXPECT_TRUE(kept[0].result.won);
    EXPECT_EQ(kept[0].result.destroyed, 3);
    EXPECT_EQ(kept[0].replay, rt.lastRecording());

    ASSERT_TRUE(rt.startDailyRun("2027-01-03", 42));
    ASSERT_TRUE(stepUntil("Run"));
    EXPECT_EQ(rt.runKind(), RunKind::Daily);
    EXPECT_EQ(rt.dailyDate(), "2027-01-03");
    press(Key::Space);
    rt.requestSceneLoad("Title");
    ASSERT_TRUE(stepUntil("Title"));
    EXPECT_EQ(rt.runKind(), RunKind::Play);
    EXPECT_EQ(rt.dailyDate(), "");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].kind, RunKind::Daily);
    EXPECT_EQ(kept[1].date, "2027-01-03");
    EXPECT_EQ(kept[1].result.destroyed, 1);
    const ReplayReading daily = readReplay(kept[1].replay, 0);
    ASSERT_TRUE(daily.replay);
    EXPECT_EQ(daily.replay->start.seed, 42u);
}

TEST_F(RunPlaysTest, APlaybackWritesNothingOfThePlayersAndThePlayersPressEndsIt) {
    playARun();
    ASSERT_EQ(kept.size(), 1u);
    const std::string progress = readBytes(dir.path() / SettingsStore::kFileName);
    ASSERT_NE(progress.find("\"RUNS\":1"), std::string::npos) << progress;

    ASSERT_TRUE(rt.startPlayback(kept[0].replay, RunKind::Attract));
    ASSERT_TRUE(stepUntil("Run"));
    EXPECT_TRUE(rt.playingBack());
    EXPECT_EQ(rt.runKind(), RunKind::Attract);
    // The recorded run's progress, in memory: its run counts itself from there.
    EXPECT_EQ(rt.store().getInt("RUNS"), 1);
    stepFrames(rt, 40);
    press(Key::Escape);
    ASSERT_TRUE(stepUntil("Title"));
    EXPECT_FALSE(rt.playingBack());
    // It played the recorded jumps until the press, told its result and kept nothing.
    ASSERT_TRUE(rt.lastResult());
    EXPECT_GT(rt.lastResult()->destroyed, 0);
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_EQ(readBytes(dir.path() / SettingsStore::kFileName), progress);
    EXPECT_EQ(rt.store().getInt("RUNS"), 1);
}

TEST_F(RunPlaysTest, APlaybackLeftAloneEndsAtTheTitleAndRefusedOnesDoNotStart) {
    playARun();
    ASSERT_EQ(kept.size(), 1u);
    std::vector<uint8_t> damaged = kept[0].replay;
    damaged[damaged.size() / 2] ^= 1;
    EXPECT_FALSE(rt.startPlayback(damaged, RunKind::Replay));
    EXPECT_FALSE(rt.startPlayback(kept[0].replay, RunKind::Play));
    EXPECT_FALSE(rt.loadUnderway());

    ASSERT_TRUE(rt.startPlayback(kept[0].replay, RunKind::Replay));
    ASSERT_TRUE(stepUntil("Run"));
    const ReplayReading read = readReplay(kept[0].replay, 0);
    ASSERT_TRUE(read.replay);
    // Its frames, then a couple of seconds on the last picture, then the title.
    ASSERT_TRUE(stepUntil("Title", int(read.replay->frameCount) + 200));
    EXPECT_EQ(rt.lastResult()->destroyed, 3);
    EXPECT_TRUE(rt.lastResult()->won);
    EXPECT_EQ(kept.size(), 1u);
}

}  // namespace
}  // namespace vr::testing_support
