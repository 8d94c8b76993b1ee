// The game's progress against a file swollen with keys it does not use: the run's writes name
// the game's keys to the store, so the flush drops the others and keeps the level and records,
// whichever of the writes came first.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Reports.h"
#include "platform/store/SettingsStore.h"
#include "run/Progress.h"
#include "tests/support/Files.h"

namespace vr::testing {
namespace {

namespace fs = std::filesystem;

// A progress file a few bytes short of the largest the store reads: the level, the best level
// and unknown keys.
std::string swollenProgress() {
    std::string text = R"({"version":1,"values":{"CURRENTLEVEL":6,"RECORDBESTLEVEL":9)";
    for (int n = 0; text.size() + 15 + 3 <= SettingsStore::kMaxFileBytes; ++n) {
        const std::string number = std::to_string(n);
        text += ",\"U" + std::string(9 - number.size(), '0') + number + "\":1";
    }
    return text + "}}\n";
}

TEST(ProgressKeys, AFlushPastTheLimitKeepsTheGamesKeysAndDropsTheRest) {
    struct Case {
        const char* name;
        std::function<void(SettingsStore&)> firstWrite;
    };
    const std::vector<Case> cases = {
        {"a level", [](SettingsStore& s) { storeLevel(s, 7); }},
        {"a character", [](SettingsStore& s) { storeCharacter(s, 12); }},
        {"obstacles", [](SettingsStore& s) { addObstacles(s, 100000); }},
        {"a run", [](SettingsStore& s) { addRun(s); }},
        {"a best level", [](SettingsStore& s) { raiseBestLevel(s, 10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder temp{"vr-progress-keys"};
        const fs::path file = temp.path() / SettingsStore::kFileName;
        testing_support::writeBytes(file, swollenProgress());
        Reports reports;
        reports.setQuiet(true);
        {
            SettingsStore store(file, &reports);
            c.firstWrite(store);
            // Enough for the document to outgrow the limit whatever the first write was.
            store.setInt("U_FROM_ELSEWHERE_1234567890", 1);
            store.setInt("U_FROM_ELSEWHERE_0987654321", 1);
            ASSERT_TRUE(store.flush());
        }
        ASSERT_EQ(reports.messages().size(), 1u);
        EXPECT_NE(reports.messages()[0].find("keys the game does not use"), std::string::npos)
            << reports.messages()[0];
        const SettingsStore next(file, &reports);
        EXPECT_EQ(reports.messages().size(), 1u);  // nothing set aside
        EXPECT_GE(storedLevel(next), 6);
        EXPECT_GE(storedRecords(next).bestLevel, 9);
        EXPECT_FALSE(next.hasKey("U000000000"));
    }
}

}  // namespace
}  // namespace vr::testing
