// The progress the game keeps: every typed read and write goes to the key players' files
// already hold, and a file written by an earlier build reads back the same.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Reports.h"
#include "platform/store/SettingsStore.h"
#include "run/Progress.h"
#include "tests/support/Files.h"

namespace vr::testing {
namespace {

// A case fails on a second write or a wrong key as well as on a wrong value, because the whole
// list of written keys is compared with the one expected.
TEST(Progress, EachWriteLandsUnderTheKeyTheStoredFilesUse) {
    struct Case {
        const char* key;
        std::function<void(SettingsStore&)> write;
        int value;
    };
    const std::vector<Case> cases = {
        {"CURRENTLEVEL", [](SettingsStore& s) { storeLevel(s, 7); }, 7},
        {"CURRENTLEVEL", [](SettingsStore& s) { startLevel(s); }, 1},
        {"CHOSENPLAYER", [](SettingsStore& s) { storeCharacter(s, 3); }, 3},
        {"RECORDBESTLEVEL", [](SettingsStore& s) { raiseBestLevel(s, 4); }, 4},
        {"RECORDOBSTACLES", [](SettingsStore& s) { addObstacles(s, 12); }, 12},
        {"RECORDRUNS", [](SettingsStore& s) { addRun(s); }, 1},
    };
    for (const Case& c : cases) {
        // A new store for each case keeps totals from adding up across cases: the obstacle record
        // starts at 0, so adding 12 must leave 12, and startLevel() finds no level and stores 1.
        SettingsStore store;
        std::vector<std::string> written;
        store.observer = [&](const char* ev, const std::string& key, int) {
            if (std::string(ev) == "store_set") written.push_back(key);
        };
        c.write(store);
        EXPECT_EQ(written, std::vector<std::string>{c.key});
        EXPECT_EQ(store.getInt(c.key), c.value) << c.key;
    }
}

TEST(Progress, AFileAnEarlierBuildWroteReadsBackThroughTheTypedReads) {
    testing_support::TempFolder folder("vr-progress");
    const auto file = folder.path() / SettingsStore::kFileName;
    // The values come before the version here, so the read may not depend on the order of the two.
    testing_support::writeBytes(
        file, R"({"values":{"CHOSENPLAYER":2,"CURRENTLEVEL":5,"RECORDBESTLEVEL":6,)"
              R"("RECORDOBSTACLES":321,"RECORDRUNS":9},"version":1})");
    SettingsStore store(file);
    Reports reports;
    EXPECT_EQ(storedLevel(store), 5);
    // With a level already stored, startLevel() hands back 5 instead of beginning again at 1.
    EXPECT_EQ(startLevel(store), 5);
    EXPECT_EQ(storedCharacter(store, 4, reports), 2);
    const Records r = storedRecords(store);
    EXPECT_EQ(r.bestLevel, 6);
    EXPECT_EQ(r.obstacles, 321);
    EXPECT_EQ(r.runs, 9);
    // Only storedCharacter() was given these reports, so this checks that a character of 2, within
    // the 4 allowed, is accepted silently.
    EXPECT_TRUE(reports.messages().empty());
}

TEST(Progress, TheLevelReadsOneUntilARunStoresItAndTheRunStoresItOnce) {
    SettingsStore store;
    int writes = 0;
    store.observer = [&](const char* ev, const std::string&, int) {
        if (std::string(ev) == "store_set") ++writes;
    };
    EXPECT_EQ(storedLevel(store), 1);
    EXPECT_EQ(writes, 0);  // the title only reads
    EXPECT_EQ(startLevel(store), 1);
    EXPECT_EQ(startLevel(store), 1);
    // The first startLevel() found nothing and wrote 1; the second found that 1 and wrote nothing.
    EXPECT_EQ(writes, 1);
    // A stored level is read as it stands, even one no run would store.
    storeLevel(store, 0);
    // Whether a level is stored decides, not whether it is positive: a stored 0 comes back as 0
    // from both reads and is not replaced by 1.
    EXPECT_EQ(storedLevel(store), 0);
    EXPECT_EQ(startLevel(store), 0);
}

TEST(Progress, ACharacterOutsideTheRangeReadsZeroAndIsReported) {
    struct Case {
        int stored;
        int read;
    };
    // With 4 characters the valid values are 0 to 3, so 4 is the first one too high and -1 the
    // first too low. storeCharacter() takes both as they are; the check happens on reading.
    for (const Case& c : {Case{0, 0}, Case{3, 3}, Case{4, 0}, Case{-1, 0}}) {
        SettingsStore store;
        storeCharacter(store, c.stored);
        Reports reports;
        reports.setQuiet(true);
        EXPECT_EQ(storedCharacter(store, 4, reports), c.read) << c.stored;
        EXPECT_EQ(reports.messages().size(), c.stored == c.read ? 0u : 1u) << c.stored;
    }
}

TEST(Progress, TheBestLevelRisesOnlyWhenBeaten) {
    SettingsStore store;
    EXPECT_TRUE(raiseBestLevel(store, 3));
    // Equalling the best is not beating it: a second 3 returns false and leaves the record at 3.
    EXPECT_FALSE(raiseBestLevel(store, 3));
    EXPECT_FALSE(raiseBestLevel(store, 2));
    EXPECT_EQ(storedRecords(store).bestLevel, 3);
    EXPECT_TRUE(raiseBestLevel(store, 4));
    EXPECT_EQ(storedRecords(store).bestLevel, 4);
}

}  // namespace
}  // namespace vr::testing
