#include "platform/physics/Collider.h"
#include "tests/run/RunFixture.h"

namespace vr::testing {
namespace {

// Stands in for the run scene's advert holder: counts the requests it is asked by name.
class AdvertProbe : public BehaviourOf<AdvertProbe> {
public:
    static constexpr const char* kTypeName = "OutcomeAdvertProbe";
    static const BehaviourType* registeredType;
    int shown = 0;
    void ShowBigAd() { ++shown; }
};
VR_BEHAVIOUR(AdvertProbe, s) {
    s.op("ShowBigAd", &AdvertProbe::ShowBigAd);
}

class OutcomeTest : public RunFixture {
protected:
    AdvertProbe* advert = nullptr;

    void SetUp() override { start(1); }
    void start(int storedLevel) {
        RunFixture::SetUp();
        buildScene();
        controlsAndGround();
        advert = &run->BigAd->add<AdvertProbe>();
        // The loading screen outlasts every test, so a requested scene never replaces this one.
        rt.settings.loadingScreenSeconds = 1000;
        rt.store().setInt("CURRENTLEVEL", storedLevel);
        startScene();
        expectNoFailures();
    }
    AnimationController& anim() { return run->anim.get(); }
    std::string text(const char* tag) { return scene->findWithTag(tag)->get<TextDisplay>().text; }
    bool shows(const ObjectRef& banner) { return banner->activeSelf(); }
    // The life at which the tick sees the runner dying, kept there as content would.
    void die() { run->score.PlayerLife = 0; }
};

TEST_F(OutcomeTest, LifeBelowOneStartsTheLoss) {
    struct Case {
        int life;
        bool dying;
    };
    for (const Case& c : {Case{1, false}, Case{0, true}, Case{-7, true}}) {
        start(1);
        run->score.PlayerLife = c.life;
        frames(1);
        EXPECT_EQ(anim().flag("DEATH"), c.dying) << c.life;
        EXPECT_EQ(shows(run->YouLose), c.dying) << c.life;
        EXPECT_FALSE(shows(run->YouWin)) << c.life;
        EXPECT_EQ(text("LifeText"), "Player : " + std::to_string(c.life));
        TearDown();
    }
}

TEST_F(OutcomeTest, FallingToMinusThreeStartsTheLoss) {
    struct Case {
        float y;
        bool dying;
    };
    for (const Case& c : {Case{-2.99f, false}, Case{-3.0f, true}}) {
        start(1);
        scene->destroyImmediately(*scene->findByPath("Ground"));
        // The fall test comes before this tick's own moves, so it sees this height.
        player->setLocalPosition({0, c.y, 0});
        frames(1);
        EXPECT_EQ(anim().flag("DEATH"), c.dying) << c.y;
        EXPECT_EQ(shows(run->YouLose), c.dying) << c.y;
        TearDown();
    }
}

TEST_F(OutcomeTest, TheLossWaitsForTheDeathStateThenGoesToTheTitle) {
    start(3);
    die();
    // The flag is set in this tick; the controller reaches the death state after it.
    frames(1);
    EXPECT_TRUE(anim().flag("DEATH"));
    EXPECT_FALSE(run->outcome.restartLevel);
    EXPECT_EQ(advert->shown, 0);
    const float z = player->position().z;
    frames(1);  // the death state is seen now
    EXPECT_TRUE(run->outcome.restartLevel);
    // The tick that sees the state stops the forward move before it would run (a frame's run
    // is a whole unit here).
    EXPECT_NEAR(player->position().z, z, 1e-3);
    frames(1);
    EXPECT_EQ(advert->shown, 1);
    const float stopped = player->position().z;
    frames(28);
    EXPECT_NEAR(player->position().z, stopped, 1e-3);
    EXPECT_EQ(rt.pendingSceneName(), "");
    frames(2);
    EXPECT_EQ(rt.pendingSceneName(), "IntroScene");
    EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), 1);
    EXPECT_EQ(advert->shown, 1);
    frames(1);
    EXPECT_EQ(text("LevelText").substr(0, 9), "LEVEL: 1\n");
    expectNoFailures();
}

// One run per case: a requested load stays under way for the rest of the runtime's life.
class WinTest : public OutcomeTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override { start(GetParam().first); }
};

