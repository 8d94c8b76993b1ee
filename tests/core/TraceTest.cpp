// The flight recorder's file: lines written while it can be, and a file that cannot be opened
// or written said so instead of passing for a complete record.
#include "platform/core/Trace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace vr::testing_support {
namespace {

namespace fs = std::filesystem;

class TraceFile : public ::testing::Test {
protected:
    TraceFile() {
        dir = fs::temp_directory_path() / ("vr-trace-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~TraceFile() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(TraceFile, WritesOneLineAnEventAndReportsNoFailure) {
    Trace trace;
    ASSERT_TRUE(trace.open((dir / "t.jsonl").string()));
    trace.setFrame(3, 0.5);
    trace.event("pause");
    trace.event("store_set", {{"key", "CURRENTLEVEL"}});
    EXPECT_TRUE(trace.flush());
    trace.close();
    EXPECT_EQ(trace.failure(), "");
    std::ifstream in(dir / "t.jsonl");
    const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(all,
              "{\"f\":3,\"t\":0.5,\"ev\":\"pause\"}\n"
              "{\"f\":3,\"t\":0.5,\"ev\":\"store_set\",\"key\":\"CURRENTLEVEL\"}\n");
}

TEST_F(TraceFile, AFileThatCannotBeOpenedGivesTheReason) {
    fs::create_directories(dir / "folder.jsonl");
    std::ofstream(dir / "locked.jsonl") << "";
    ::chmod((dir / "locked.jsonl").c_str(), 0444);
    struct Case {
        fs::path path;
        const char* reason;
    } cases[] = {
        {dir / "folder.jsonl", "Is a directory"},
        {dir / "missing" / "t.jsonl", "No such file or directory"},
        {dir / "locked.jsonl", "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        // The superuser may write where the mode says no.
        if (c.path.filename() == "locked.jsonl" && ::geteuid() == 0) continue;
        Trace trace;
        EXPECT_FALSE(trace.open(c.path.string()));
        EXPECT_FALSE(trace.on());
        EXPECT_EQ(trace.failure(), c.reason);
    }
}

TEST_F(TraceFile, AFullDeviceTurnsTheRecorderOffWithTheReason) {
    Trace trace;
    ASSERT_TRUE(trace.open("/dev/full"));  // opens fine; only writing fails
    EXPECT_EQ(trace.failure(), "");
    // More than any buffer holds, so a write fails before the flush.
    for (int i = 0; i < 10000 && trace.on(); ++i) trace.event("frame", {{"dt", 0.016}});
    EXPECT_FALSE(trace.on());
    EXPECT_EQ(trace.failure(), "No space left on device");
    EXPECT_FALSE(trace.flush());
    trace.close();
    EXPECT_EQ(trace.failure(), "No space left on device");
}

TEST_F(TraceFile, LinesStillBufferedAtTheEndShowTheirFailureAtTheFlush) {
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "close" : "flush");
        Trace trace;
        ASSERT_TRUE(trace.open("/dev/full"));
        trace.event("quit");  // a short line waits in the buffer
        EXPECT_EQ(trace.failure(), "");
        if (byClose)
            trace.close();
        else
            EXPECT_FALSE(trace.flush());
        EXPECT_FALSE(trace.on());
        EXPECT_EQ(trace.failure(), "No space left on device");
    }
}

TEST_F(TraceFile, OpeningAgainStartsWithoutTheOldFailure) {
    Trace trace;
    ASSERT_FALSE(trace.open((dir / "missing" / "t.jsonl").string()));
    ASSERT_TRUE(trace.open((dir / "t.jsonl").string()));
    EXPECT_EQ(trace.failure(), "");
}

}  // namespace
}  // namespace vr::testing_support
