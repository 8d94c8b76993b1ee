// The records across runs: kept at a win and after a loss under their own keys, never touching
// the run's "CURRENTLEVEL" or the title's "CHOSENPLAYER", and written to disk only by the run's
// own flush; a win that beats the best level announces it.
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/Collider.h"
#include "run/Progress.h"
#include "run/RunRecords.h"
#include "tests/run/RunFixture.h"

namespace vr::testing {
namespace {

using Writes = std::vector<std::pair<std::string, int>>;

// Takes the run's advert requests from level 2 on, so that they report nothing.
class QuietAdvert : public BehaviourOf<QuietAdvert> {
public:
    static constexpr const char* kTypeName = "RecordsQuietAdvert";
    static const BehaviourType* registeredType;
    void ShowBigAd() {}
};
VR_BEHAVIOUR(QuietAdvert, s) {
    s.op("ShowBigAd", &QuietAdvert::ShowBigAd);
}

class RecordsTest : public RunFixture {
protected:
    SceneObject* newBest = nullptr;
    Writes specifiedWrites;  // every write of "CURRENTLEVEL" and "CHOSENPLAYER", in order

    // A run at `storedLevel` on `store`.
    void start(int storedLevel, std::unique_ptr<SettingsStore> store) {
        RunFixture::SetUp();
        rt.setStore(std::move(store));
        specifiedWrites.clear();
        rt.store().observer = [this](const char* ev, const std::string& key, int value) {
            if (std::string(ev) == "store_set" && (key == "CURRENTLEVEL" || key == "CHOSENPLAYER"))
                specifiedWrites.emplace_back(key, value);
        };
        buildScene();
        run->BigAd->add<QuietAdvert>();
        controlsAndGround();
        rt.settings.loadingScreenSeconds = 1000;  // the run scene stays for the whole test
        rt.store().setInt("CURRENTLEVEL", storedLevel);
        rt.store().setInt("CHOSENPLAYER", 2);
        newBest = &scene->create("NewBest");
        newBest->add<ScreenImage>();
        newBest->setActive(false);
        SceneObject& keeper = scene->create("Records");
        keeper.add<RunRecords>().NewBest = newBest->ref();
        startScene();
        expectNoFailures();
    }
    void start(int storedLevel) { start(storedLevel, std::make_unique<SettingsStore>()); }

    // Destroys obstacles up to the target, then waits out the 3 s to the level change.
    void win() {
        run->score.PlayerLevel = run->score.PlayerLevelTarget - 1;
        frames(1);
        run->score.PlayerLevel += 1;
        frames(35);
        ASSERT_TRUE(run->outcome.ChangedIsDone);
    }
    // Destroys `obstacles`, then loses all life and waits for the return to the title.
    void lose(int obstacles) {
        run->score.PlayerLevel = obstacles;
        frames(1);
        run->score.PlayerLife = 0;
        frames(40);
        ASSERT_EQ(rt.pendingSceneName(), "IntroScene");
    }
    int record(const char* key) { return rt.store().getInt(key); }
};

struct Case {
    int stored, best, obstacles, runs;  // before the run
    bool won;
    int destroyed;
    int bestAfter;
    bool announced;
};

// One run per case: a requested load stays under way for the rest of the runtime's life.
class OutcomeRecordsTest : public RecordsTest, public ::testing::WithParamInterface<Case> {};

TEST_P(OutcomeRecordsTest, AWinAndALossAddToTheRecordsAndLeaveTheRunsKeysAlone) {
    const Case& c = GetParam();
    auto store = std::make_unique<SettingsStore>();
    store->setInt("RECORDBESTLEVEL", c.best);
    store->setInt("RECORDOBSTACLES", c.obstacles);
    store->setInt("RECORDRUNS", c.runs);
    start(c.stored, std::move(store));
    specifiedWrites.clear();
    if (c.won)
        win();
    else
        lose(c.destroyed);
    EXPECT_EQ(record("RECORDRUNS"), c.runs + 1);
    EXPECT_EQ(record("RECORDOBSTACLES"), c.obstacles + c.destroyed);
    EXPECT_EQ(record("RECORDBESTLEVEL"), c.bestAfter);
    EXPECT_EQ(newBest->activeSelf(), c.announced);
    if (c.announced) {
        EXPECT_EQ(newBest->get<ScreenImage>().text,
                  "NEW BEST: LEVEL " + std::to_string(c.bestAfter));
    }
    // The run's own keys get exactly the outcome's one write, and the title's none.
    const Writes outcome{{"CURRENTLEVEL", c.won ? c.stored + 1 : 1}};
    EXPECT_EQ(specifiedWrites, outcome);
    EXPECT_EQ(record("CHOSENPLAYER"), 2);
    expectNoFailures();
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, OutcomeRecordsTest,
    ::testing::Values(Case{1, 0, 0, 0, true, 10, 2, true},    // the first win sets the first best
                      Case{2, 5, 7, 4, true, 20, 5, false},   // no new best below the old one
                      Case{5, 5, 7, 4, true, 50, 6, true},    // the best level, won, is beaten
                      Case{3, 2, 7, 4, false, 6, 3, false},   // a loss may set a best, unannounced
                      Case{1, 4, 7, 4, false, 0, 4, false}),  // nothing destroyed still counts
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.won ? "WinAt" : "LossAt") +
               std::to_string(info.param.stored) + "Best" + std::to_string(info.param.best);
    });

