// The real run scene under each kind of run, with a stand-in for the runtime's RunPlays: the
// run tells how it ended once; only the player's own run changes the stored level and the
// records; a play-back shows the REPLAY mark and neither the hints nor the how-to-play card.
#include <gtest/gtest.h>

#include <string>

#include "frontend/FirstRunHints.h"
#include "frontend/HowToPlay.h"
#include "platform/app/Runtime.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/store/OptionsFile.h"
#include "run/DailyRun.h"
#include "run/PlayerScriptPlatformer.h"
#include "run/Progress.h"
#include "tests/support/FakeRunPlays.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

using testing_support::FakeRunPlays;

class RunKindsTest : public ::testing::TestWithParam<RunKind> {
protected:
    void SetUp() override {
        plays.kind = GetParam();
        rt.store().setInt("CURRENTLEVEL", 4);
        rt.store().setInt("RECORDBESTLEVEL", 6);
        rt.store().setInt("RECORDOBSTACLES", 100);
        rt.store().setInt("RECORDRUNS", 9);
        ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                        .project = true,
                                                        .input = true,
                                                        .seed = 11,
                                                        .scene = "SampleScene"}));
        // A requested load stays under way, so the run stays to be looked at.
        rt.settings.loadingScreenSeconds = 1000;
        // An advert card holds the game for as long as it shows; this one closes itself.
        rt.ads().settings.autoCloseSeconds = 1;
        run = &rt.scene().findWithTag("Player")->get<PlayerScriptPlatformer>();
        run->score.PlayerLife = 1'000'000;  // nothing ends it but the test
    }
    void frames(int n) { testing_support::stepFrames(rt, n); }
    bool shown(const char* path) {
        const SceneObject* o = rt.scene().findByPath(path);
        return o && o->activeInHierarchy();
    }
    // Wins after two seconds, and runs until the win's scene change is asked for (3 s on, and
    // longer when an advert card holds the game meanwhile).
    void winAndLeave() {
        frames(120);
        run->score.PlayerLevel = run->score.PlayerLevelTarget;
        for (int f = 0; f < 1200 && rt.pendingSceneName().empty(); ++f) frames(1);
        ASSERT_FALSE(rt.pendingSceneName().empty());
    }

    Runtime rt;
    FakeRunPlays plays{rt};
    PlayerScriptPlatformer* run = nullptr;
};

// A play-back plays as the run it recorded (a player's own run here; the runtime hands it
// copies of the progress and options, so the player's own are never touched).
TEST_P(RunKindsTest, AWinIsToldOnceAndOnlyADailyRunLeavesTheProgressAlone) {
    const RunKind kind = GetParam();
    const float startZ = run->object().position().z;
    const double startTime = rt.clock().timePrecise();
    winAndLeave();
    ASSERT_EQ(plays.ended.size(), 1u);
    const RunResult& r = plays.ended[0];
    EXPECT_TRUE(r.won);
    EXPECT_EQ(r.destroyed, run->score.PlayerLevelTarget);
    // The daily run is the same run everywhere: level 1 whatever the player reached.
    EXPECT_EQ(r.level, kind == RunKind::Daily ? 1 : 4);
    EXPECT_NEAR(r.gameTime, rt.clock().timePrecise() - startTime, 0.05);
    EXPECT_GT(r.gameTime, 4.9);
    EXPECT_NEAR(r.distance, double(run->object().position().z - startZ), 0.01);
    EXPECT_GT(r.distance, 10.0);

    const Records records = storedRecords(rt.store());
    if (kind != RunKind::Daily) {
        EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), 5);
        EXPECT_EQ(rt.pendingSceneName(), "SampleScene");
        EXPECT_EQ(records.runs, 10);
        EXPECT_EQ(records.obstacles, 100 + run->score.PlayerLevelTarget);
    } else {
        EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), 4) << "the daily run never moves it";
        EXPECT_EQ(rt.pendingSceneName(), "IntroScene") << "one level, then the title";
        EXPECT_EQ(records.runs, 9);
        EXPECT_EQ(records.obstacles, 100);
        EXPECT_EQ(records.bestLevel, 6);
    }
    // Leaving again (the game quitting) tells nothing more.
    rt.quit();
    EXPECT_EQ(plays.ended.size(), 1u);
}

TEST_P(RunKindsTest, ALossLeavesTheLevelAloneOnlyInADailyRun) {
    frames(60);
    run->score.PlayerLife = 0;
    frames(400);
    ASSERT_EQ(rt.pendingSceneName(), "IntroScene");
    ASSERT_EQ(plays.ended.size(), 1u);
    EXPECT_FALSE(plays.ended[0].won);
    EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), GetParam() == RunKind::Daily ? 4 : 1);
}

