// The volley-run command line: every option, every error path, and the exit statuses.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/loader/SceneLoader.h"
#include "platform/scene/Schema.h"
#include "tests/app/AppHarness.h"
#include "tests/content/TempContent.h"

namespace vr::testing_support {
namespace {

// Runs the parser in this process, with the program name put in front as argv[0]. A result of
// nullopt means the run may go on, and a number is the status to exit with. The words are taken by
// value because argv points into these very strings, which have to live until the parser returns.
std::optional<int> parse(std::vector<std::string> args, AppOptions& o) {
    args.insert(args.begin(), "volley-run");
    std::vector<char*> argv = argvOf(args);
    return parseCommandLine(int(args.size()), argv.data(), o);
}

TEST(CommandLine, EveryOptionIsRead) {
    AppOptions o;
    EXPECT_EQ(parse({"--headless", "--frames", "600", "--frame-time", "0.02", "--seed", "77",
                     "--scene", "IntroScene", "--data-dir", "/tmp/d", "--trace", "/tmp/t.jsonl",
                     "--trace-watch", "CallProbe", "--trace-watch", "SceneHopper"},
                    o),
              std::nullopt);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 600);
    // Exact equality: the text has to convert to the very double the literal is, not to one near
    // it.
    EXPECT_EQ(o.frameTime, 0.02);
    EXPECT_EQ(o.seed, 77u);
    EXPECT_EQ(o.scene, "IntroScene");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.trace, "/tmp/t.jsonl");
    // Unlike the options that refuse to be given twice, this one gathers its values in the order
    // given. Both names must be registered behaviour classes in this test program, which is why
    // SceneHopper, defined below, can be named here.
    EXPECT_EQ(o.traceWatch, (std::vector<std::string>{"CallProbe", "SceneHopper"}));

    // A second, untouched object, so that nothing set above can pass for a default.
    AppOptions headless;
    parse({"--headless"}, headless);
    EXPECT_DOUBLE_EQ(headless.frameTime, 1.0 / 60);  // repeatable by default
    // Zero can only mean that no count was given, as the parser refuses "--frames 0".
    EXPECT_EQ(headless.frames, 0);
    // Zero is a seed one may ask for, so the lack of a seed needs an optional rather than a
    // special number.
    EXPECT_FALSE(headless.seed.has_value());
}

TEST(CommandLine, HelpAndVersionExitZero) {
    for (const char* flag : {"--help", "-h", "--version"}) {
        AppOptions o;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(parse({flag}, o), 0) << flag;
        const std::string out = ::testing::internal::GetCapturedStdout();
        // Making one side a std::string compares the characters; two plain char pointers would
        // compare addresses. Help is recognised by an option it lists, the version by its leading
        // number.
        EXPECT_NE(out.find(flag == std::string("--version") ? "volley-run 0." : "--frames"),
                  std::string::npos)
            << out;
    }
}

TEST(CommandLine, ABadOptionOrValueIsOneClearLineAndExitTwo) {
    // Several rows sit one step past a limit: 18446744073709551616 is 2^64, one more than the
    // largest seed, and 63 and 16385 lie just outside the 64 to 16384 a size allows. 4294968096 is
    // 2^32 + 800 and 4294967896 is 2^32 + 600, so a parser that wrapped to 32 bits would take both
    // for a plain 800x600.
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "abc"},
        {"--frames", "0"},
        {"--frames", "-3"},
        {"--frames", "1.5"},
        {"--frames", "99999999999999999999"},
        {"--frame-time", "nan"},
        {"--frame-time", "0"},
        {"--frame-time", "fast"},
        {"--frame-time", "5"},
        {"--seed", "abc"},
        {"--seed", "-1"},
        {"--seed", "18446744073709551616"},
        {"--seed", ""},
        {"--bogus"},
        {"stray"},
        {"--scene"},
        {"--trace-watch"},
        {"--content-dir", "/no/such/dir"},
        {"--input", "/no/such/file"},
        {"--size", "12"},
        {"--trace-watch", "CallProbe"},  // without --trace
        {"--trace", "t.jsonl", "--trace-watch", "NoSuchBehaviour"},
        {"--headless=banana"},
        // Sizes: overflowing, signed, padded or with more than two numbers.
        {"--size", "4294968096x600"},
        {"--size", "800x4294967896"},
        {"--size", "+800x600"},
        {"--size", " 800x600"},
        {"--size", "800x600x2"},
        {"--size", "63x600"},
        {"--size", "800x16385"},
        {"--size", "800x600\nmore"},
        // An empty value is not the same as no value.
        {"--size", ""},
        {"--scene", ""},
        {"--trace", ""},
        {"--screenshot", ""},
        {"--data-dir", ""},
        // Nothing is drawn in a headless run, so there is nothing to write.
        {"--headless", "--screenshot", "x.png"},
        {"--headless", "--screenshot-every", "2", "shots"},
        {"--screenshot-every", "3x", "shots"},
    };
    for (const auto& args : cases) {
        // Only the first two words go into the label; rows of a single word have no args[1] to
        // read.
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        AppOptions o;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(parse(args, o), 2);
        const std::string err = ::testing::internal::GetCapturedStderr();
        // One newline in all, also for the size whose own text holds a newline: echoing that value
        // raw would make two.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // "starts with" test.
        EXPECT_EQ(err.rfind("volley-run: ", 0), 0u) << err;
    }
}

