// Input scripts for headless runs: events land in the frame they name, bad lines are named.
#include "platform/input/ScriptedInput.h"

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace vr::testing_support {
namespace {

// What reading `text` as the script "demo" is refused with; empty when it is read.
std::string refusal(const std::string& text) {
    try {
        // The script itself is dropped; only whether reading throws matters. An exception of
        // another type is not caught here and fails the calling test.
        ScriptedInput::fromText(text, "demo");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(ScriptedInput, EventsArriveInTheFrameTheyName) {
    // The line for frame 3 stands before those for frames 1 and 2, so a script need not be sorted.
    // Pad button 9 is checked below as kPadBack and axis 1 as kPadLeftY.
    ScriptedInput script = ScriptedInput::fromText(
        "# a comment line\n"
        "3 key down left alt   # keys may have two words\n"
        "1 pad down 9\n"
        "2 pad up 9\n"
        "2 axis 1 -0.5\n"
        "3 pointer down 100 200\n"
        "3 call CallTheAction\n");
    // The highest frame named, not the number of lines or events.
    EXPECT_EQ(script.lastFrame(), 3u);
    Input input;
    // feed hands over the events of one frame and update makes them visible to the queries, so
    // each frame needs both, in this order.
    script.feed(1, input);
    input.update(0.1f);
    EXPECT_TRUE(input.padButtonPressed(kPadBack));
    script.feed(2, input);
    input.update(0.1f);
    EXPECT_TRUE(input.padButtonReleased(kPadBack));
    EXPECT_EQ(input.padAxisValue(kPadLeftY), -0.5f);
    script.feed(3, input);
    input.update(0.1f);
    EXPECT_TRUE(input.keyPressed(Key::LeftAlt));
    EXPECT_TRUE(input.pointerPressed());
    EXPECT_EQ(input.pointerPosition(), Vec2(100, 200));
    // Stops the test before calls()[0] is read from an empty list.
    ASSERT_EQ(input.calls().size(), 1u);
    EXPECT_EQ(input.calls()[0], "CallTheAction");
}

TEST(ScriptedInput, BadLinesNameTheFileTheLineAndTheProblem) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Several rows sit just past a limit: frame 0 where counting starts at 1, button 16 where 15
    // is the last, and 1.5 on an axis that ends at 1.
    const Case cases[] = {
        {"0 key down space", "demo:2: expected a frame number from 1"},
        {"x key down space", "demo:2: expected a frame number from 1"},
        {"5 key press space", "demo:2: expected key down or key up"},
        {"5 key down spacebar", "demo:2: unknown key \"spacebar\""},
        {"5 pad down 16", "demo:2: expected a pad button index 0..15"},
        {"5 axis 0 1.5", "demo:2: expected a pad axis index and a value from -1 to 1"},
        {"5 pointer tap 1 2", "demo:2: expected pointer down, move or up"},
        {"5 pointer down 1", "demo:2: expected the pointer's x and y"},
        {"5 call", "demo:2: expected an operation name"},
        {"5 pad down 1 2", "demo:2: unexpected \"2\""},
        {"5 jump", "demo:2: unknown event \"jump\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string why = refusal(std::string("1 key down space\n") + c.line + "\n");
        // Compares only the beginning, so a message may go on after the expected text. An accepted
        // line gives an empty string, which matches none of them.
        EXPECT_EQ(why.rfind(c.message, 0), 0u) << (why.empty() ? "accepted" : why);
    }
    EXPECT_THROW(ScriptedInput::fromFile("/nonexistent/input.txt"), std::runtime_error);
}

// Numbers read as they always have: a sign, digits, a point and an exponent; a number ends
// where those characters do, and what follows is the next word. No hexadecimal, infinities or
// NaNs, and nothing that overflows.
TEST(ScriptedInput, NumbersEndWhereTheirCharactersDo) {
    // -1e-50 is too small for a float and becomes zero. That is accepted, unlike a number too
    // large, and a negative zero still compares equal to 0.
    struct Value {
        const char* text;
        float value;
    } values[] = {{".75", 0.75f},   {"75e-2", 0.75f}, {"+0.75", 0.75f}, {"-.5e+0", -0.5f},
                  {"00.75", 0.75f}, {"-1e-50", 0.0f}, {"1", 1.0f}};
    for (const Value& v : values) {
        SCOPED_TRACE(v.text);
        // The axis index carries a sign too, so "+0" has to read as axis 0.
        ScriptedInput script = ScriptedInput::fromText(std::string("1 axis +0 ") + v.text + "\n");
        Input input;
        script.feed(1, input);
        input.update(0.1f);
        EXPECT_EQ(input.padAxisValue(kPadLeftX), v.value);
    }
    // A number takes the longest run it can and the rest is named as the next word: "0.2.3" reads
    // as 0.2 and leaves ".3", "0x5" reads as 0 and leaves "x5". An exponent without digits, as in
    // "1e", spoils the whole number. 1e40 is beyond a float's largest value, about 3.4e38.
    struct Bad {
        const char* line;
        const char* message;
    } bad[] = {
        {"1 axis 0 0.5x", "demo:1: unexpected \"x\""},
        {"1 axis 0 0.2.3", "demo:1: unexpected \".3\""},
        {"1 axis 0 0x1p-1", "demo:1: unexpected \"x1p-1\""},
        {"1 axis 0 nan", "demo:1: expected a pad axis index and a value from -1 to 1"},
        {"1 axis 0 inf", "demo:1: expected a pad axis index and a value from -1 to 1"},
        {"1 axis 0 1e", "demo:1: expected a pad axis index and a value from -1 to 1"},
        {"1 axis 0 -", "demo:1: expected a pad axis index and a value from -1 to 1"},
        {"1 pad down 3x", "demo:1: unexpected \"x\""},
        {"1 pad down 0x5", "demo:1: unexpected \"x5\""},
        {"1 pad down 99999999999", "demo:1: expected a pad button index 0..15"},
        {"1 pointer down 1e40 0", "demo:1: expected the pointer's x and y"},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.line);
        // The whole message must match here, so the word left over is checked to its last
        // character.
        EXPECT_EQ(refusal(std::string(c.line) + "\n"), c.message);
    }
}

TEST(ScriptedInput, ACallOfAnOperationNobodyOffersIsNamedWithItsLine) {
    // Answers whether an operation exists. Passed as the third argument, it lets the reader refuse
    // a misspelt call while the line number is still known.
    const auto known = [](const std::string& op) { return op == "Jump"; };
    EXPECT_NO_THROW(ScriptedInput::fromText("1 call Jump\n", "demo", known));
    try {
        ScriptedInput::fromText("1 call Jump\n\n3 call Jupm\n", "demo", known);
        // Reached only when nothing was thrown. It records the failure without leaving the test.
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "demo:3: no behaviour offers an operation named \"Jupm\"");
    }
}

TEST(ScriptedInput, AScriptThatIsNoRegularFileIsRefusedWithoutWaiting) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("vr-script-" + std::to_string(::getpid()));
    // Makes the parent as well. folder.txt is a directory despite its ending, so the name alone
    // cannot give it away.
    std::filesystem::create_directories(dir / "folder.txt");
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"folder.txt", "is a folder, not a file"},
        {"pipe.txt", "is not a regular file"},  // opening it for reading would wait for a writer
    };
    for (const auto& [name, problem] : cases) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        try {
            ScriptedInput::fromFile(path);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // The path in front is the one passed in, unchanged.
            EXPECT_EQ(std::string(e.what()), path + ": " + problem);
        }
    }
    std::filesystem::remove_all(dir);
}