TEST_P(RunKindsTest, AnUndecidedRunLeftIsToldAsNotWon) {
    frames(90);
    run->score.PlayerLevel = 3;
    rt.quit();
    ASSERT_EQ(plays.ended.size(), 1u);
    EXPECT_FALSE(plays.ended[0].won);
    EXPECT_EQ(plays.ended[0].destroyed, 3);
    EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), 4);
}

TEST_P(RunKindsTest, APlayBackShowsTheReplayMarkOverWhatTheRecordedRunShowed) {
    const bool back = GetParam() == RunKind::Replay || GetParam() == RunKind::Attract;
    frames(2);
    EXPECT_EQ(shown("ReplayMark"), back);
    // A first run on this device shows the card in every kind of run: a play-back shows what
    // the recorded run showed.
    EXPECT_TRUE(shown("HowToPlay/HowToPlayCard"));
    for (int f = 0; f < 600; ++f) frames(1);
    EXPECT_EQ(shown("ReplayMark"), back);
}

TEST(RunKinds, ADailyRunPlayedBackPlaysLevelOneAsItWasPlayed) {
    for (const bool daily : {false, true}) {
        Runtime rt;
        testing_support::FakeRunPlays plays(rt);
        plays.kind = RunKind::Replay;
        plays.date = daily ? "2027-01-03" : "";
        rt.store().setInt("CURRENTLEVEL", 4);
        ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                        .project = true,
                                                        .input = true,
                                                        .seed = 11,
                                                        .scene = "SampleScene"}));
        const auto& run = rt.scene().findWithTag("Player")->get<PlayerScriptPlatformer>();
        EXPECT_EQ(run.outcome.CurrentLevelInt, daily ? 1 : 4) << daily;
        EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), 4);
    }
}

TEST_P(RunKindsTest, TheHudShowsTheLevelBeingPlayed) {
    frames(2);
    const std::string level = rt.scene().findWithTag("LevelText")->get<TextDisplay>().text;
    EXPECT_EQ(level.substr(0, level.find('\n')),
              GetParam() == RunKind::Daily ? "LEVEL: 1" : "LEVEL: 4");
}

TEST_P(RunKindsTest, RestartingFromThePauseMenuKeepsTheKindOfRun) {
    plays.date = "2027-01-03";
    frames(30);
    SceneObject& menu = *rt.scene().findByPath("PauseMenu");
    rt.scene().callByName(menu.ref(), "PauseGame", CallReach::Object, "test");
    frames(2);
    rt.scene().callByName(menu.ref(), "RestartRun", CallReach::Object, "test");
    frames(2);
    if (GetParam() == RunKind::Daily) {
        ASSERT_EQ(plays.dailyStarts.size(), 1u);
        EXPECT_EQ(plays.dailyStarts[0].date, "2027-01-03");
        EXPECT_EQ(plays.dailyStarts[0].seed, dailySeed("2027-01-03"));
    } else {
        EXPECT_TRUE(plays.dailyStarts.empty());
    }
    EXPECT_EQ(rt.pendingSceneName(), "SampleScene");
    EXPECT_EQ(plays.ended.size(), 1u);
    EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), 4);
}

std::string kindName(const ::testing::TestParamInfo<RunKind>& info) {
    switch (info.param) {
        case RunKind::Daily:
            return "Daily";
        case RunKind::Replay:
            return "Replay";
        case RunKind::Attract:
            return "Attract";
        case RunKind::Play:
            break;
    }
    return "Play";
}

INSTANTIATE_TEST_SUITE_P(Kinds, RunKindsTest,
                         ::testing::Values(RunKind::Play, RunKind::Daily, RunKind::Replay,
                                           RunKind::Attract),
                         kindName);

TEST(RunKinds, WithoutRunPlaysTheRunIsThePlayersOwnAndTellsNoOne) {
    Runtime rt;
    rt.store().setInt("CURRENTLEVEL", 2);
    ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                    .project = true,
                                                    .input = true,
                                                    .seed = 11,
                                                    .scene = "SampleScene"}));
    testing_support::stepFrames(rt, 2);
    const SceneObject* mark = rt.scene().findByPath("ReplayMark");
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->activeInHierarchy());
    auto& run = rt.scene().findWithTag("Player")->get<PlayerScriptPlatformer>();
    run.score.PlayerLevel = run.score.PlayerLevelTarget;
    testing_support::stepFrames(rt, 200);
    EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), 3);
    for (const std::string& m : rt.reports().messages())
        EXPECT_EQ(m.find("content failure"), std::string::npos) << m;
}

}  // namespace
}  // namespace vr::testing
