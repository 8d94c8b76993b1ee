// Enabling and disabling behaviours, calls by name and their reach, and pause mode.
#include "platform/core/Clock.h"
#include "platform/input/Input.h"
#include "platform/scene/AnimationController.h"
#include "platform/ui/OnScreenControls.h"
#include "tests/scene/CallProbe.h"

namespace vr::testing_support {
namespace {

using Lines = std::vector<std::string>;

class Lifecycle : public SceneTest {
protected:
    CallProbe& enablingProbe(const std::string& label, SceneObject* parent = nullptr) {
        CallProbe& p = probe(label, parent);
        p.logEnabling = true;
        return p;
    }
};

TEST_F(Lifecycle, WhenDisabledRunsOnDeactivationAndOnDestructionButNotWhenTheSceneIsFreed) {
    CallProbe& a = enablingProbe("A");
    CallProbe& child = enablingProbe("Child", &a.object());
    scene->start(a.object());
    EXPECT_EQ(log, (Lines{"A:created", "A:enabled", "Child:created", "Child:enabled"}));

    log.clear();
    a.object().setActive(false);
    EXPECT_EQ(log, (Lines{"Child:disabled", "A:disabled"}));
    log.clear();
    a.object().setActive(true);
    EXPECT_EQ(log, (Lines{"A:enabled", "Child:enabled"}));  // created once only

    log.clear();
    child.object().destroy();
    frames();
    EXPECT_EQ(log.back(), "Child:disabled");

    CallProbe& b = enablingProbe("B");
    scene->start(b.object());
    log.clear();
    rt.replaceScene(rt.makeScene("next"));
    EXPECT_EQ(log, Lines{});  // a scene being freed runs no more game code
}

TEST_F(Lifecycle, ADestroyedInactiveObjectIsNotDisabledTwice) {
    CallProbe& a = enablingProbe("A");
    scene->start(a.object());
    a.object().setActive(false);
    log.clear();
    a.object().destroy();
    frames();
    EXPECT_EQ(log, (Lines{"frame 1"}));
}

// Where a call by name lands: the tree is Root (offers "Ping") > Middle (no probe) > Leaf
// (offers "Ping"), beside Other (offers "Ping").
TEST_F(Lifecycle, CallsByNameWaitForTheirStepAndReachWhatTheirRuleSays) {
    CallProbe& root = started("Root");
    SceneObject& middle = scene->create("Middle", &root.object());
    CallProbe& leaf = probe("Leaf", &middle);
    scene->start(leaf.object());
    started("Other");
    frames();
    struct Case {
        const char* what;
        ObjectRef target;
        CallReach reach;
        Lines heard;
    };
    const Case cases[] = {
        {"its own object", leaf.object().ref(), CallReach::Object, {"Leaf:Ping"}},
        {"nothing on the object itself", middle.ref(), CallReach::Object, {}},
        {"the nearest parent that offers it", middle.ref(), CallReach::Nearest, {"Root:Ping"}},
        {"the object before its parents", leaf.object().ref(), CallReach::Nearest, {"Leaf:Ping"}},
        {"every active object",
         {},
         CallReach::Everywhere,
         {"Root:Ping", "Leaf:Ping", "Other:Ping"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        scene->callByName(c.target, "Ping", c.reach, "test");
        EXPECT_EQ(log, Lines{});  // queued, not run
        scene->runQueuedCalls();
        EXPECT_EQ(log, c.heard);
    }
}

TEST_F(Lifecycle, ACallByNameThatFindsNoOperationIsReportedOnceWithTheNameAndTheObject) {
    CallProbe& a = started("A");
    for (int i = 0; i < 3; ++i) {
        scene->callByName(a.object().ref(), "Nope", CallReach::Object, "test");
        frames();
    }
    ASSERT_EQ(rt.reports().messages().size(), 1u);
    const std::string& line = rt.reports().messages()[0];
    EXPECT_NE(line.find("\"Nope\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"A\""), std::string::npos) << line;

    const ObjectRef gone = a.object().ref();
    a.object().destroy();
    frames();
    scene->callByName(gone, "Ping", CallReach::Object, "test");
    frames();
    EXPECT_EQ(rt.reports().messages().size(), 2u);  // a call to a destroyed object is reported
}

TEST_F(Lifecycle, PausedNothingTicksAndTheClockStandsButAButtonStillWorks) {
    CallProbe& a = started("A");
    // An on-screen button on A that calls "Pong" on it.
    OnScreenButton& button = a.object().add<OnScreenButton>();
    button.operation = "Pong";
    a.object().setActive(false);
    a.object().setActive(true);
    a.schedule("Ping", 0.05f);
    int resumed = 0;
    scene->routines().start(a, [&] { return ++resumed < 100; });
    auto clip = std::make_shared<AnimationClip>();
    clip->events.push_back({0.01f, "Pang"});
    SceneObject& dancer = scene->create("Dancer", &a.object());
    dancer.add<AnimationController>().states.push_back({"Loop", "", clip, 1, {}});
    scene->start(dancer);
    frames();
    const int ticks = a.ticks;
    const int routineSteps = resumed;

    rt.pause(PauseReason::Menu);
    const double before = rt.clock().timePrecise();
    log.clear();
    frames(10);
    EXPECT_EQ(rt.clock().timePrecise(), before);
    EXPECT_EQ(a.ticks, ticks);
    EXPECT_EQ(resumed, routineSteps);
    EXPECT_EQ(a.pings, 0);  // the scheduled call is not due on a standing clock
    for (const std::string& line : log) EXPECT_EQ(line.rfind("frame ", 0), 0u) << line;

    // A tap on the button, down and up inside it, while paused.
    const Vec2 at = button.pixelRect(rt.screen()).center();
    rt.input().push({InputEvent::Kind::PointerDown, Key::Unknown, 0, 0, at});
    rt.input().push({InputEvent::Kind::PointerUp, Key::Unknown, 0, 0, at});
    log.clear();
    frames();
    EXPECT_EQ(log, (Lines{"frame 12", "A:Pong"}));

    // A second reason keeps the game paused until both are gone.
    rt.pause(PauseReason::Away);
    rt.resume(PauseReason::Menu);
    EXPECT_TRUE(rt.paused());
    rt.resume(PauseReason::Away);
    EXPECT_FALSE(rt.paused());
    frames(3);
    EXPECT_EQ(a.ticks, ticks + 3);
    EXPECT_GT(rt.clock().timePrecise(), before);
    EXPECT_EQ(a.pings, 1);
}

}  // namespace
}  // namespace vr::testing_support
