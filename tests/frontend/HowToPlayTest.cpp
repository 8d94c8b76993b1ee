// The how-to-play card on the real run scene: on the first run it says the level's goal without
// holding the run up, goes at any input or after its seconds, and never shows again; the pause
// menu's HOW TO PLAY page shows it over the paused run until any input brings the menu back.
#include "frontend/HowToPlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/PauseMenu.h"
#include "platform/input/Input.h"
#include "platform/render/SceneComponents.h"
#include "platform/store/SettingsStore.h"
#include "run/PlayerScriptPlatformer.h"
#include "tests/support/Files.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

namespace fs = std::filesystem;
using K = InputEvent::Kind;

class HowToPlayTest : public ::testing::Test {
protected:
    void SetUp() override { reports.setQuiet(true); }
    void launch(int level = 3) {
        rt = std::make_unique<Runtime>();
        rt->setOptions(std::make_unique<OptionsFile>(folder / OptionsFile::kFileName, &reports));
        rt->store().setInt("CURRENTLEVEL", level);
        ASSERT_TRUE(testing_support::setUpHeadless(
            *rt, {.frameTime = 0.1, .project = true, .seed = 4, .scene = "SampleScene"}));
        rt->step(0);
    }
    HowToPlay& card() { return rt->scene().findByPath("HowToPlay")->get<HowToPlay>(); }
    std::string words() {
        return rt->scene().findByPath("HowToPlay/HowToPlayCard/Words")->get<ScreenImage>().text;
    }
    float runnerZ() { return rt->scene().findWithTag("Player")->position().z; }

    testing_support::TempFolder temp{"vr-howto"};
    fs::path folder = temp.path();
    Reports reports;
    std::unique_ptr<Runtime> rt;
};

TEST_F(HowToPlayTest, TheFirstRunSaysTheGoalWhileTheRunMovesAndAnyInputDismissesIt) {
    struct Case {
        const char* name;
        InputEvent press;
    };
    const std::vector<Case> cases = {
        {"a key the game has no use for", {.kind = K::KeyDown, .key = Key::Unknown}},
        {"a pad button", {.kind = K::PadDown, .index = kPadNorth}},
        {"a tap", {.kind = K::PointerDown, .index = 1, .position = {300, 200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(folder / OptionsFile::kFileName);  // a new player again
        launch();
        ASSERT_TRUE(card().showing());
        // The level's own target and its count on the HUD, and the run is not held up.
        EXPECT_NE(words().find("DESTROY 30 OBSTACLES"), std::string::npos);
        EXPECT_NE(words().find("0/30"), std::string::npos);
        const float z = runnerZ();
        testing_support::stepFrames(*rt, 5);
        EXPECT_FALSE(rt->paused());
        EXPECT_GT(runnerZ(), z);
        EXPECT_TRUE(card().showing());
        rt->input().push(c.press);
        rt->step(0.1);
        EXPECT_FALSE(card().showing());
        // Remembered at once: the next launch shows no card.
        launch();
        EXPECT_FALSE(card().showing());
    }
}

TEST_F(HowToPlayTest, UnansweredTheCardGoesAfterItsSecondsAndStepsAsideForThePauseMenu) {
    launch(1);
    EXPECT_NE(words().find("DESTROY 10 OBSTACLES"), std::string::npos);
    PauseMenu& menu = rt->scene().findByPath("PauseMenu")->get<PauseMenu>();
    menu.PauseGame();
    testing_support::stepFrames(*rt, 100);
    EXPECT_FALSE(card().showing());
    menu.ResumeGame();
    testing_support::stepFrames(*rt, 30);  // the 3-2-1 count, on the real frame time
    ASSERT_EQ(menu.state(), PauseMenu::State::Running);
    EXPECT_TRUE(card().showing());
    testing_support::stepFrames(*rt, int(card().Seconds / 0.1f) + 1);
    EXPECT_FALSE(card().showing());
}

TEST_F(HowToPlayTest, ThePauseMenusPageShowsItUntilAnyInputThenTheMenuIsBack) {
    launch();
    rt->input().push({.kind = K::KeyDown, .key = Key::Unknown});
    rt->step(0.1);
    ASSERT_FALSE(card().showing());
    PauseMenu& menu = rt->scene().findByPath("PauseMenu")->get<PauseMenu>();
    menu.PauseGame();
    rt->step(0.1);
    // Down to the row and Return, as a player does: the press that asks is not the one that
    // closes.
    for (Key k : {Key::Down, Key::Down, Key::Down, Key::Return}) {
        rt->input().push({.kind = K::KeyDown, .key = k});
        rt->step(0.1);
        rt->input().push({.kind = K::KeyUp, .key = k});
        rt->step(0.1);
    }
    ASSERT_TRUE(card().showing());
    EXPECT_EQ(menu.state(), PauseMenu::State::InHowToPlay);
    testing_support::stepFrames(*rt, 200);  // no timeout as a page
    EXPECT_TRUE(card().showing());
    EXPECT_TRUE(rt->paused());
    // Escape goes back one page, as any input does here.
    rt->input().push({.kind = K::KeyDown, .key = Key::Escape});
    rt->step(0.1);
    EXPECT_FALSE(card().showing());
    EXPECT_EQ(menu.state(), PauseMenu::State::Open);
    EXPECT_FALSE(rt->quitRequested());
}

}  // namespace
}  // namespace vr::testing
