// The command line's own parser: the exact words of its errors, the order its checks run in,
// the values flags take, and the help text's layout.
#include <cstdio>

#include <gtest/gtest.h>

#include "platform/app/CommandLine.h"
#include "tests/app/AppHarness.h"

namespace vr::testing_support {
namespace {

struct Parsed {
    std::optional<int> status;
    std::string out, err;
    AppOptions options;
};

Parsed parseArgs(std::vector<std::string> args) {
    args.insert(args.begin(), "volley-run");
    std::vector<char*> argv = argvOf(args);
    Parsed p;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    p.status = parseCommandLine(int(args.size()), argv.data(), p.options);
    p.err = ::testing::internal::GetCapturedStderr();
    p.out = ::testing::internal::GetCapturedStdout();
    return p;
}

TEST(CommandLineParser, EachFaultHasItsOwnMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        // Unknown options and stray words, listed last to first.
        {{"--bogus"}, "The following argument was not expected: --bogus"},
        {{"--head"}, "The following argument was not expected: --head"},
        {{"stray", "more"}, "The following arguments were not expected: more stray"},
        {{"--", "--headless"}, "The following arguments were not expected: --headless --"},
        {{"-frames", "5"}, "The following arguments were not expected: 5 -frames"},
        // A missing value, at the end or after an "=" with nothing behind it.
        {{"--frames"}, "--frames: 1 required INT:N missing"},
        {{"--scene="}, "--scene: 1 required TEXT missing"},
        {{"--trace-watch"}, "--trace-watch: 1 required TEXT:CLASS missing"},
        // Bad numbers: the checks' words, and C's own notation refused past them ("09").
        {{"--frames", "abc"},
         "--frames: expected a whole number from 1 to 9223372036854775807, got \"abc\""},
        {{"--frames", "9223372036854775808"},
         "--frames: expected a whole number from 1 to 9223372036854775807, got "
         "\"9223372036854775808\""},
        {{"--frames", "09"}, "Could not convert: --frames = 09"},
        {{"--seed", "-1"},
         "--seed: expected a whole number from 0 to 18446744073709551615, got \"-1\""},
        {{"--frame-time", "nan"}, "--frame-time: expected seconds from 0.0001 to 1, got \"nan\""},
        // Given twice.
        {{"--frames", "5", "--frames", "6"}, "--frames: At Most 1 required but received 2"},
        {{"--ads", "on", "--ads", "off"}, "--ads: At Most 1 required but received 2"},
        // A flag's value, when it has one, is converted; every value given is shown.
        {{"--headless=banana"}, "Could not convert: --headless = banana"},
        {{"--headless", "--headless=banana"}, "Could not convert: --headless = true,banana"},
        // Pairs, members, files and folders.
        {{"--screenshot-every", "2"}, "--screenshot-every: At least 2 required but received 1"},
        {{"--screenshot-every", "2", "a", "b"},
         "--screenshot-every: At Most 2 required but received 3"},
        {{"--ads", "maybe"}, "--ads: maybe not in {on,off}"},
        {{"--content-dir", "/no/such/dir"},
         "--content-dir: Directory does not exist: /no/such/dir"},
        {{"--input", "/"}, "--input: File is actually a directory: /"},
        // What excludes or needs another.
        {{"--trace", "t", "--trace-watch", "NoSuchClass"},
         "--trace-watch: no behaviour class named \"NoSuchClass\""},
        {{"--trace-watch", "CallProbe"}, "--trace-watch requires --trace"},
        {{"--autoplay", "--verify", "/dev/null"}, "--autoplay excludes --verify"},
        // The checks run option by option in the order of the help, whatever the order given.
        {{"--seed", "abc", "--frames", "0"},
         "--frames: expected a whole number from 1 to 9223372036854775807, got \"0\""},
        {{"--bogus", "--frames", "0"},
         "--frames: expected a whole number from 1 to 9223372036854775807, got \"0\""},
        {{"--help", "--frames", "abc"},
         "--frames: expected a whole number from 1 to 9223372036854775807, got \"abc\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Parsed p = parseArgs(c.args);
        EXPECT_EQ(p.status, 2);
        EXPECT_EQ(p.err, std::string("volley-run: ") + c.says + " (see --help)\n");
    }
}

TEST(CommandLineParser, RepeatedFlagsAndFlagValuesKeepTheLastOne) {
    struct Case {
        std::vector<std::string> args;
        bool headless;
    } cases[] = {
        {{"--headless", "--headless"}, true},
        {{"--headless=false"}, false},
        {{"--headless", "--headless=0"}, false},
        {{"--headless=off", "--headless=yes"}, true},
        {{"--headless=T"}, true},
        {{"--headless=-7"}, false},
        {{"--headless=99999999999999999999999"}, true},
        {{"--headless="}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Parsed p = parseArgs(c.args);
        ASSERT_EQ(p.status, std::nullopt) << p.err;
        EXPECT_EQ(p.options.headless, c.headless);
    }
}

TEST(CommandLineParser, AValueIsTakenAsGivenEvenWhenItLooksLikeAnOption) {
    const Parsed p = parseArgs({"--scene", "--headless", "--frames=010", "--seed", "0x1"});
    // 0x1 fails the seed's check; without it, the rest is what a value after an option means.
    EXPECT_EQ(p.status, 2);
    const Parsed q = parseArgs({"--scene", "--headless", "--frames=010"});
    ASSERT_EQ(q.status, std::nullopt) << q.err;
    EXPECT_EQ(q.options.scene, "--headless");
    EXPECT_FALSE(q.options.headless);
    EXPECT_EQ(q.options.frames, 8);  // C's octal, as before
}

TEST(CommandLineParser, HelpAndVersionWinOverLaterFaultsOfTheirOwnStage) {
    // The version is the first option checked; the help comes after all the checks but before
    // the words nobody expected.
    EXPECT_EQ(parseArgs({"--frames", "abc", "--version"}).out, "volley-run " VR_VERSION "\n");
    const Parsed help = parseArgs({"--bogus", "-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Volley Run: run, steer, jump and throw volleys along an endless "
                             "track.\nUsage: volley-run [OPTIONS]\n\nOptions:\n",
                             0),
              0u)
        << help.out;
    // A short left column pads to the descriptions' column; a long one puts them on a line of
    // their own.
    EXPECT_NE(help.out.find("\n  --headless                  Run without a window, sound or real "
                            "time\n"),
              std::string::npos);
    EXPECT_NE(help.out.find("\n  --frames INT:N Excludes: --replay --verify\n" +
                            std::string(30, ' ') + "Stop after N frames\n"),
              std::string::npos);
    EXPECT_NE(help.out.find("\n  --trace-watch TEXT:CLASS ... Needs: --trace\n"),
              std::string::npos);
    EXPECT_NE(help.out.find("\n  --screenshot-every TEXT x 2 Write every Nth frame as PNG into "
                            "DIR\n\n"),
              std::string::npos);
}

TEST(CommandLineParser, FlagValuesReadAsTheyAlwaysHave) {
    struct Case {
        const char* text;
        bool converts, value;
    } cases[] = {
        {"true", true, true},    {"FALSE", true, false}, {"on", true, true},
        {"Off", true, false},    {"enable", true, true}, {"no", true, false},
        {"y", true, true},       {"n", true, false},     {"+", true, true},
        {"-", true, false},      {"7", true, true},      {"0", true, false},
        {"12abc", true, true},   {" -3", true, false},   {"x", false, false},
        {"maybe", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool value = !c.value;
        EXPECT_EQ(CommandLine::flagValue(c.text, value), c.converts);
        if (c.converts) {
            EXPECT_EQ(value, c.value);
        }
    }
}

}  // namespace
}  // namespace vr::testing_support