TEST_P(WinTest, StoresTheNextLevelAndReloadsTheRun) {
    const int stored = GetParam().first, adverts = GetParam().second;
    run->score.PlayerLevel = run->score.PlayerLevelTarget - 1;
    frames(1);
    EXPECT_FALSE(run->outcome.PlayerWon);
    run->score.PlayerLevel += 1;
    frames(1);
    EXPECT_TRUE(run->outcome.PlayerWon);
    EXPECT_TRUE(run->outcome.restartLevel);
    EXPECT_TRUE(anim().flag("PLAYERWON"));
    EXPECT_TRUE(shows(run->YouWin));
    EXPECT_FALSE(shows(run->YouLose));
    // Meanwhile another writer raises the store; the next level still follows this run's.
    rt.store().setInt("CURRENTLEVEL", 9);
    frames(25);
    EXPECT_EQ(rt.pendingSceneName(), "");
    frames(10);
    EXPECT_EQ(rt.pendingSceneName(), "SampleScene");
    EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), stored + 1);
    EXPECT_TRUE(run->outcome.ChangedIsDone);
    EXPECT_EQ(advert->shown, adverts);
    const std::string level = text("LevelText");
    EXPECT_EQ(level.substr(0, level.find('\n')), "LEVEL: " + std::to_string(stored + 1));
    // Once done, another call changes nothing.
    run->ChangeLevel();
    EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), stored + 1);
    expectNoFailures();
}
// Stored level and the adverts asked for: none at level 1.
INSTANTIATE_TEST_SUITE_P(Levels, WinTest, ::testing::Values(std::pair{1, 0}, std::pair{2, 1}));

TEST_F(OutcomeTest, AWinWhileDyingWins) {
    die();
    frames(1);  // dying: flag and banner, no death state yet
    run->score.PlayerLife = 50;
    run->score.PlayerLevel = run->score.PlayerLevelTarget;
    frames(40);
    EXPECT_TRUE(run->outcome.PlayerWon);
    EXPECT_EQ(rt.pendingSceneName(), "SampleScene");
    EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), 2);
    expectNoFailures();
}

TEST_F(OutcomeTest, AWinAfterTheRestartIsScheduledRunsBoth) {
    die();
    frames(2);
    ASSERT_TRUE(run->outcome.restartLevel);
    frames(10);
    run->score.PlayerLevel = run->score.PlayerLevelTarget;
    frames(1);
    EXPECT_TRUE(run->outcome.PlayerWon);
    EXPECT_TRUE(shows(run->YouWin));
    frames(20);
    EXPECT_TRUE(shows(run->YouLose));  // the next ticks see the life still below 1
    // The restart, 3 s after the death state: the title is asked for and the level reset.
    EXPECT_EQ(rt.pendingSceneName(), "IntroScene");
    EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), 1);
    frames(12);
    // The level change, 3 s after the win: it stores its level; the load under way stays.
    EXPECT_TRUE(run->outcome.ChangedIsDone);
    EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), 2);
    EXPECT_EQ(rt.pendingSceneName(), "IntroScene");
    expectNoFailures();
}

TEST_F(OutcomeTest, TextsShowTheRecord) {
    run->score.PlayerLife = -7;
    run->score.Points = -15;
    run->score.PlayerLevel = 4;
    run->score.PlayerLevelTarget = 30;
    run->ChosenCountry =
        int(std::find(run->locationNames.begin(), run->locationNames.end(), "Peru") -
            run->locationNames.begin());
    rt.store().setInt("CURRENTLEVEL", 3);
    frames(1);
    EXPECT_EQ(text("LifeText"), "Player : -7");
    EXPECT_EQ(text("PointsText"), "Power: -15");
    EXPECT_EQ(text("LevelText"), "LEVEL: 3\nPeru : 4/30");
}

TEST_F(OutcomeTest, ShowBigIntAsksTheHolderAtAnyLevel) {
    rt.scene().callByName(player->ref(), "ShowBigInt", CallReach::Object, "test");
    frames(2);  // its own call by name waits for the next frame's round
    EXPECT_EQ(advert->shown, 1);
    expectNoFailures();
}

TEST_F(OutcomeTest, AMissingAdvertHolderIsReportedAndTheOutcomeGoesOn) {
    start(2);
    scene->destroyImmediately(*run->BigAd);
    run->score.PlayerLevel = run->score.PlayerLevelTarget;
    frames(2);
    EXPECT_TRUE(shows(run->YouWin));
    EXPECT_EQ(rt.reports().messages().size(), 1u);
    frames(30);
    EXPECT_EQ(rt.pendingSceneName(), "SampleScene");
    EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), 3);
}

}  // namespace
}  // namespace vr::testing
