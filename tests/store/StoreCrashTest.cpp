// The progress store under real crashes and a real second instance: child processes set and
// flush in a loop and are killed with SIGKILL at random moments; whatever the moment, the file
// holds the old or the new complete set. VR_CRASH_TRIALS sets the number of trials
// (scripts/crash-trials runs many more).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/AtomicFile.h"
#include "platform/store/SettingsStore.h"
#include "tests/support/Files.h"

namespace vr {
namespace {

namespace fs = std::filesystem;
using testing_support::entries;

constexpr int kDefaultTrials = 200;

// What a child tells its parent through a pipe, one record per event.
struct Event {
    enum Kind : int { Started = 1, Flushed = 2, Refused = 3, Reports = 4 } kind;
    int value;
};

// The set of generation g: keys K0 .. K11, all holding g. A torn or mixed write shows as a
// missing key or two different values.
constexpr int kKeys = 12;

void fillSet(SettingsStore& store, int generation) {
    for (int k = 0; k < kKeys; ++k) store.setInt("K" + std::to_string(k), generation);
}

void send(int fd, Event e) {
    // Records are far smaller than PIPE_BUF, so each write is whole.
    [[maybe_unused]] const ssize_t n = ::write(fd, &e, sizeof e);
}

std::vector<Event> receiveAll(int fd) {
    std::vector<Event> out;
    Event e{};
    while (::read(fd, &e, sizeof e) == ssize_t(sizeof e)) out.push_back(e);
    return out;
}

// The generation the file holds, or -1 with `why` set when it is not one complete set.
int generationIn(const fs::path& file, std::string& why) {
    const SmallFile read = readSmallFile(file);
    if (read.status != SmallFile::Status::Ok) {
        why = "unreadable: " + read.why;
        return -1;
    }
    const nlohmann::json doc = nlohmann::json::parse(read.bytes, nullptr, false);
    if (doc.is_discarded() || !doc.contains("values") || !doc["values"].is_object()) {
        why = "not a progress file: " + read.bytes;
        return -1;
    }
    const nlohmann::json& values = doc["values"];
    if (!values.contains("K0") || !values["K0"].is_number_integer()) {
        why = "no K0: " + read.bytes;
        return -1;
    }
    const int generation = values["K0"].get<int>();
    bool whole = int(values.size()) == kKeys;
    for (int k = 0; whole && k < kKeys; ++k) {
        const std::string key = "K" + std::to_string(k);
        whole = values.contains(key) && values[key] == generation;
    }
    if (!whole) {
        why = "a mixed or partial set: " + read.bytes;
        return -1;
    }
    return generation;
}

// Forks a child that runs `body` with the write end of a pipe and never returns; the parent gets
// the child's id and the read end.
template <class Body>
pid_t forkChild(int& readEnd, Body body) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        body(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    readEnd = fds[0];
    return pid;
}

// Flushes generation after generation from `first` on, telling the parent before and after each.
[[noreturn]] void flushForever(const fs::path& file, int first, int out) {
    SettingsStore store(file);
    for (int generation = first;; ++generation) {
        fillSet(store, generation);
        send(out, {Event::Started, generation});
        send(out, {store.flush() ? Event::Flushed : Event::Refused, generation});
    }
}

class StoreCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsStore store(file);
        fillSet(store, 0);
        ASSERT_TRUE(store.flush());
    }

    testing_support::TempFolder temp{"vr-crash"};
    fs::path folder = temp.path();
    fs::path file = folder / SettingsStore::kFileName;
};

