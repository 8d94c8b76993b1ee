// Axes, buttons, keys and pointers as the frame sees them after Input::update.
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/content/ContentError.h"
#include "tests/content/TempContent.h"

namespace vr::testing_support {
namespace {

// Every update in these tests advances by this step, so the per-second axis rates become fixed
// amounts per frame, and the expected values below are built on it.
constexpr float kInputDt = 0.1f;

// Like the three builders after it, this only fills in an event. The tests push it into an Input,
// and its effect is read after the next update.
InputEvent key(Key k, bool down) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    e.key = k;
    return e;
}
InputEvent padButton(int index, bool down) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::PadDown : InputEvent::Kind::PadUp;
    e.index = index;
    return e;
}
// The value is the raw deflection, before a dead zone or a sign change is applied.
InputEvent padAxis(int index, float value) {
    InputEvent e;
    e.kind = InputEvent::Kind::PadAxis;
    e.index = index;
    e.value = value;
    return e;
}
// The pointer's id travels in index, the field pad events use for their button or axis number.
InputEvent pointer(InputEvent::Kind kind, int id, Vec2 at) {
    InputEvent e;
    e.kind = kind;
    e.index = id;
    e.position = at;
    return e;
}

// At 0.1 s a frame, sensitivity 3 moves the value by 0.3 and gravity 2 lets it fall by 0.2. The
// two differ so that a test can tell which rate was applied.
AxisDefinition steering(bool snap) {
    AxisDefinition a;
    a.name = "Steer";
    a.negativeKeys = {Key::Left};
    a.positiveKeys = {Key::Right};
    a.padAxes = {kPadLeftX};
    a.sensitivity = 3;
    a.gravity = 2;
    a.deadZone = 0.2f;
    a.snap = snap;
    return a;
}

// Each frame holds the listed keys (others released); the axis value is checked after it.
struct SmoothingCase {
    const char* name;
    bool snap;
    // The outer list has one entry per frame; an empty entry lets go of both keys.
    std::vector<std::vector<Key>> held;
    // Needs at least as many entries as held, since the loop runs over held and indexes this list
    // with the same frame number.
    std::vector<float> expected;
};

