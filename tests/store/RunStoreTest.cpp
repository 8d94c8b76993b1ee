/*
 * Checks the store of finished runs by keeping runs, asking for the last ones and the bests per
 * level and per day, and then opening another store on the same folder to see what reached the
 * disk. The fixture supplies a temporary folder, a folder lock and a collector of reports, and the
 * stores it opens share all three. A default-constructed store has no folder and serves for the
 * in-memory cases. Helpers build runs with tiny recordings, and several tests damage or plant
 * files by hand before an opening.
 */
#include "platform/store/RunStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/store/AtomicFile.h"
#include "tests/support/Files.h"

namespace vr {
namespace {

namespace fs = std::filesystem;
using testing_support::entries;
using testing_support::readBytes;
using testing_support::writeBytes;

// The tag becomes the first byte of the recording, so replay.front() tells which of several
// similar runs a store kept. The game time is fixed at 30, which leaves destroyed count and
// distance to decide between two runs of a level.
KeptRun playRun(int level, int destroyed, double distance = 100, uint8_t tag = 1) {
    KeptRun run;
    run.result = RunResult{false, level, destroyed, 30.0, distance};
    // Level and count are cut to 8 bits here but not in the result. The 0 and 255 make a loss at a
    // NUL or a high byte show up.
    run.replay = {tag, uint8_t(level), uint8_t(destroyed), 0, 255};
    return run;
}

// Takes the destroyed count before the level, the reverse of playRun, so dailyRun(date, 12, 3) is
// level 3 with 12 destroyed.
KeptRun dailyRun(const std::string& date, int destroyed, int level = 1) {
    KeptRun run = playRun(level, destroyed);
    run.kind = RunKind::Daily;
    run.date = date;
    return run;
}

class RunStoreTest : public ::testing::Test {
protected:
    // Quiet reports are still collected, which is why tests can count messages().
    void SetUp() override { reports.setQuiet(true); }

    // Stores from here share one lock object, so a second can be opened while the first is alive.
    // Its contents then come from the files.
    RunStore openStore() { return RunStore(runs, lock, &reports); }

