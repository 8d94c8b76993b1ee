// The on-screen joystick and buttons: snapping, following a press, calling operations by name.
#include "platform/ui/OnScreenControls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/content/ContentLibrary.h"
#include "platform/input/Input.h"
#include "tests/content/TempContent.h"
#include "tests/scene/CallProbe.h"

namespace vr::testing_support {
namespace {

using Axis = OnScreenJoystick::Axis;

// The stick at `degrees` from straight up (clockwise, so 90 is right), pushed most of the way.
OnScreenJoystick stickAt(float degrees) {
    OnScreenJoystick j;
    // Degrees to radians. Since the angle counts from straight up, sine gives the horizontal part
    // and cosine the vertical: 90 degrees is (0.8, 0) up to rounding.
    const float r = degrees / 57.29577951308232f;
    j.horizontal = 0.8f * std::sin(r);
    j.vertical = 0.8f * std::cos(r);
    return j;
}

TEST(OnScreenJoystickSnap, SignOfTheValueOrZeroAlongTheOtherAxis) {
    struct Case {
        float degrees;
        Axis axis;
        float expected;
    };
    // The angles lie half a degree either side of each limit, so rounding in sine and cosine can't
    // tip a case over. At 180 degrees the sine isn't exactly 0, so the expected 0 has to come from
    // the angle and not from the value.
    const Case cases[] = {
        // Horizontal: 0 within 22.5 degrees of straight up or down.
        {0, Axis::Horizontal, 0},
        {22, Axis::Horizontal, 0},
        {-22, Axis::Horizontal, 0},
        {23, Axis::Horizontal, 1},
        {-23, Axis::Horizontal, -1},
        {90, Axis::Horizontal, 1},
        {157, Axis::Horizontal, 1},
        {158, Axis::Horizontal, 0},
        {-158, Axis::Horizontal, 0},
        {180, Axis::Horizontal, 0},
        // Vertical: 0 between 67.5 and 112.5 degrees from straight up.
        {0, Axis::Vertical, 1},
        {67, Axis::Vertical, 1},
        {-67, Axis::Vertical, 1},
        {68, Axis::Vertical, 0},
        {90, Axis::Vertical, 0},
        {-112, Axis::Vertical, 0},
        {113, Axis::Vertical, -1},
        {-113, Axis::Vertical, -1},
        {180, Axis::Vertical, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.degrees << (c.axis == Axis::Horizontal ? " h" : " v"));
        const OnScreenJoystick j = stickAt(c.degrees);
        const float value = c.axis == Axis::Horizontal ? j.horizontal : j.vertical;
        EXPECT_EQ(j.snap(value, c.axis), c.expected);
    }
    // 0 stays 0, whichever way the stick points.
    EXPECT_EQ(stickAt(90).snap(0, Axis::Vertical), 0.0f);
    EXPECT_EQ(stickAt(0).snap(0, Axis::Horizontal), 0.0f);
    // At 45 degrees the horizontal axis is outside its zero range, so this 0 can come just from
    // the value passed in, not from the stick's own direction.
    EXPECT_EQ(stickAt(45).snap(0, Axis::Horizontal), 0.0f);
}

// A 960x540 screen, so reference pixels are drawable pixels.
class OnScreenControlsTest : public SceneTest {
protected:
    OnScreenControlsTest() {
        rt.screen().width = 960;
        rt.screen().height = 540;
    }
    // The joystick's area is 100..200 both ways; its centre is (150, 150).
    OnScreenJoystick& joystick() {
        SceneObject& o = scene->create("Stick");
        auto& j = o.add<OnScreenJoystick>();
        // Anchor first, then offset. The radius of 50 makes the area 100 wide, starting at the
        // offset. The fields are set before the object is started.
        j.place = {{0, 0}, {100, 100}};
        j.radius = 50;
        scene->start(o);
        return j;
    }
    // A probe "Player" carrying a button child that covers 800..900 x 400..500.
    OnScreenButton& button(const char* operation = "Ping") {
        // The button has no target of its own, so its operation goes to the parent, whose probe
        // logs it as "Player:Ping".
        CallProbe& player = probe("Player");
        SceneObject& o = scene->create("Action", &player.object());
        auto& b = o.add<OnScreenButton>();
        b.place = {{0, 0}, {800, 400}};
        b.size = {100, 100};
        b.operation = operation;
        // Starting the player takes in the button below it, so the child has to be attached and
        // set up first.
        scene->start(player.object());
        return b;
    }
    // Queues an event; the controls see it when `frames()` runs, so several pushes in a row fall
    // into the same frame. `id` tells one pointer from another.
    void push(InputEvent::Kind kind, Vec2 at, int id = 1) {
        InputEvent e;
        e.kind = kind;
        e.index = id;
        e.position = at;
        rt.input().push(e);
    }
    // Counts exact entries in the probes' log, written as label, colon and operation.
    int calls(const std::string& entry) const {
        return int(std::count(log.begin(), log.end(), entry));
    }
};

TEST_F(OnScreenControlsTest, JoystickFollowsAPressInsideAndRestsOnRelease) {
    OnScreenJoystick& j = joystick();
    // 25 right of the centre with a radius of 50 gives 0.5.
    push(InputEvent::Kind::PointerDown, {175, 150});
    frames();
    EXPECT_FLOAT_EQ(j.horizontal, 0.5f);
    EXPECT_FLOAT_EQ(j.vertical, 0.0f);
    EXPECT_TRUE(j.held());
    // y grows downwards on screen, so 20 is 130 above the centre. The direction is kept and the
    // length cut to 1, which puts the handle 50 above the centre at (150, 100).
    push(InputEvent::Kind::PointerMove, {150, 20});  // far above: clamped to full up
    frames();
    EXPECT_FLOAT_EQ(j.horizontal, 0.0f);
    EXPECT_FLOAT_EQ(j.vertical, 1.0f);
    EXPECT_EQ(j.handlePosition(rt.screen()), Vec2(150, 100));
    // 3 right and 1 down is about 0.06 of the radius. The stick reads exactly 0 there, yet the
    // press isn't over.
    push(InputEvent::Kind::PointerMove, {153, 151});  // inside the dead zone
    frames();
    EXPECT_EQ(j.horizontal, 0.0f);
    EXPECT_EQ(j.vertical, 0.0f);
    // The move alone would push the stick almost fully to the lower left; the release in the same
    // frame wins, so no frame sees that value.
    push(InputEvent::Kind::PointerMove, {115, 185});
    push(InputEvent::Kind::PointerUp, {115, 185});
    frames();
    EXPECT_EQ(j.horizontal, 0.0f);
    EXPECT_EQ(j.vertical, 0.0f);
    EXPECT_FALSE(j.held());
    // A press outside its area leaves it alone, also when the pointer then moves inside.
    push(InputEvent::Kind::PointerDown, {20, 20});
    // This is the point that gave 0.5 above. A press is taken where it goes down, so moving in
    // later doesn't start one.
    push(InputEvent::Kind::PointerMove, {175, 150});
    frames();
    EXPECT_EQ(j.horizontal, 0.0f);
    EXPECT_FALSE(j.held());
}

TEST_F(OnScreenControlsTest, ButtonCallsItsOperationWhenPressedAndReleasedInside) {
    // One pointer event, and whether the frame ends after it. Events without `endFrame` pile up
    // and are handled together with the next one.
    struct Step {
        InputEvent::Kind kind;
        Vec2 at;
        bool endFrame;
    };
    using K = InputEvent::Kind;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int expected;
    };
    const Case cases[] = {
        {"tap within one frame",
         {{K::PointerDown, {850, 450}, false}, {K::PointerUp, {850, 450}, true}},
         1},
        {"tap over two frames",
         {{K::PointerDown, {850, 450}, true}, {K::PointerUp, {860, 460}, true}},
         1},
        {"let go outside",
         {{K::PointerDown, {850, 450}, true}, {K::PointerUp, {700, 450}, true}},
         0},
        {"pressed outside",
         {{K::PointerDown, {700, 450}, true}, {K::PointerUp, {850, 450}, true}},
         0},
        {"out and back in",
         {{K::PointerDown, {850, 450}, true},
          {K::PointerMove, {700, 450}, true},
          {K::PointerMove, {850, 450}, true},
          {K::PointerUp, {850, 450}, true}},
         1},
        {"two taps in one frame",
         {{K::PointerDown, {850, 450}, false},
          {K::PointerUp, {850, 450}, false},
          {K::PointerDown, {850, 450}, false},
          {K::PointerUp, {850, 450}, true}},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene per case, since `button()` adds another Player each time and the old button
        // would answer the same presses. The fixture's `scene` pointer has to follow, because
        // `button()` creates its objects through it.
        scene = &rt.replaceScene(rt.makeScene("test"));
        // Cleared after the old scene is replaced, so anything its objects logged until then isn't
        // counted.
        log.clear();
        button();
        for (const Step& s : c.steps) {
            push(s.kind, s.at);
            if (s.endFrame) frames();
        }
        // Two taps in one frame have to give 2, so presses are counted one by one and not read
        // from the state at the end of the frame. Leaving the button and coming back still counts
        // as the same press.
        EXPECT_EQ(calls("Player:Ping"), c.expected);
    }
}

TEST_F(OnScreenControlsTest, ButtonCallsItsTargetInsteadOfItsParents) {
    OnScreenButton& b = button("Pong");
    CallProbe& other = started("Other");
    // Set after the button was started: the target is looked up when the button is used, not once
    // at the start.
    b.target = other.object().ref();
    push(InputEvent::Kind::PointerDown, {850, 450});
    push(InputEvent::Kind::PointerUp, {850, 450});
    frames();
    EXPECT_EQ(calls("Other:Pong"), 1);
    EXPECT_EQ(calls("Player:Pong"), 0);
    // A target that is gone is reported, not called.
    other.object().destroy();
    // Lets a frame pass so that the destroyed object is really gone; the button's reference to it
    // stays set but no longer leads to anything.
    frames();
    push(InputEvent::Kind::PointerDown, {850, 450});
    push(InputEvent::Kind::PointerUp, {850, 450});
    frames();
    // One tap makes one report. The button doesn't fall back silently to its parent, which would
    // leave this at 0.
    EXPECT_EQ(rt.reports().contentFailureCount(), 1);
}

TEST_F(OnScreenControlsTest, OneFingerSteersWhileAnotherTaps) {
    OnScreenJoystick& j = joystick();
    button();
    // 200 is the right edge of the area, and a press there still counts as inside. It is a full
    // radius from the centre, so the stick reads 1.
    push(InputEvent::Kind::PointerDown, {200, 150}, 1);
    frames();
    push(InputEvent::Kind::PointerDown, {850, 450}, 2);
    push(InputEvent::Kind::PointerUp, {850, 450}, 2);
    frames();
    // The release of pointer 2 leaves the stick alone, because the stick follows the pointer that
    // pressed it.
    EXPECT_FLOAT_EQ(j.horizontal, 1.0f);
    EXPECT_EQ(calls("Player:Ping"), 1);
}

TEST_F(OnScreenControlsTest, ShownAfterThePointerHiddenAfterKeys) {
    OnScreenButton& b = button();
    EXPECT_FALSE(b.visible(rt.input()));
    // Far from the button: using a pointer anywhere brings the controls up, and no hit is needed.
    push(InputEvent::Kind::PointerDown, {10, 10}, 0);
    push(InputEvent::Kind::PointerUp, {10, 10}, 0);
    frames();
    EXPECT_TRUE(b.visible(rt.input()));
    InputEvent key;
    key.kind = InputEvent::Kind::KeyDown;
    key.key = Key::Space;
    // A key press after the pointer makes keys the latest input, and that hides the button again.
    rt.input().push(key);
    frames();
    EXPECT_FALSE(b.visible(rt.input()));
    // Rectangles scale with the drawable's height.
    rt.screen().width = 1920;
    rt.screen().height = 1080;
    // Twice the reference height of 540, so offset and size double: 800 becomes 1600 and 100
    // becomes 200. The rectangle can be asked for while the button is hidden.
    EXPECT_EQ(b.pixelRect(rt.screen()).min, Vec2(1600, 800));
    EXPECT_EQ(b.pixelRect(rt.screen()).size, Vec2(200, 200));
}

TEST_F(OnScreenControlsTest, ThePlayersChoiceShowsThemAlwaysOrNeverAndNeverTakesNoPress) {
    OnScreenButton& b = button();
    rt.input().setPointerModeChoice(true);
    EXPECT_TRUE(b.visible(rt.input()));  // keys were used last, and still they show
    // From here on the choice overrules the pointer: the tap below lands inside the button's
    // rectangle and still neither shows it nor calls anything.
    rt.input().setPointerModeChoice(false);
    push(InputEvent::Kind::PointerDown, {850, 450});
    push(InputEvent::Kind::PointerUp, {850, 450});
    frames();
    EXPECT_FALSE(b.visible(rt.input()));
    EXPECT_EQ(calls("Player:Ping"), 0);
    // No choice means that the latest input decides again. The count of 1 below is this tap's
    // alone; the one made while the button was hidden was dropped, not kept for later.
    rt.input().setPointerModeChoice(std::nullopt);
    push(InputEvent::Kind::PointerDown, {850, 450});
    push(InputEvent::Kind::PointerUp, {850, 450});
    frames();
    EXPECT_TRUE(b.visible(rt.input()));
    EXPECT_EQ(calls("Player:Ping"), 1);
}

TEST_F(OnScreenControlsTest, ContentPlacesControlsAndResolvesTheTarget) {
    // The button sits under Controls, away from Player, so the tap below can reach the probe just
    // through the "target" name.
    TempContent c({{"project.json", R"({"launchScene": "Main"})"},
                   {"scenes/Main.json", R"({"name": "Main", "objects": [
      {"name": "Player", "behaviours": [{"type": "CallProbe", "fields": {"label": "Player"}}]},
      {"name": "Controls", "children": [
        {"name": "Stick", "components": [{"type": "OnScreenJoystick", "anchor": [0, 1],
          "offset": [30, -30], "radius": 90, "snapHorizontal": true, "deadZone": 0.2}]},
        {"name": "Action", "components": [{"type": "OnScreenButton", "anchor": [0, 0],
          "offset": [800, 400], "size": [100, 100], "label": "JUMP", "operation": "Ping",
          "target": "Player"}]}]}]})"}});
    rt.content().setRoot(c.root);
    ASSERT_TRUE(rt.loadSceneNow("Main")) << rt.reports().messages().back();
    // Loading replaced the fixture's scene, so objects are looked up in the runtime's current one.
    Scene& s = rt.scene();
    const auto& j = s.findByPath("Controls/Stick")->get<OnScreenJoystick>();
    EXPECT_EQ(j.place.anchor, Vec2(0, 1));
    EXPECT_EQ(j.radius, 90.0f);
    EXPECT_TRUE(j.snapHorizontal);
    // The content doesn't mention this field, so it keeps its default.
    EXPECT_FALSE(j.snapVertical);
    // Anchor (0, 1) is the lower left corner. The area is 180 high, twice the radius, and sits 30
    // above the bottom edge, so its top is at 330.
    EXPECT_EQ(j.pixelRect(rt.screen()).min, Vec2(30, 540 - 30 - 180));
    // The log is a pointer that content can't describe, so it is attached after loading and before
    // the tap.
    s.findByPath("Player")->get<CallProbe>().log = &log;
    push(InputEvent::Kind::PointerDown, {850, 450});
    push(InputEvent::Kind::PointerUp, {850, 450});
    frames();
    EXPECT_EQ(calls("Player:Ping"), 1);

    // A button without an operation makes the whole scene fail to load.
    c.write("scenes/Bad.json", R"({"name": "Bad", "objects": [{"name": "B", "components": [
      {"type": "OnScreenButton", "label": "JUMP"}]}]})");
    EXPECT_FALSE(rt.loadSceneNow("Bad"));
    // The message has to contain the path to the absent field, with objects and components counted
    // from 0.
    EXPECT_NE(rt.reports().messages().back().find("/objects/0/components/0/operation"),
              std::string::npos)
        << rt.reports().messages().back();
}

}  // namespace
}  // namespace vr::testing_support
