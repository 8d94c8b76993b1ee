// The title's kept runs through the real title scene, with a stand-in for the runtime's
// RunPlays: DAILY RUN starts the day's run on the day's seed, WATCH plays the best kept run and
// hides while there is none, the daily line shows the day's and the week's best, and after 20 s
// without input the best run plays as the attract mode, which any input puts off.
#include <gtest/gtest.h>

#include <string>

#include "frontend/AttractMode.h"
#include "frontend/ShowDailyBest.h"
#include "frontend/TitleRuns.h"
#include "platform/app/Runtime.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiButton.h"
#include "tests/support/FakeRunPlays.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

using testing_support::FakeRunPlays;

// 2027-01-03, midday UTC.
constexpr std::time_t kToday = 1798934400 + 12 * 3600;

// A run with a date is a daily run, one without is a plain play. The replay bytes carry the level
// and the obstacle count so that tests can tell which run was played back: keptRun(3, 1, 50) gives
// {3, 1, 9}. Both numbers must stay below 256 to survive the cast.
KeptRun keptRun(int level, int destroyed, double distance, const std::string& date = "") {
    KeptRun run;
    run.result = RunResult{false, level, destroyed, 40.0, distance};
    run.kind = date.empty() ? RunKind::Play : RunKind::Daily;
    run.date = date;
    run.replay = {uint8_t(level), uint8_t(destroyed), 9};
    return run;
}

class TitleRunsTest : public ::testing::Test {
protected:
    // Called by the tests after they have kept their runs, so the title starts with those runs
    // already there.
    void load() {
        // The loading screen outlasts every test, so a started run never replaces the title.
        rt.settings.loadingScreenSeconds = 1000;
        ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                        .project = true,
                                                        .input = true,
                                                        .seed = 3,
                                                        .scene = "IntroScene"}));
        // Set a second time so that the long loading screen holds whatever the set-up did to the
        // settings.
        rt.settings.loadingScreenSeconds = 1000;
        // The components exist only once the scene is loaded, so their clocks are replaced here.
        // Both get the same moment, which keeps the daily run and the daily line on the same day.
        rt.scene().findByPath("Menu")->get<TitleRuns>().wallClock = [] { return kToday; };
        rt.scene().findByPath("DailyText")->get<ShowDailyBest>().wallClock = [] { return kToday; };
    }
    void frames(int n) { testing_support::stepFrames(rt, n); }
    // Dereferences the result straight away, so the path must exist in the loaded scene.
    SceneObject& at(const char* path) { return *rt.scene().findByPath(path); }
    AttractMode& attract() { return at("AttractMode").get<AttractMode>(); }

    // Declared before `plays`, which is built from it; members are destroyed in reverse order, so
    // the runtime outlives it.
    Runtime rt;
    FakeRunPlays plays{rt};
};

TEST_F(TitleRunsTest, AfterTwentySecondsWithoutInputTheBestRunPlaysAsTheAttractMode) {
    plays.runs.keep(keptRun(2, 5, 100));
    plays.runs.keep(keptRun(3, 1, 50));  // the highest level's best is the one shown
    load();
    // 1190 frames are 19.83 s, and the 20 more below make 20.17 s. The two checks close in on the
    // 20 s mark without depending on the exact frame.
    frames(19 * 60 + 50);
    EXPECT_TRUE(plays.playbacks.empty());
    frames(20);
    ASSERT_EQ(plays.playbacks.size(), 1u);
    EXPECT_EQ(plays.playbacks[0].kind, RunKind::Attract);
    EXPECT_EQ(plays.playbacks[0].replay, keptRun(3, 1, 50).replay);
    EXPECT_EQ(rt.pendingSceneName(), "SampleScene");
    // Another 30 s is longer than a whole wait, so a second request would show up here.
    frames(30 * 60);
    EXPECT_EQ(plays.playbacks.size(), 1u) << "asked once";
}