    // Members are initialised in this order, and data, runs and lock each depend on one above, so
    // they can't be rearranged. Destruction runs backwards, letting the lock go before the folder.
    testing_support::TempFolder temp{"vr-runs"};
    fs::path data = temp.path();
    fs::path runs = data / RunStore::kFolderName;
    std::shared_ptr<FolderLock> lock = std::make_shared<FolderLock>(data);
    Reports reports;
};

TEST(RunResultOrder, BetterResultWeighsDestroyedThenWinThenDistanceThenTime) {
    const RunResult base{false, 3, 10, 60, 500};
    struct Case {
        RunResult better;
        const char* why;
    };
    // Each row wins on one measure while doing no better on those ranked above it. In the first,
    // 11 destroyed beats 10 although its time of 90 and distance of 100 are both worse than the
    // base's 60 and 500.
    const Case cases[] = {
        {{false, 3, 11, 90, 100}, "more obstacles destroyed outweighs the rest"},
        {{true, 3, 10, 90, 100}, "a win outweighs distance and time"},
        {{false, 3, 10, 90, 501}, "the longer distance outweighs time"},
        {{false, 3, 10, 59, 500}, "the shorter game time"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(betterResult(c.better, base)) << c.why;
        EXPECT_FALSE(betterResult(base, c.better)) << c.why;
    }
    // The order is strict, so an equal result doesn't count as better.
    EXPECT_FALSE(betterResult(base, base)) << "a result is not better than itself";
}

TEST(RunDates, DayNumbersCountFromTheEpochAndRefuseNonDates) {
    EXPECT_EQ(dayNumber("1970-01-01"), 0);
    // Thirty years of 365 days give 10950, the 7 leap days from 1972 to 1996 make 10957, and
    // January and February 2000 add 31 and 29: 11017.
    EXPECT_EQ(dayNumber("2000-03-01"), 11017);
    EXPECT_EQ(*dayNumber("2027-01-03") - *dayNumber("2026-12-31"), 3);
    EXPECT_EQ(*dayNumber("2028-03-01") - *dayNumber("2028-02-28"), 2);  // a leap year
    // 2027 is no leap year, so its 29 February is refused. "20270103xx" has the right length of
    // ten, so a length check alone would let it through.
    for (const char* bad : {"", "2027-1-03", "2027-02-29", "2027-13-01", "2027-00-10", "2027-01-32",
                            "2027/01/03", "20270103xx", "2027-01-0a"})
        EXPECT_FALSE(dayNumber(bad)) << bad;
}

TEST_F(RunStoreTest, KeepsRunsAcrossARestartWithTheirBytes) {
    {
        RunStore store = openStore();
        ASSERT_TRUE(store.keep(playRun(2, 7)));
        ASSERT_TRUE(store.keep(dailyRun("2027-01-03", 4)));
    }
    // The first store is gone by now, so what this one knows was read from disk.
    const RunStore again = openStore();
    const std::vector<KeptRun> kept = again.lastRuns();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].kind, RunKind::Daily) << "newest first";
    EXPECT_EQ(kept[0].date, "2027-01-03");
    EXPECT_EQ(kept[1].result.level, 2);
    EXPECT_EQ(kept[1].result.destroyed, 7);
    EXPECT_EQ(kept[1].replay, playRun(2, 7).replay);
    ASSERT_TRUE(again.dailyBest("2027-01-03"));
    EXPECT_EQ(again.dailyBest("2027-01-03")->result.destroyed, 4);
    EXPECT_TRUE(reports.messages().empty());
}

TEST_F(RunStoreTest, TheEleventhRunDropsTheOldestOnDiskAndInMemory) {
    RunStore onDisk = openStore();
    RunStore inMemory;
    // Both kinds of store go through the same steps and must drop runs alike.
    for (RunStore* store : {&onDisk, &inMemory}) {
        for (int i = 1; i <= int(RunStore::kLastRuns) + 1; ++i)
            ASSERT_TRUE(store->keep(playRun(1, i)));
        const std::vector<KeptRun> kept = store->lastRuns();
        ASSERT_EQ(kept.size(), RunStore::kLastRuns);
        EXPECT_EQ(kept.front().result.destroyed, 11);
        EXPECT_EQ(kept.back().result.destroyed, 2) << "the first run went";
    }
    const std::vector<std::string> files = entries(runs);
    // The folder also holds the best run of level 1, so only names starting with "last-" are
    // counted.
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const std::string& n) { return n.rfind("last-", 0) == 0; }),
              long(RunStore::kLastRuns));
    EXPECT_EQ(openStore().lastRuns().front().result.destroyed, 11);
}

TEST_F(RunStoreTest, TheFiftyFirstLevelDropsTheLowest) {
    RunStore store = openStore();
    for (int level = 1; level <= int(RunStore::kBestLevels) + 1; ++level)
        ASSERT_TRUE(store.keep(playRun(level, 3)));
    EXPECT_FALSE(store.bestOfLevel(1));
    EXPECT_TRUE(store.bestOfLevel(2));
    EXPECT_FALSE(fs::exists(runs / "level-1.run"));
    ASSERT_TRUE(store.bestRun());
    // The runs tie on everything but level, and the overall best is the one of the highest level,
    // 51.
    EXPECT_EQ(store.bestRun()->result.level, 51);
    // A level below every one kept finds no room, and takes none.
    ASSERT_TRUE(store.keep(playRun(1, 3)));
    EXPECT_FALSE(store.bestOfLevel(1));
    EXPECT_TRUE(store.bestOfLevel(2));
    EXPECT_FALSE(openStore().bestOfLevel(1));
}

TEST_F(RunStoreTest, ALevelsBestIsReplacedOnlyByABetterResult) {
    RunStore store = openStore();
    ASSERT_TRUE(store.keep(playRun(4, 5, 100, 1)));
    ASSERT_TRUE(store.keep(playRun(4, 5, 90, 2)));  // worse: shorter
    EXPECT_EQ(store.bestOfLevel(4)->replay.front(), 1);
    ASSERT_TRUE(store.keep(playRun(4, 6, 10, 3)));  // better: more destroyed
    EXPECT_EQ(store.bestOfLevel(4)->replay.front(), 3);
    EXPECT_EQ(openStore().bestOfLevel(4)->replay.front(), 3);
    // keep returned true for the worse run as well, because it still joined the last runs.
    EXPECT_EQ(store.lastRuns().size(), 3u) << "every run is among the last, better or not";
}