// The rows cover both inclusive limits, a capital X and leading zeros. "01280x0720" reads as
// decimal 1280 by 720, whereas --frames takes 010 as octal 8.
TEST(CommandLine, ASizeIsTwoWholeNumbersWithinTheLimits) {
    struct Case {
        const char* text;
        int width, height;
    } cases[] = {{"800x600", 800, 600}, {"64X16384", 64, 16384}, {"01280x0720", 1280, 720}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AppOptions o;
        ASSERT_EQ(parse({"--size", c.text}, o), std::nullopt);
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
    }
}

// Asks its object's scene loader for the scene `next` on its first frame tick.
class SceneHopper : public BehaviourOf<SceneHopper> {
public:
    static constexpr const char* kTypeName = "SceneHopper";
    static const BehaviourType* registeredType;
    std::string next;
    void frameTick() override {
        // The loader is looked up on this behaviour's own object, so a scene using the class has
        // to put a SceneLoader component beside it, as hopTo does below.
        if (!next.empty()) object().get<SceneLoader>().load(next);
        // Forgetting the name makes this a single request; otherwise every later tick would ask
        // again while the load is under way.
        next.clear();
    }
};
VR_BEHAVIOUR(SceneHopper, s) {
    // The name under which a scene file sets the member; the "fields" that hopTo writes use the
    // same key.
    s.field("next", &SceneHopper::next);
}

// Scene A asks for B, and B asks for a scene that does not exist. The launch scene therefore loads
// well, and the failure comes in the middle of the run.
TEST(HeadlessRun, ALaterSceneThatCannotBeLoadedEndsTheRunWithThree) {
    // Builds a scene of one object that hops to `next`. The name is pasted into the JSON
    // unescaped, so it must hold no quote or backslash.
    const auto hopTo = [](const std::string& next) {
        return R"({"objects": [{"name": "H", "components": [{"type": "SceneLoader"}],
          "behaviours": [{"type": "SceneHopper", "fields": {"next": ")" +
               next + R"("}}]}]})";
    };
    TempContent content({{"project.json", R"({"launchScene": "A"})"},
                         {"scenes/A.json", hopTo("B")},
                         {"scenes/B.json", hopTo("Nowhere")}});
    // Capturing has to end on each call, since googletest allows one stderr capture at a time. The
    // status is stored first so that the run is over before its output is collected.
    const auto runFor = [&](int frames) {
        ::testing::internal::CaptureStderr();
        const int status =
            runInProcess({"--headless", "--frames", std::to_string(frames), "--content-dir",
                          content.root.string(), "--data-dir", (content.root / "data").string()});
        return std::make_pair(status, ::testing::internal::GetCapturedStderr());
    };
    EXPECT_EQ(runFor(10).first, 0);  // the run ends while A's request for B is still under way
    // At the headless step of 1/60 second this is one second of game time, long enough for the hop
    // to B and for B's own request to fail.
    const auto [status, err] = runFor(60);
    EXPECT_EQ(status, 3);
    EXPECT_NE(err.find("cannot load scene \"Nowhere\""), std::string::npos) << err;
}

// Runs the built game as a separate process. googletest makes a new fixture object for each test,
// so each has its own folder for the log, the progress store and the files it writes, while
// several runs within one test share that folder.
class GameProcess : public ::testing::Test {
protected:
    // Read from disk at each call. Every run overwrites the file, so this is the output of the
    // latest run only.
    std::string log() const { return data.read("out.log"); }
    int run(std::vector<std::string> args) {
        // Added at the end, so `args` must not finish with an option still waiting for its value:
        // that option would take "--data-dir" as the value.
        args.push_back("--data-dir");
        args.push_back(data.root.string());
        return runBinary(args, (data.root / "out.log").string());
    }
    TempContent data;
};