// A script of `events` presses after a comment line, so the last event is on line events + 1.
std::string manyEvents(size_t events) {
    std::string text = "# generated\n";
    text.reserve(events * 18 + 16);
    // Event i lands in frame i, so lastFrame() of the result equals the number of events.
    for (size_t i = 1; i <= events; ++i) text += std::to_string(i) + " key down space\n";
    return text;
}

TEST(ScriptedInput, AScriptHoldsAtMostAMillionEventsAndTheOnePastIsNamedWithItsLine) {
    constexpr size_t kMax = ScriptedInput::kMaxEvents;
    ASSERT_EQ(kMax, 1'000'000u);
    // Exactly the limit is still read, and a last frame equal to kMax shows that the final event
    // was kept.
    EXPECT_EQ(ScriptedInput::fromText(manyEvents(kMax), "demo").lastFrame(), kMax);
    try {
        ScriptedInput::fromText(manyEvents(kMax + 1), "demo");
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "demo:" + std::to_string(kMax + 2) +
                                             ": more than 1000000 events, the most an input "
                                             "script may hold");
    }
}

TEST(ScriptedInput, AFileOfMoreThan64MiBIsRefusedBeforeItIsRead) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("vr-script-size-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "input.txt").string();
    constexpr uintmax_t kMax = ScriptedInput::kMaxBytes;
    // 64 << 20 is 67108864 bytes. Pinned because the message expected below spells out 64 MiB.
    ASSERT_EQ(kMax, 64u << 20);
    // The limit itself, one byte more, and 4 GiB. The last is 2 to the power of 32, so a size cut
    // to 32 bits would look like an empty file. The cast comes before the shift because the result
    // does not fit an int.
    for (const uintmax_t bytes : {kMax, kMax + 1, uintmax_t(4) << 30}) {
        SCOPED_TRACE(bytes);
        // One event, then a comment that fills the file (without using the disk for it).
        std::ofstream(path, std::ios::trunc) << "1 key down space\n#";
        // The temporary stream above is closed at the end of its statement, so its text is in the
        // file before it is stretched. The added bytes read as zeros and belong to the comment
        // opened by '#'.
        std::filesystem::resize_file(path, bytes);
        if (bytes == kMax) {
            EXPECT_EQ(ScriptedInput::fromFile(path).lastFrame(), 1u);
            continue;
        }
        try {
            ScriptedInput::fromFile(path);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // The message gives the size in bytes, so it has to be known at the time of refusal.
            EXPECT_EQ(std::string(e.what()),
                      path + ": " + std::to_string(bytes) +
                          " bytes, more than the 64 MiB an input script may hold");
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vr::testing_support