TEST_F(RunStoreTest, DailyResultsKeepTheDaysBestOverASevenDayWindow) {
    RunStore store = openStore();
    ASSERT_TRUE(store.keep(dailyRun("2026-12-27", 9)));
    ASSERT_TRUE(store.keep(dailyRun("2026-12-28", 2)));
    ASSERT_TRUE(store.keep(dailyRun("2027-01-02", 5)));
    ASSERT_TRUE(store.keep(dailyRun("2027-01-03", 3)));
    ASSERT_TRUE(store.keep(dailyRun("2027-01-03", 1)));  // worse than the day's best
    EXPECT_EQ(store.dailyBest("2027-01-03")->result.destroyed, 3);
    // Seven days up to the 3rd start on the 28th: the 27th's 9 is out of the week.
    EXPECT_FALSE(store.dailyBest("2026-12-27"));
    EXPECT_FALSE(fs::exists(runs / "daily-2026-12-27.run"));
    // The week of the 3rd holds 2, 5 and 3 destroyed, so the 5 of 2 January wins.
    EXPECT_EQ(store.dailyBestOfWeek("2027-01-03")->date, "2027-01-02");
    // A week ends on the day asked for. Up to 1 January only the run of 28 December counts, though
    // later days have better ones.
    EXPECT_EQ(store.dailyBestOfWeek("2027-01-01")->date, "2026-12-28");
    EXPECT_FALSE(store.dailyBest("2027-01-04"));
    EXPECT_FALSE(store.dailyBestOfWeek("not a date"));
    const RunStore again = openStore();
    EXPECT_EQ(again.dailyBestOfWeek("2027-01-03")->result.destroyed, 5);
}

TEST_F(RunStoreTest, DamagedFilesAreSetAsideAndReadingGoesOn) {
    {
        RunStore store = openStore();
        ASSERT_TRUE(store.keep(playRun(2, 4)));
        ASSERT_TRUE(store.keep(playRun(3, 6)));
        ASSERT_TRUE(store.keep(dailyRun("2027-01-03", 2)));
    }
    const std::string good = readBytes(runs / "level-3.run");
    writeBytes(runs / "level-2.run", good);  // a run of level 3 under level 2's name
    writeBytes(runs / "last-1.run", "not a run at all");
    writeBytes(runs / "last-2.run", good.substr(0, good.size() - 1));  // cut short
    writeBytes(runs / "notes.txt", "someone else's");

    // Opening must check that a file's contents agree with its name, since level-2.run now holds a
    // well-formed run of another level. Files that fail are renamed and the rest are still read.
    const RunStore store = openStore();
    EXPECT_FALSE(store.bestOfLevel(2));
    ASSERT_TRUE(store.bestOfLevel(3));
    // Three runs were kept and two of their "last-" files were spoiled, which leaves one.
    EXPECT_EQ(store.lastRuns().size(), 1u);
    EXPECT_TRUE(store.dailyBest("2027-01-03"));
    const std::vector<std::string> files = entries(runs);
    for (const char* name : {"level-2.run", "last-1.run", "last-2.run"}) {
        EXPECT_FALSE(fs::exists(runs / name)) << name;
        EXPECT_EQ(std::count_if(files.begin(), files.end(),
                                [&](const std::string& n) {
                                    return n.rfind(std::string(name) + ".damaged-", 0) == 0;
                                }),
                  1)
            << name << " is set aside once";
    }
    EXPECT_TRUE(fs::exists(runs / "notes.txt"));
    // One report for each file set aside, and none for notes.txt, which isn't the store's.
    EXPECT_EQ(reports.messages().size(), 3u);
}

TEST_F(RunStoreTest, ARecordingOverTheLimitIsRefusedWithAReport) {
    RunStore store = openStore();
    KeptRun huge = playRun(1, 1);
    huge.replay.assign(RunStore::kMaxReplayBytes + 1, 7);
    EXPECT_FALSE(store.keep(huge));
    EXPECT_TRUE(store.lastRuns().empty());
    EXPECT_FALSE(store.bestRun());
    EXPECT_EQ(reports.messages().size(), 1u);
    // The limit itself is allowed: one byte more was refused above.
    huge.replay.resize(RunStore::kMaxReplayBytes);
    EXPECT_TRUE(store.keep(huge)) << "a recording at the limit is kept";
}