TEST_F(GameProcess, HeadlessRunsItsFramesAndExitsZero) {
    // Checked first because the shell would report a missing program as just another non-zero
    // status.
    ASSERT_TRUE(std::filesystem::exists(VR_GAME_BINARY));
    EXPECT_EQ(run({"--headless", "--frames", "120", "--content-dir", fixture("engine-only")}), 0)
        << log();
    // A clean end writes the progress store.
    EXPECT_TRUE(std::filesystem::exists(data.root / "progress.json")) << log();
}

TEST_F(GameProcess, ASceneThatCannotBeLoadedExitsThree) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--content-dir", fixture("broken")}, "Start.json: /objects/0/components/0/kind"},
        {{"--content-dir", fixture("engine-only"), "--scene", "Nowhere"}, "Nowhere"},
        {{"--content-dir", fixture("trace")}, "unknown behaviour \"RecorderProbe\""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Put in front, so that pairs such as "--scene Nowhere" stay together.
        args.insert(args.begin(), {"--headless", "--frames", "10"});
        EXPECT_EQ(run(args), 3) << log();
        EXPECT_NE(log().find(c.says), std::string::npos) << log();
    }
}

TEST_F(GameProcess, ContentFilesThatAreNoFilesExitThreeWithTheirName) {
    struct Case {
        const char* folder;  // made where a file belongs
        const char* says;
    } cases[] = {
        {"scenes/Start.json", "Start.json: /: is a folder, not a file"},
        {"input.json", "input.json: /: is a folder, not a file"},
        {"templates/Ball.json", "Ball.json: /: is a folder, not a file"},
        {"assets/more.json", "more.json: /: is a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // Start.json uses both the template and the material, so the content is complete until one
        // path is turned into a folder.
        TempContent content({{"project.json", R"({"launchScene": "Start"})"},
                             {"scenes/Start.json", R"({"objects": [{"template": "Ball"},
                               {"components": [{"type": "MeshRenderer", "material": "Red"}]}]})"},
                             {"templates/Ball.json", "{}"},
                             {"assets/main.json", R"({"materials": {"Red": {}}})"}});
        // Two of the paths, input.json and assets/more.json, do not exist yet; remove() then
        // merely returns false, and the folder is made all the same.
        std::filesystem::remove(content.root / c.folder);
        std::filesystem::create_directories(content.root / c.folder);
        EXPECT_EQ(run({"--headless", "--frames", "2", "--content-dir", content.root.string()}), 3)
            << log();
        EXPECT_NE(log().find(c.says), std::string::npos) << log();
    }
}

TEST_F(GameProcess, AnInputScriptCallingAnOperationNobodyOffersExitsTwoWithItsLine) {
    data.write("input.txt", "# presses\n1 key down space\n2 call NoSuchOperation\n");
    const std::string script = (data.root / "input.txt").string();
    EXPECT_EQ(run({"--headless", "--frames", "5", "--content-dir", fixture("engine-only"),
                   "--input", script}),
              2)
        << log();
    // The 3 is the line in the file, counting the "#" line, and not the frame number 2 that the
    // faulty line starts with.
    EXPECT_NE(log().find(script + ":3: no behaviour offers an operation named \"NoSuchOperation\""),
              std::string::npos)
        << log();
}