TEST_F(TitleRunsTest, AnyInputStartsTheWaitAgain) {
    plays.runs.keep(keptRun(1, 5, 100));
    load();
    struct Poke {
        const char* what;
        void (*poke)(Runtime&);
    };
    // These lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Poke.
    const Poke pokes[] = {
        {"a key", [](Runtime& r) { testing_support::tapKey(r, Key::Left); }},
        {"a pad button",
         [](Runtime& r) {
             testing_support::pushPad(r, 3);
             // The frame between press and release lets the press be seen on its own; the release
             // is taken in by the frame the loop steps afterwards.
             testing_support::stepFrames(r, 1);
             testing_support::pushPad(r, 3, false);
         }},
        {"a touch",
         [](Runtime& r) {
             InputEvent e;
             e.kind = InputEvent::Kind::PointerDown;
             e.index = 1;
             e.position = {5, 5};
             r.input().push(e);
             testing_support::stepFrames(r, 1);
             e.kind = InputEvent::Kind::PointerUp;
             r.input().push(e);
         }},
    };
    // Each comes 15 s after the one before: 45 s of the title, never 20 s without input.
    for (const Poke& p : pokes) {
        frames(15 * 60);
        p.poke(rt);
        frames(1);
        EXPECT_LT(attract().waited(), 0.1f) << p.what;
        EXPECT_TRUE(plays.playbacks.empty()) << p.what;
    }
    // Together with the frame stepped in the loop this is just over 19 s since the last input. The
    // 60 frames below bring it to 1201, or 20.02 s.
    frames(19 * 60);
    EXPECT_TRUE(plays.playbacks.empty());
    frames(60);
    ASSERT_EQ(plays.playbacks.size(), 1u) << "20 s after the last input";
}

TEST_F(TitleRunsTest, TheWaitStandsWhileAQuestionHoldsTheTitle) {
    plays.runs.keep(keptRun(1, 5, 100));
    load();
    frames(10 * 60);
    rt.scene().callByName(at("QuitQuestion").ref(), "AskQuit", CallReach::Object, "test");
    // Twice the usual wait with the question open, on top of the 10 s before it.
    frames(40 * 60);
    EXPECT_TRUE(plays.playbacks.empty());
    rt.scene().callByName(at("QuitQuestion").ref(), "CloseQuestion", CallReach::Object, "test");
    // If the 10 s before the question still counted, this would make 29 s and the run would have
    // played. Only the 2 s after it take the new wait to 21 s.
    frames(19 * 60);
    EXPECT_TRUE(plays.playbacks.empty()) << "the wait starts over once the title runs again";
    frames(2 * 60);
    EXPECT_EQ(plays.playbacks.size(), 1u);
}

TEST_F(TitleRunsTest, NothingKeptNothingToWatch) {
    load();
    frames(2);
    EXPECT_FALSE(at("Menu/WatchButton").activeInHierarchy());
    EXPECT_TRUE(at("Menu/DailyRunButton").activeInHierarchy());
    EXPECT_EQ(at("DailyText").get<TextDisplay>().text, "");
    // Twice the wait, so the attract mode has had its time and still finds no run to play.
    frames(40 * 60);
    EXPECT_TRUE(plays.playbacks.empty());
}

TEST_F(TitleRunsTest, WatchPlaysTheBestKeptRun) {
    plays.runs.keep(keptRun(4, 8, 300));
    load();
    frames(2);
    ASSERT_TRUE(at("Menu/WatchButton").activeInHierarchy());
    at("Menu/WatchButton").get<UiButton>().press();
    frames(1);
    ASSERT_EQ(plays.playbacks.size(), 1u);
    // The kind separates a play-back the player asked for from the attract mode's, which the first
    // test sees as RunKind::Attract.
    EXPECT_EQ(plays.playbacks[0].kind, RunKind::Replay);
    EXPECT_EQ(plays.playbacks[0].replay, keptRun(4, 8, 300).replay);
}