TEST_F(RunStoreTest, TheTotalStaysBoundedDroppingTheLeastWanted) {
    RunStore store;
    KeptRun big = playRun(1, 1);
    big.replay.assign(RunStore::kMaxReplayBytes, 1);
    for (int level = 1; level <= 20; ++level) {
        big.result.level = level;
        ASSERT_TRUE(store.keep(big));
        // Checked after every keep, as the bound must hold throughout and not just at the end.
        EXPECT_LE(store.totalBytes(), RunStore::kMaxTotalBytes);
    }
    ASSERT_TRUE(store.bestRun());
    EXPECT_EQ(store.bestRun()->result.level, 20) << "the highest level stays";
    EXPECT_EQ(store.lastRuns().front().result.level, 20) << "the run just kept stays";
}

TEST_F(RunStoreTest, EachKeepThatWritesIsCommittedOnce) {
    RunStore store = openStore();
    int commits = 0;
    store.committed = [&] { ++commits; };
    ASSERT_TRUE(store.keep(dailyRun("2027-01-03", 2)));  // three files, one commit
    EXPECT_EQ(commits, 1);
    KeptRun huge = playRun(1, 1);
    huge.replay.assign(RunStore::kMaxReplayBytes + 1, 0);
    EXPECT_FALSE(store.keep(huge));
    EXPECT_EQ(commits, 1) << "nothing was written";
}

TEST_F(RunStoreTest, WithoutTheLockNothingIsWritten) {
    RunStore store(runs, nullptr, &reports);
    EXPECT_FALSE(store.keep(playRun(1, 1)));
    EXPECT_FALSE(fs::exists(runs));
    EXPECT_FALSE(reports.messages().empty());

    const std::shared_ptr<FolderLock> other = std::make_shared<FolderLock>(data);
    // A second lock object on a folder is refused even within one process, which lets a test play
    // another running game.
    ASSERT_TRUE(other->busy()) << "the fixture's lock holds the folder";
    RunStore second(runs, other, &reports);
    EXPECT_FALSE(second.keep(playRun(1, 1)));
    EXPECT_FALSE(fs::exists(runs));
}

TEST_F(RunStoreTest, AnInMemoryStoreTouchesNoDisk) {
    const std::vector<std::string> before = entries(data);
    const fs::path cwd = fs::current_path();
    // A store that joined a file name to an empty folder path would write into the working
    // directory, so this makes such a write visible in the comparison below.
    fs::current_path(data);  // where a relative path would land
    {
        RunStore store;
        ASSERT_TRUE(store.keep(playRun(1, 2)));
        ASSERT_TRUE(store.keep(dailyRun("2027-01-03", 2)));
        EXPECT_EQ(store.bestRun()->replay, playRun(1, 2).replay);
        EXPECT_EQ(store.dailyBest("2027-01-03")->result.destroyed, 2);
        EXPECT_EQ(store.lastRuns().size(), 2u);
    }
    fs::current_path(cwd);
    EXPECT_EQ(entries(data), before);
}

TEST_F(RunStoreTest, ALeftoverTemporaryFileIsRemovedAtStart) {
    fs::create_directories(runs);
    const fs::path leftover = runs / (tempFilePrefix(runs / "last-1.run") + "xyz");
    writeBytes(leftover, "half");
    ASSERT_TRUE(fs::exists(leftover));
    const RunStore store = openStore();
    // An unfinished write is deleted rather than set aside like a damaged run.
    EXPECT_TRUE(entries(runs).empty());
    EXPECT_TRUE(store.lastRuns().empty());
}

TEST(RunFile, EncodesAndDecodesEveryField) {
    KeptRun run = dailyRun("2027-01-03", 12, 3);
    run.result.won = true;
    run.result.gameTime = 81.25;
    run.result.distance = 640.5;
    KeptRun back;
    // decode returns an error text, and an empty one means success.
    ASSERT_EQ(RunStore::decode(RunStore::encode(run), back), "");
    EXPECT_EQ(back.kind, RunKind::Daily);
    EXPECT_EQ(back.date, run.date);
    EXPECT_TRUE(back.result.won);
    EXPECT_EQ(back.result.level, 3);
    EXPECT_EQ(back.result.destroyed, 12);
    EXPECT_DOUBLE_EQ(back.result.gameTime, 81.25);
    EXPECT_DOUBLE_EQ(back.result.distance, 640.5);
    EXPECT_EQ(back.replay, run.replay);
}

}  // namespace
}  // namespace vr