TEST_F(GameProcess, AnInputScriptPastItsLimitsExitsTwoNamingTheLimit) {
    std::string events = "# one press a frame\n";
    for (int f = 1; f <= 1'000'001; ++f) events += std::to_string(f) + " key down space\n";
    data.write("events.txt", events);
    data.write("bytes.txt", "1 key down space\n#");
    // Grows the file with zero bytes to 64 MiB + 1 = 67108865 bytes. They follow a "#", and the
    // file holds a single event, so the size alone is what gets it refused.
    std::filesystem::resize_file(data.root / "bytes.txt", (64u << 20) + 1);
    struct Case {
        const char* file;
        std::string says;
    } cases[] = {
        {"events.txt", ":1000002: more than 1000000 events, the most an input script may hold"},
        {"bytes.txt", ": 67108865 bytes, more than the 64 MiB an input script may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string script = (data.root / c.file).string();
        EXPECT_EQ(run({"--headless", "--frames", "5", "--content-dir", fixture("engine-only"),
                       "--input", script}),
                  2)
            << log();
        EXPECT_NE(log().find("volley-run: --input: " + script + c.says), std::string::npos)
            << log();
    }
}

TEST_F(GameProcess, AScreenshotThatCannotBeWrittenExitsTwo) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The GL driver keeps some memory until the process ends; that is not what is tested here.
    const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    ::setenv("ASAN_OPTIONS", (asan + ":detect_leaks=0").c_str(), 1);
    // Not headless, as the parser refuses a screenshot there. The child inherits the variables set
    // above, and they are put back right after the run, before the skip below can leave the test.
    // The target's folder does not exist, so the write fails whatever the user's rights.
    const int status = run({"--frames", "2", "--mute", "--no-browser", "--size", "320x180",
                            "--content-dir", fixture("engine-only"), "--screenshot",
                            (data.root / "no-such-folder" / "shot.png").string()});
    ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
    ::unsetenv("SDL_VIDEODRIVER");
    // Status 1 is taken to mean that this machine offers no offscreen window, so the screenshot
    // was never reached.
    if (status == 1) GTEST_SKIP() << "no offscreen window: " << log();
    EXPECT_EQ(status, 2) << log();
    EXPECT_NE(log().find("volley-run: cannot write the screenshot"), std::string::npos) << log();
}

TEST_F(GameProcess, ATraceFileThatCannotBeOpenedExitsTwoAtStartWithTheReason) {
    std::filesystem::create_directories(data.root / "folder.jsonl");
    // The file has to be written before its mode is set to read-only.
    data.write("locked.jsonl", "");
    ::chmod((data.root / "locked.jsonl").c_str(), 0444);
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {(data.root / "folder.jsonl").string(), "Is a directory"},
        {(data.root / "missing" / "t.jsonl").string(), "No such file or directory"},
        {(data.root / "locked.jsonl").string(), "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The superuser may write where the mode says no.
        if (c.path.find("locked") != std::string::npos && ::geteuid() == 0) continue;
        EXPECT_EQ(run({"--headless", "--frames", "5", "--content-dir", fixture("engine-only"),
                       "--trace", c.path}),
                  2)
            << log();
        EXPECT_NE(log().find("volley-run: --trace: cannot write " + c.path + ": " + c.reason),
                  std::string::npos)
            << log();
        // Nothing was run: the store was never written.
        EXPECT_FALSE(std::filesystem::exists(data.root / "progress.json")) << log();
    }
}

TEST_F(GameProcess, ATraceThatFailsToWriteIsReportedOnceAndTheRunEndsWithTwo) {
    // On Linux, /dev/full opens normally and fails every write for lack of space, so the fault
    // shows only once buffered lines are written out, not at the start as in the test above.
    const std::string says = "volley-run: --trace: cannot write /dev/full: No space left on device";
    // A short run whose lines wait in the buffer to the end, and a long one that fills it first.
    for (const char* frames : {"1", "600"}) {
        SCOPED_TRACE(frames);
        EXPECT_EQ(run({"--headless", "--frames", frames, "--content-dir", fixture("engine-only"),
                       "--trace", "/dev/full"}),
                  2)
            << log();
        const std::string out = log();
        const size_t first = out.find(says);
        ASSERT_NE(first, std::string::npos) << out;
        // Searching again from just past the first match proves that the message is not repeated.
        EXPECT_EQ(out.find(says, first + 1), std::string::npos) << out;
        // The run itself went to its end and kept its progress.
        EXPECT_TRUE(std::filesystem::exists(data.root / "progress.json")) << out;
    }
}

TEST_F(GameProcess, BadProjectSettingsExitThreeAndABadOptionTwo) {
    TempContent content({{"project.json", R"({"physicsStep": "fast"})"}});
    EXPECT_EQ(run({"--headless", "--content-dir", content.root.string()}), 3) << log();
    EXPECT_NE(log().find("project.json: /physicsStep: wrong type"), std::string::npos) << log();
    // No content folder is named: the bad number is refused while the command line is read, before
    // any content matters.
    EXPECT_EQ(run({"--headless", "--frames", "many"}), 2) << log();
    EXPECT_EQ(run({"--headless", "--content-dir", fixture("engine-only"), "--trace",
                   "/no/such/dir/trace.jsonl"}),
              2)
        << log();
}

}  // namespace
}  // namespace vr::testing_support