TEST(InputAxis, KeysRampAtSensitivityFallAtGravityAndSnapThroughZero) {
    // From 0.6, the opposite key with snap first drops the value to 0 and then takes a 0.3 step,
    // giving -0.3; without snap the same step gives 0.6 - 0.3 = 0.3. Both keys together leave no
    // direction, so gravity acts: 0.3 - 0.2 = 0.1. The fourth step of the first ramp would reach
    // 1.2 and is held at 1.
    const SmoothingCase cases[] = {
        {"ramps to 1 and stays",
         true,
         {{Key::Right}, {Key::Right}, {Key::Right}, {Key::Right}},
         {0.3f, 0.6f, 0.9f, 1.0f}},
        {"falls back at gravity",
         true,
         {{Key::Right}, {Key::Right}, {}, {}, {}},
         {0.3f, 0.6f, 0.4f, 0.2f, 0.0f}},
        {"opposite key snaps through 0",
         true,
         {{Key::Right}, {Key::Right}, {Key::Left}},
         {0.3f, 0.6f, -0.3f}},
        {"without snap it turns at sensitivity",
         false,
         {{Key::Right}, {Key::Right}, {Key::Left}},
         {0.3f, 0.6f, 0.3f}},
        {"both keys cancel and fall", true, {{Key::Right}, {Key::Right, Key::Left}}, {0.3f, 0.1f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Input input;
        input.defineAxis(steering(c.snap));
        std::vector<Key> before;
        for (size_t f = 0; f < c.held.size(); ++f) {
            // Only changes are pushed, as real key events would come: a key held over several
            // frames sends one KeyDown, and the Input has to remember it between updates.
            for (Key k : {Key::Left, Key::Right}) {
                const bool now =
                    std::find(c.held[f].begin(), c.held[f].end(), k) != c.held[f].end();
                const bool was = std::find(before.begin(), before.end(), k) != before.end();
                if (now != was) input.push(key(k, now));
            }
            before = c.held[f];
            input.update(kInputDt);
            EXPECT_NEAR(input.axis("Steer"), c.expected[f], 1e-5f) << "frame " << f + 1;
        }
    }
}

TEST(InputAxis, StickPastItsDeadZoneCountsAtOnceAndLetsGoAtOnce) {
    Input input;
    input.defineAxis(steering(true));
    input.push(padAxis(kPadLeftX, 0.1f));
    input.update(kInputDt);
    EXPECT_EQ(input.axis("Steer"), 0.0f);  // inside the dead zone
    // The part beyond the dead zone is stretched to the full range: (0.6 - 0.2) / (1 - 0.2) = 0.5,
    // with the sign kept. It arrives in one frame, where a ramp would have reached only 0.3.
    input.push(padAxis(kPadLeftX, -0.6f));
    input.update(kInputDt);
    EXPECT_NEAR(input.axis("Steer"), -0.5f, 1e-5f);  // rescaled from the dead zone's edge
    EXPECT_NEAR(input.axisRaw("Steer"), -0.5f, 1e-5f);
    // Falling at gravity would leave -0.3 after this frame; a stick has to read 0 straight away.
    input.push(padAxis(kPadLeftX, 0));
    input.update(kInputDt);
    EXPECT_EQ(input.axis("Steer"), 0.0f);
    // Keys and stick together: the one further from 0 counts.
    input.push(key(Key::Right, true));
    // Past the dead zone this is -(0.36 - 0.2) / 0.8 = -0.2, weaker than the key's first smoothed
    // step of 0.3. The raw value skips the key's ramp, so there it is 1 against -0.2.
    input.push(padAxis(kPadLeftX, -0.36f));
    input.update(kInputDt);
    EXPECT_NEAR(input.axis("Steer"), 0.3f, 1e-5f);
    EXPECT_EQ(input.axisRaw("Steer"), 1.0f);
}

TEST(InputButtons, DownAndUpInOneFrameCountAsPressedAndReleasedAndAClaimedPressLetsGoUnseen) {
    // Bound to a key and a pad button, so the last two cases reach the same name through different
    // devices. The first two cases use inputs outside this binding and query them directly.
    ButtonDefinition jump{"Jump", {Key::Space}, {kPadSouth}};
    struct Case {
        const char* name;
        InputEvent down, up;
        // The three queries are held as functions so that keys, pad buttons and named buttons can
        // run through one identical sequence.
        std::function<bool(const Input&)> pressed, released, held;
    };
    const Case cases[] = {
        {"key", key(Key::Escape, true), key(Key::Escape, false),
         [](const Input& i) { return i.keyPressed(Key::Escape); },
         [](const Input& i) { return i.keyReleased(Key::Escape); },
         [](const Input& i) { return i.keyHeld(Key::Escape); }},
        {"pad button", padButton(kPadBack, true), padButton(kPadBack, false),
         [](const Input& i) { return i.padButtonPressed(kPadBack); },
         [](const Input& i) { return i.padButtonReleased(kPadBack); },
         [](const Input& i) { return i.padButtonHeld(kPadBack); }},
        {"named button by key", key(Key::Space, true), key(Key::Space, false),
         [](const Input& i) { return i.buttonPressed("Jump"); },
         [](const Input& i) { return i.buttonReleased("Jump"); },
         [](const Input& i) { return i.buttonHeld("Jump"); }},
        {"named button by pad", padButton(kPadSouth, true), padButton(kPadSouth, false),
         [](const Input& i) { return i.buttonPressed("Jump"); },
         [](const Input& i) { return i.buttonReleased("Jump"); },
         [](const Input& i) { return i.buttonHeld("Jump"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Input input;
        input.defineButton(jump);
        // Both events arrive before a single update. Comparing only the state at the end of the
        // frame would miss the tap, yet both edges must be reported while held stays false.
        input.push(c.down);
        input.push(c.up);
        input.update(kInputDt);
        EXPECT_TRUE(c.pressed(input));
        EXPECT_TRUE(c.released(input));
        EXPECT_FALSE(c.held(input));
        // No events are pushed here: the edges last for one update and must clear by themselves.
        input.update(kInputDt);
        EXPECT_FALSE(c.pressed(input) || c.released(input) || c.held(input));
        // Held across frames: pressed in the first, released only in the frame it goes up.
        input.push(c.down);
        input.update(kInputDt);
        // The second update brings no event, so the pressed edge ends while held carries on.
        input.update(kInputDt);
        EXPECT_TRUE(c.held(input));
        EXPECT_FALSE(c.pressed(input) || c.released(input));
        input.push(c.up);
        input.update(kInputDt);
        EXPECT_TRUE(c.released(input));
        // A claimed press lets go unseen; the next press is unclaimed again.
        input.push(c.down);
        input.update(kInputDt);
        // Claimed after the update that reported the press and before its release is pushed; the
        // claim then has to last into the next update to hide that release.
        input.claimPresses();
        input.push(c.up);
        input.update(kInputDt);
        EXPECT_FALSE(c.released(input));
        EXPECT_FALSE(c.held(input));
        // The same Input goes on, so this shows that the claim ended with the hidden release and
        // does not swallow the next press or its release.
        input.push(c.down);
        input.update(kInputDt);
        EXPECT_TRUE(c.pressed(input));
        input.push(c.up);
        input.update(kInputDt);
        EXPECT_TRUE(c.released(input));
    }
}

// Pointers are told apart by id. The first finger stays the one behind pointerPosition and
// pointerDown, whatever the second one does.
TEST(InputPointers, SecondFingerNeitherMovesNorLiftsTheFirst) {
    Input input;
    input.push(pointer(InputEvent::Kind::PointerDown, 1, {10, 10}));
    input.push(pointer(InputEvent::Kind::PointerDown, 2, {500, 300}));
    input.update(kInputDt);
    EXPECT_TRUE(input.pointerPressed());
    EXPECT_EQ(input.pointers().size(), 2u);
    // The second finger moves and lifts within one frame, so a mix-up of ids would show as a
    // changed position or a release.
    input.push(pointer(InputEvent::Kind::PointerMove, 2, {510, 310}));
    input.push(pointer(InputEvent::Kind::PointerUp, 2, {510, 310}));
    input.update(kInputDt);
    EXPECT_TRUE(input.pointerDown());
    EXPECT_FALSE(input.pointerReleased());
    EXPECT_EQ(input.pointerPosition(), Vec2(10, 10));
    ASSERT_EQ(input.pointers().size(), 1u);
    EXPECT_EQ(input.pointers()[0].id, 1);
    // Just this frame's move and up are listed; the two downs from the frame before are gone.
    EXPECT_EQ(input.pointerEvents().size(), 2u);
}

// The mode changes only on real use: a touch turns it on, a key turns it off, and a small stick
// deflection leaves it as it was.
TEST(InputPointers, PointerModeFollowsTheLastDeviceUsed) {
    Input input;
    EXPECT_FALSE(input.pointerMode());
    input.push(pointer(InputEvent::Kind::PointerDown, 0, {1, 1}));
    input.update(kInputDt);
    EXPECT_TRUE(input.pointerMode());
    input.push(padAxis(kPadLeftX, 0.2f));  // a resting stick's drift is not use
    input.update(kInputDt);
    EXPECT_TRUE(input.pointerMode());
    input.push(key(Key::Left, true));
    input.update(kInputDt);
    EXPECT_FALSE(input.pointerMode());
}

// The game's own bindings.
TEST(InputDefinitions, TheGameBindingsReachTheirAxesAndButtons) {
    struct Case {
        const char* name;
        std::vector<InputEvent> events;
        const char* axis;
        float expected;
    };
    // Keys and D-pad buttons read 0.3 after one 0.1 s frame because they ramp, while a stick at
    // its end reads in full at once. The pad reports up as -1, so the Vertical binding has to turn
    // the sign for up to read +1.
    const Case cases[] = {
        {"D steers right", {key(Key::D, true)}, "Horizontal", 0.3f},
        {"left arrow steers left", {key(Key::Left, true)}, "Horizontal", -0.3f},
        {"D-pad right steers right", {padButton(kPadRight, true)}, "Horizontal", 0.3f},
        {"left stick full left", {padAxis(kPadLeftX, -1)}, "Horizontal", -1.0f},
        {"W pushes forward", {key(Key::W, true)}, "Vertical", 0.3f},
        {"down arrow pulls back", {key(Key::Down, true)}, "Vertical", -0.3f},
        {"D-pad up pushes forward", {padButton(kPadUp, true)}, "Vertical", 0.3f},
        {"stick pushed up reads +1", {padAxis(kPadLeftY, -1)}, "Vertical", 1.0f},
        {"stick pulled down reads -1", {padAxis(kPadLeftY, 1)}, "Vertical", -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Input input;
        // These are the game's real definitions, so changing a sensitivity or binding in
        // input.json can change the values expected above. A new Input per case keeps earlier
        // presses out.
        input.loadDefinitions(std::string(VR_CONTENT_DIR) + "/input.json");
        for (const auto& e : c.events) input.push(e);
        input.update(kInputDt);
        EXPECT_NEAR(input.axis(c.axis), c.expected, 1e-5f);
    }
    const std::pair<InputEvent, InputEvent> jumps[] = {
        {key(Key::Space, true), key(Key::Space, false)},
        {padButton(kPadSouth, true), padButton(kPadSouth, false)},
    };
    for (const auto& [down, up] : jumps) {
        Input input;
        input.loadDefinitions(std::string(VR_CONTENT_DIR) + "/input.json");
        input.push(down);
        input.update(kInputDt);
        EXPECT_TRUE(input.buttonHeld("Jump"));
        input.push(up);
        input.update(kInputDt);
        EXPECT_TRUE(input.buttonReleased("Jump"));
    }
}

// A bad definition must be refused with a ContentError that leads the content's author to the
// exact entry, down to the index within a list.
TEST(InputDefinitions, BadFilesNameTheFileAndThePath) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each message is a fragment to be found in the full text. Misspelled names such as
    // "sensitivty" and "axis" must be refused too, not skipped. Pad axis 6 is the first number
    // past the range 0..5. A dead zone of 1 would leave no travel to rescale over, as 1 - 1 = 0.
    const Case cases[] = {
        {R"({"axes": {"X": {"positiveKeys": ["rihgt"]}}})",
         "/axes/X/positiveKeys/0: unknown key name"},
        {R"({"axes": {"X": {"padAxes": [6]}}})", "/axes/X/padAxes/0: no pad axis 6 (0..5)"},
        {R"({"buttons": {"B": {"padButtons": [16]}}})",
         "/buttons/B/padButtons/0: no pad button 16"},
        {R"({"axes": {"X": {"deadZone": 1}}})", "/axes/X/deadZone: must be from 0"},
        {R"({"axes": {"X": {"invertPadAxis": "yes"}}})", "/axes/X/invertPadAxis: wrong type"},
        {R"({"axes": {"X": {"sensitivty": 2}}})", "/axes/X/sensitivty"},
        {R"({"axis": {}})", "/axis"},
        {R"({"axes": [1]})", "/axes: wrong type"},
        {R"({"axes": )", "is not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        TempContent files({{"input.json", c.json}});
        Input input;
        try {
            input.loadDefinitions((files.root / "input.json").string());
            // Reached only when loading did not throw. It records a failure without ending the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("input.json"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace vr::testing_support