TEST_F(StoreCrashTest, AKillAtAnyMomentLeavesTheOldOrTheNewSet) {
    const char* asked = std::getenv("VR_CRASH_TRIALS");
    const int trials = asked ? std::atoi(asked) : kDefaultTrials;
    const unsigned seed = std::random_device()();
    std::mt19937 rng(seed);
    // Up to a few flushes' worth, so that kills land in start-up, mid-flush and between flushes.
    std::uniform_int_distribution<int> delayMicros(0, 8000);
    int committed = 0;  // the generation the file holds
    int midFlush = 0;   // trials killed between "started" and "flushed"
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(trial));
        int fromChild = -1;
        const pid_t child =
            forkChild(fromChild, [&](int out) { flushForever(file, committed + 1, out); });
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own";
        const std::vector<Event> events = receiveAll(fromChild);
        ::close(fromChild);

        int lastFlushed = committed, lastStarted = committed;
        for (const Event& e : events) {
            ASSERT_NE(e.kind, Event::Refused) << "flush failed at generation " << e.value;
            if (e.kind == Event::Started) lastStarted = e.value;
            if (e.kind == Event::Flushed) lastFlushed = e.value;
        }
        midFlush += lastStarted != lastFlushed;

        std::string why;
        const int found = generationIn(file, why);
        ASSERT_TRUE(found == lastFlushed || found == lastStarted)
            << "found " << found << " (" << why << "), flushed " << lastFlushed << ", started "
            << lastStarted;
        // The next start sees the same set, damages nothing and clears what the kill left.
        Reports reports;
        reports.setQuiet(true);
        {
            SettingsStore reopened(file, &reports);
            EXPECT_EQ(reopened.getInt("K0"), found);
        }
        ASSERT_TRUE(reports.messages().empty()) << reports.messages()[0];
        ASSERT_EQ(entries(folder), std::vector<std::string>{SettingsStore::kFileName});
        committed = found;
    }
    // Not a pass condition (timing decides), but a run that never caught a flush proves little.
    std::printf("%d trials, %d killed mid-flush, %d generations committed\n", trials, midFlush,
                committed);
}

TEST_F(StoreCrashTest, ASecondInstanceNeverWritesWhileTheFirstFlushes) {
    int fromFirst = -1, fromSecond = -1;
    const pid_t first = forkChild(fromFirst, [&](int out) { flushForever(file, 1, out); });
    ASSERT_GT(first, 0);
    // The second starts once the first has the folder.
    Event e{};
    ASSERT_EQ(::read(fromFirst, &e, sizeof e), ssize_t(sizeof e));
    const pid_t second = forkChild(fromSecond, [&](int out) {
        Reports reports;
        reports.setQuiet(true);
        SettingsStore store(file, &reports);
        for (int generation = 1000000; generation < 1000200; ++generation) {
            fillSet(store, generation);
            send(out, {store.flush() ? Event::Flushed : Event::Refused, generation});
        }
        send(out, {Event::Reports, int(reports.messages().size())});
    });
    ASSERT_GT(second, 0);

    // Meanwhile a reader never finds anything but a complete set of the first's.
    int reads = 0;
    for (; reads < 400; ++reads) {
        std::string why;
        const int found = generationIn(file, why);
        ASSERT_TRUE(found >= 0 && found < 1000000) << found << " " << why;
    }
    int status = 0;
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    ASSERT_TRUE(WIFEXITED(status));
    ::kill(first, SIGKILL);
    ASSERT_EQ(::waitpid(first, &status, 0), first);

    int refused = 0, flushed = 0, reports = -1;
    for (const Event& ev : receiveAll(fromSecond)) {
        refused += ev.kind == Event::Refused;
        flushed += ev.kind == Event::Flushed;
        if (ev.kind == Event::Reports) reports = ev.value;
    }
    int firstFlushed = 0;
    for (const Event& ev : receiveAll(fromFirst)) {
        firstFlushed += ev.kind == Event::Flushed;
        EXPECT_NE(ev.kind, Event::Refused) << "the first instance failed a flush";
    }
    ::close(fromFirst);
    ::close(fromSecond);
    EXPECT_EQ(flushed, 0);
    EXPECT_EQ(refused, 200);
    EXPECT_EQ(reports, 1);  // "progress will not be saved", once
    EXPECT_GT(firstFlushed, 0);
    std::string why;
    EXPECT_GE(generationIn(file, why), 0) << why;
}

}  // namespace
}  // namespace vr