TEST_F(RecordsTest, AWinAfterTheLossWasCountedStillReachesTheNextLevel) {
    start(2);
    run->score.PlayerLife = 0;
    frames(3);
    ASSERT_TRUE(run->outcome.restartLevel);
    EXPECT_EQ(record("RECORDBESTLEVEL"), 2);
    run->score.PlayerLevel = run->score.PlayerLevelTarget;
    frames(40);
    EXPECT_EQ(record("RECORDRUNS"), 1);
    EXPECT_EQ(record("RECORDBESTLEVEL"), 3);
    EXPECT_EQ(record("RECORDOBSTACLES"), run->score.PlayerLevelTarget);
    EXPECT_TRUE(newBest->activeSelf());
}

TEST_F(RecordsTest, RecordsReachTheDiskOnlyWithTheRunsFlush) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("vr-records-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / SettingsStore::kFileName;
    start(1, std::make_unique<SettingsStore>(file));
    auto onDisk = [&](const char* key) { return SettingsStore(file).getInt(key); };
    run->score.PlayerLevel = run->score.PlayerLevelTarget;
    frames(2);
    ASSERT_TRUE(run->outcome.PlayerWon);
    EXPECT_EQ(record("RECORDRUNS"), 1);
    EXPECT_EQ(onDisk("RECORDRUNS"), 0);
    EXPECT_EQ(onDisk("RECORDOBSTACLES"), 0);
    frames(35);
    ASSERT_TRUE(run->outcome.ChangedIsDone);
    EXPECT_EQ(onDisk("RECORDRUNS"), 1);
    EXPECT_EQ(onDisk("RECORDBESTLEVEL"), 2);
    EXPECT_EQ(onDisk("RECORDOBSTACLES"), 10);
    EXPECT_EQ(onDisk("CURRENTLEVEL"), 2);
    std::filesystem::remove_all(dir);
}

TEST(RecordTotals, StopAtTheLargestIntegerInsteadOfWrapping) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int before, amount, after;
    };
    for (const Case& c : {Case{kMax - 1, 1, kMax}, Case{kMax - 1, 2, kMax}, Case{kMax, 5, kMax},
                          Case{-3, 2, 2}, Case{4, -1, 4}}) {
        SettingsStore store;
        store.setInt("RECORDOBSTACLES", c.before);
        addObstacles(store, c.amount);
        EXPECT_EQ(storedRecords(store).obstacles, c.after) << c.before << " + " << c.amount;
    }
    for (const int before : {kMax - 1, kMax, -3}) {
        SettingsStore store;
        store.setInt("RECORDRUNS", before);
        addRun(store);
        EXPECT_EQ(storedRecords(store).runs, before < 0 ? 1 : kMax) << before;
    }
}

}  // namespace
}  // namespace vr::testing
