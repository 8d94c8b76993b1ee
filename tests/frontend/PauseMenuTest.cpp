// The run's pause menu on the real run scene: what opens it, that the run stands still while it
// is up and its buttons still answer, the 3-2-1 count, the quit keys, and what each button does.
#include "frontend/PauseMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/OptionsScreen.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/OnScreenControls.h"
#include "platform/ui/UiButton.h"
#include "run/PlayerScriptPlatformer.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

using K = InputEvent::Kind;
using State = PauseMenu::State;

class PauseMenuTest : public ::testing::Test {
public:
    Runtime rt;

    void SetUp() override {
        rt.store().setInt("CURRENTLEVEL", 3);
        ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                        .project = true,
                                                        .input = true,
                                                        .seed = 5,
                                                        .scene = "SampleScene"}));
        rt.screen().width = 960;
        rt.screen().height = 540;
        steps(5);
    }
    void steps(int n) { testing_support::stepFrames(rt, n); }
    void key(Key k, K kind = K::KeyDown) { testing_support::pushKey(rt, k, kind == K::KeyDown); }
    void pad(int button, K kind = K::PadDown) {
        testing_support::pushPad(rt, button, kind == K::PadDown);
    }
    void tapKey(Key k) { testing_support::tapKey(rt, k); }
    void tapPad(int button) { testing_support::tapPad(rt, button); }
    PauseMenu& menu() { return rt.scene().findByPath("PauseMenu")->get<PauseMenu>(); }
    SceneObject& player() { return *rt.scene().findWithTag("Player").get(); }
    // The label of the focused live menu button; "" when none.
    std::string focusedLabel() {
        std::string label;
        rt.scene().forEachLive<UiButton>([&](UiButton& b) {
            if (b.focused()) label = b.label;
        });
        return label;
    }
    // Taps the live menu button labelled `label`, as a finger does.
    void tap(const std::string& label) {
        Vec2 at{-1};
        rt.scene().forEachLive<UiButton>([&](UiButton& b) {
            if (b.label == label) at = b.pixelRect(rt.screen()).center();
        });
        ASSERT_GE(at.x, 0) << label;
        for (K kind : {K::PointerDown, K::PointerUp}) {
            InputEvent e;
            e.kind = kind;
            e.index = 1;
            e.position = at;
            rt.input().push(e);
        }
        steps(1);
    }
};

TEST_F(PauseMenuTest, PTheStartButtonAndThePauseButtonEachOpenTheMenuWithResumeFocused) {
    const std::vector<std::pair<const char*, std::function<void(PauseMenuTest&)>>> openers = {
        {"P", [](PauseMenuTest& t) { t.tapKey(Key::P); }},
        {"pad start", [](PauseMenuTest& t) { t.tapPad(kPadStart); }},
        {"a remote's Back", [](PauseMenuTest& t) { t.tapKey(Key::Back); }},
        {"a remote's Menu", [](PauseMenuTest& t) { t.tapKey(Key::Menu); }},
        {"the media play/pause key", [](PauseMenuTest& t) { t.tapKey(Key::PlayPause); }},
        {"on-screen pause button",
         [](PauseMenuTest& t) {
             SceneObject* b = t.rt.scene().findByPath("Controls/PauseButton");
             ASSERT_NE(b, nullptr);
             b->get<OnScreenButton>().press();
             t.steps(2);
         }},
    };
    for (const auto& [name, openIt] : openers) {
        SCOPED_TRACE(name);
        ASSERT_EQ(menu().state(), State::Running);
        ASSERT_FALSE(rt.paused());
        openIt(*this);
        EXPECT_EQ(menu().state(), State::Open);
        EXPECT_TRUE(rt.pausedFor(PauseReason::Menu));
        EXPECT_EQ(focusedLabel(), "RESUME");
        // The on-screen controls are put away while the menu is up.
        EXPECT_EQ(rt.scene().liveCount<OnScreenControl>(), 0u);
        // Back out for the next opener: resume and let the count run out.
        menu().ResumeGame();
        steps(240);
        ASSERT_EQ(menu().state(), State::Running);
    }
}