TEST_F(TitleRunsTest, DailyRunStartsTheDaysRunOnTheDaysSeed) {
    load();
    frames(2);
    at("Menu/DailyRunButton").get<UiButton>().press();
    frames(1);
    ASSERT_EQ(plays.dailyStarts.size(), 1u);
    EXPECT_EQ(plays.dailyStarts[0].date, "2027-01-03");
    // The date and the seed have to agree, so the seed is derived again from the expected date.
    EXPECT_EQ(plays.dailyStarts[0].seed, dailySeed("2027-01-03"));
    EXPECT_EQ(rt.store().hasKey("CURRENTLEVEL"), false) << "the title only starts it";
}

TEST_F(TitleRunsTest, TheDailyLineShowsTheDaysAndTheWeeksBest) {
    // All three runs reached level 1, so the obstacles decide: 9 over 380 m beat 7 over 412.4 m
    // for the week. The run of 20 December would beat both with 30 but is fourteen days old.
    // Distances are shown as whole metres, 412.4 as 412.
    plays.runs.keep(keptRun(1, 7, 412.4, "2027-01-03"));
    plays.runs.keep(keptRun(1, 9, 380, "2026-12-30"));
    plays.runs.keep(keptRun(1, 30, 999, "2026-12-20"));  // out of the week
    load();
    frames(1);
    EXPECT_EQ(
        at("DailyText").get<TextDisplay>().text,
        "DAILY TODAY: LEVEL 1\n7 OBSTACLES, 412 M\nBEST OF 7 DAYS: LEVEL 1\n9 OBSTACLES, 380 M");
    // A separate set of runs with none from today. It is handed directly to the text function, so
    // the loaded scene plays no part in this check.
    FakeRunPlays later(rt);
    later.runs.keep(keptRun(1, 9, 380, "2026-12-30"));
    EXPECT_EQ(ShowDailyBest::text(later.runs, "2027-01-03"),
              "DAILY TODAY: NOT YET\nBEST OF 7 DAYS: LEVEL 1\n9 OBSTACLES, 380 M");
}

TEST_F(TitleRunsTest, ThePressThatEndsAPlayBackIsNoPressOnTheTitle) {
    plays.runs.keep(keptRun(1, 5, 100));
    // Set before the scene loads, so the run scene starts as a play-back. load() is not used here,
    // because it opens the title and its long loading screen would keep the scene change below
    // from finishing.
    plays.kind = RunKind::Attract;
    rt.settings.loadingScreenSeconds = 0.25f;
    ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                    .project = true,
                                                    .input = true,
                                                    .seed = 3,
                                                    .scene = "SampleScene"}));
    frames(30);
    // The player presses Return during the play-back; the runtime's side brings the title back.
    testing_support::pushKey(rt, Key::Return);
    frames(1);
    plays.kind = RunKind::Play;
    ASSERT_TRUE(rt.requestSceneLoad("IntroScene"));
    // The limit of 120 frames, 2 s against a loading screen of 0.25 s, turns a title that never
    // arrives into a failed check instead of an endless loop.
    for (int f = 0; f < 120 && rt.scene().name() != "IntroScene"; ++f) frames(1);
    ASSERT_EQ(rt.scene().name(), "IntroScene");
    // Return has been down since the play-back and is still held on the new title. It is released
    // only after these frames, so both the held key and its release are tried against the START
    // button.
    frames(3);
    testing_support::pushKey(rt, Key::Return, false);
    frames(30);
    EXPECT_EQ(rt.pendingSceneName(), "") << "START was not pressed";
    EXPECT_TRUE(plays.dailyStarts.empty());
    EXPECT_TRUE(plays.playbacks.empty());
    // The title has run for about 33 frames, or 0.55 s, since the scene changed. A wait carried
    // over from the play-back would come on top of that.
    EXPECT_LT(rt.scene().findByPath("AttractMode")->get<AttractMode>().waited(), 1.0f)
        << "a new title waits from nothing";
}

}  // namespace
}  // namespace vr::testing