TEST_F(PauseMenuTest, ThePausedRunStandsStillWhileTheMenuStillNavigates) {
    tapKey(Key::P);
    ASSERT_EQ(menu().state(), State::Open);
    const float z = player().position().z;
    const float clock = rt.clock().time();
    const PlayerScriptPlatformer& run = player().get<PlayerScriptPlatformer>();
    const int life = run.score.PlayerLife;
    // A table of moves from RESUME, by every kind of direction control: where the focus ends.
    // The column does not wrap round, and left or right go nowhere.
    struct Move {
        const char* name;
        std::vector<std::function<void()>> presses;
        const char* focused;
    };
    auto down = [this] { tapKey(Key::Down); };
    auto up = [this] { tapKey(Key::Up); };
    auto dpadDown = [this] { tapPad(kPadDown); };
    auto dpadUp = [this] { tapPad(kPadUp); };
    auto right = [this] { tapKey(Key::Right); };
    const std::vector<Move> moves = {
        {"down", {down}, "RESTART LEVEL"},
        {"down twice", {down, down}, "OPTIONS"},
        {"D-pad down three times", {dpadDown, dpadDown, dpadDown}, "HOW TO PLAY"},
        {"D-pad down four times", {dpadDown, dpadDown, dpadDown, dpadDown}, "QUIT TO TITLE"},
        {"down past the end", {down, down, down, down, down, down}, "QUIT TO TITLE"},
        {"up from the top", {up}, "RESUME"},
        {"down then D-pad up", {down, dpadUp}, "RESUME"},
        {"right", {right}, "RESUME"},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        // Back to the top first; the column does not wrap, so six ups always get there.
        for (int i = 0; i < 6; ++i) up();
        ASSERT_EQ(focusedLabel(), "RESUME");
        for (const auto& press : m.presses) press();
        EXPECT_EQ(focusedLabel(), m.focused);
    }
    // Many frames and presses later the run has not moved on at all.
    steps(120);
    EXPECT_EQ(player().position().z, z);
    EXPECT_EQ(rt.clock().time(), clock);
    EXPECT_EQ(run.score.PlayerLife, life);
    EXPECT_EQ(menu().state(), State::Open);
}

TEST_F(PauseMenuTest, EachButtonDoesWhatItSaysByKeysByPadAndByTouch) {
    struct Case {
        const char* name;
        int downs;  // presses of Down from RESUME
        std::function<void()> accept;
        std::function<void()> check;
    };
    auto space = [this] { tapKey(Key::Space); };
    auto south = [this] { tapPad(kPadSouth); };
    const std::vector<Case> cases = {
        {"resume, by Return", 0, [this] { tapKey(Key::Return); },
         [this] {
             EXPECT_EQ(menu().state(), State::Counting);
             EXPECT_TRUE(rt.paused());
         }},
        {"restart, by the pad's south button", 1, south,
         [this] {
             steps(120);
             EXPECT_EQ(rt.scene().name(), "SampleScene");
             EXPECT_EQ(menu().state(), State::Running);  // a new run's menu
             EXPECT_FALSE(rt.paused());
             EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), 3);
         }},
        {"options, by Space", 2, space,
         [this] {
             EXPECT_EQ(menu().state(), State::InOptions);
             EXPECT_TRUE(rt.scene().findByPath("Options")->get<OptionsScreen>().isOpen());
             EXPECT_EQ(focusedLabel().rfind("MUSIC VOLUME", 0), 0u) << focusedLabel();
             // Backing out of the options comes back to the pause menu.
             tapPad(kPadEast);
             EXPECT_EQ(menu().state(), State::Open);
             EXPECT_EQ(focusedLabel(), "RESUME");
             EXPECT_TRUE(rt.paused());
         }},
        {"quit to title, by touch", 3, [this] { tap("QUIT TO TITLE"); },
         [this] {
             steps(120);
             EXPECT_EQ(rt.scene().name(), "IntroScene");
             EXPECT_FALSE(rt.paused());
             EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rt.loadSceneNow("SampleScene"));
        steps(5);
        tapKey(Key::P);
        ASSERT_EQ(menu().state(), State::Open);
        for (int i = 0; i < c.downs; ++i) tapKey(Key::Down);
        c.accept();
        c.check();
    }
}

TEST_F(PauseMenuTest, ResumingCountsThreeTwoOneBeforeTheRunMovesAgain) {
    tapKey(Key::P);
    tapKey(Key::Return);
    ASSERT_EQ(menu().state(), State::Counting);
    const float z = player().position().z;
    std::vector<std::string> shown;
    int frames = 0;
    while (menu().state() == State::Counting && frames < 600) {
        const std::string t = menu().countText();
        if (shown.empty() || shown.back() != t) shown.push_back(t);
        EXPECT_EQ(player().position().z, z) << "moved during the count";
        steps(1);
        ++frames;
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
    // 0.7 s a number at 60 frames a second.
    EXPECT_NEAR(frames, 126, 2);
    EXPECT_FALSE(rt.paused());
    steps(10);
    EXPECT_GT(player().position().z, z);
}

TEST_F(PauseMenuTest, LosingFocusPausesIntoTheMenuAndTheRunWaitsWhenItComesBack) {
    rt.pause(PauseReason::Away);
    steps(1);
    rt.resume(PauseReason::Away);
    steps(1);
    EXPECT_EQ(menu().state(), State::Open);
    EXPECT_TRUE(rt.paused());
    // Away and back between two frames (a hidden window runs none) is a leave all the same.
    ASSERT_TRUE(rt.loadSceneNow("SampleScene"));
    steps(2);
    ASSERT_EQ(menu().state(), State::Running);
    rt.pause(PauseReason::Away);
    rt.resume(PauseReason::Away);
    steps(1);
    EXPECT_EQ(menu().state(), State::Open);
    EXPECT_TRUE(rt.paused());
    // And during the count too.
    menu().ResumeGame();
    steps(10);
    ASSERT_EQ(menu().state(), State::Counting);
    rt.pause(PauseReason::Away);
    steps(1);
    rt.resume(PauseReason::Away);
    steps(1);
    EXPECT_EQ(menu().state(), State::Open);
}

TEST_F(PauseMenuTest, BackKeysGoBackOnePageAndNeverQuitOnlyThePressTheRunSawQuits) {
    // From each page, a back press (and its release) leads one page up; nothing quits.
    struct Case {
        const char* name;
        bool inOptions;
        bool isKey;
        int padButton;
        State after;
        Key key = Key::Escape;
    };
    const std::vector<Case> cases = {
        {"Escape in the menu", false, true, 0, State::Counting},
        {"pad back in the menu", false, false, kPadBack, State::Counting},
        {"pad east in the menu", false, false, kPadEast, State::Counting},
        {"a remote's Back in the menu", false, true, 0, State::Counting, Key::Back},
        {"a remote's Back on the options page", true, true, 0, State::Open, Key::Back},
        {"Escape on the options page", true, true, 0, State::Open},
        {"pad back on the options page", true, false, kPadBack, State::Open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime fresh;
        ASSERT_TRUE(testing_support::setUpHeadless(
            fresh,
            {.frameTime = 1.0 / 60.0, .project = true, .input = true, .scene = "SampleScene"}));
        testing_support::stepFrames(fresh, 3);
        PauseMenu& m = fresh.scene().findByPath("PauseMenu")->get<PauseMenu>();
        m.PauseGame();
        testing_support::stepFrames(fresh, 1);
        if (c.inOptions) {
            m.ShowOptions();
            testing_support::stepFrames(fresh, 1);
            ASSERT_EQ(m.state(), State::InOptions);
        }
        InputEvent e;
        e.kind = c.isKey ? K::KeyDown : K::PadDown;
        e.key = c.key;
        e.index = c.padButton;
        fresh.input().push(e);
        testing_support::stepFrames(fresh, 2);
        e.kind = c.isKey ? K::KeyUp : K::PadUp;
        fresh.input().push(e);
        testing_support::stepFrames(fresh, 2);
        EXPECT_EQ(m.state(), c.after);
        EXPECT_FALSE(fresh.quitRequested());
    }
    // A press the run itself saw begin, and its release, quit.
    tapKey(Key::P);
    tapKey(Key::Escape);
    ASSERT_EQ(menu().state(), State::Counting);
    steps(int(menu().CountSeconds * 3 * 60) + 5);
    ASSERT_EQ(menu().state(), State::Running);
    EXPECT_FALSE(rt.quitRequested());
    tapKey(Key::Escape);
    EXPECT_TRUE(rt.quitRequested());
}

TEST_F(PauseMenuTest, AnEscapeHeldFromTheMenuIntoTheRunDoesNotQuitWhenLetGo) {
    tapKey(Key::P);
    key(Key::Escape);  // resumes; held through the whole count
    steps(int(menu().CountSeconds * 3 * 60) + 5);
    ASSERT_EQ(menu().state(), State::Running);
    ASSERT_FALSE(rt.paused());
    key(Key::Escape, K::KeyUp);
    steps(2);
    EXPECT_FALSE(rt.quitRequested());
}

TEST_F(PauseMenuTest, TouchesBesideTheMenuReachNoControlOfTheRun) {
    tapKey(Key::P);
    PlayerScriptPlatformer& run = player().get<PlayerScriptPlatformer>();
    // Where the jump button sits when it is out: a press there, while the menu is up, is no jump.
    const ScreenRect jump = rt.scene()
                                .findByPath("Controls/ActionButton")
                                ->get<OnScreenButton>()
                                .pixelRect(rt.screen());
    for (K kind : {K::PointerDown, K::PointerUp}) {
        InputEvent e;
        e.kind = kind;
        e.index = 1;
        e.position = jump.center();
        rt.input().push(e);
    }
    steps(2);
    EXPECT_FALSE(run.motion.ActionWasClicked);
    EXPECT_EQ(menu().state(), State::Open);
}

}  // namespace
}  // namespace vr::testing
