// SDL events into the runtime's input: a virtual game pad through SDL's game-controller API, and
// hand-made keyboard, mouse and touch events.
#include "platform/input/SdlInput.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/app/Runtime.h"
#include "platform/input/Input.h"

namespace vr::testing_support {
namespace {

// Drives the SDL event handler of a Runtime and reads the outcome from its Input. Pad tests attach
// virtual joysticks, change their state and call frame(), which drains SDL's queue into the
// handler and then updates the input. Keyboard and touch tests build events by hand and pass them
// straight to the handler with send(), so they call update themselves before checking. Joysticks
// belong to SDL's global state, so the fixture records each one it opens and detaches what is left
// at the end.
class SdlInputTest : public ::testing::Test {
protected:
    SdlInputTest() { rt.reports().setQuiet(true); }
    ~SdlInputTest() override {
        for (SDL_Joystick* j : opened) {
            // Read before the close, after which the pointer must not be used; detach still needs
            // the id.
            const SDL_JoystickID id = SDL_JoystickInstanceID(j);
            SDL_JoystickClose(j);
            detach(id);
        }
        // Drains the events of the removal, so they do not wait in SDL's queue for the next test.
        frame();
    }

    // One frame's events through the handler, then the input update.
    void frame() {
        SDL_Event e;
        // Brings the state set on virtual joysticks into the queue as events.
        SDL_PumpEvents();
        while (SDL_PollEvent(&e)) sdl.handle(e, SdlInputTarget{rt.input(), rt.screen(), rt.reports()});
        rt.input().update(0.02f);
    }
    // A virtual pad that SDL maps as a game controller; returns the joystick to drive it.
    SDL_Joystick* attachPad() {
        const int device =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(device, 0) << SDL_GetError();
        // Takes the device index returned by the attach call, not an instance id.
        SDL_Joystick* j = SDL_JoystickOpen(device);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        // Lets the destructor close and detach the pad even when a test ends early.
        opened.push_back(j);
        // Runs the handler over the event of the new device, so padCount() already includes the
        // pad on return.
        frame();
        return j;
    }
    void pullOut(SDL_Joystick* j) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(j);
        // Forgotten here, or the destructor would close it a second time.
        std::erase(opened, j);
        SDL_JoystickClose(j);
        detach(id);
    }
    static void detach(SDL_JoystickID id) {
        // Device indices shift when a device goes, so the current index is looked up from the
        // instance id, which stays with the device.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    // Goes past SDL's queue and does not update the input, so several events can fall into one
    // frame.
    void send(SDL_Event e) { sdl.handle(e, SdlInputTarget{rt.input(), rt.screen(), rt.reports()}); }

    Runtime rt;
    SdlInputState sdl;
    std::vector<SDL_Joystick*> opened;
};

TEST_F(SdlInputTest, PadButtonsKeepTheirIndicesWhateverThePad) {
    SDL_Joystick* pad = attachPad();
    ASSERT_EQ(sdl.padCount(), 1);
    struct Case {
        SDL_GameControllerButton button;
        int index;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, 0},     // south face: the game's jump
        {SDL_CONTROLLER_BUTTON_BACK, 9},  // back / select: the game's quit
        {SDL_CONTROLLER_BUTTON_B, kPadEast},
        {SDL_CONTROLLER_BUTTON_START, kPadStart},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        SDL_JoystickSetVirtualButton(pad, c.button, 1);
        frame();
        // In the frame of the press both pressed and held are true; in the frame of the release,
        // released is true and held already false.
        EXPECT_TRUE(rt.input().padButtonPressed(c.index));
        EXPECT_TRUE(rt.input().padButtonHeld(c.index));
        SDL_JoystickSetVirtualButton(pad, c.button, 0);
        frame();
        EXPECT_TRUE(rt.input().padButtonReleased(c.index));
        EXPECT_FALSE(rt.input().padButtonHeld(c.index));
    }
}

TEST_F(SdlInputTest, LeftStickUpIsForwardOnTheVerticalAxis) {
    rt.input().loadDefinitions(std::string(VR_CONTENT_DIR) + "/input.json");
    SDL_Joystick* pad = attachPad();
    // SDL's Y axis grows downwards, so the lowest value is the stick fully up, and the sign has to
    // turn on the way to "Vertical". The range is lopsided, -32768 to 32767, yet both ends must
    // come out as full deflection.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    frame();
    EXPECT_FLOAT_EQ(rt.input().axis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(rt.input().axis("Horizontal"), 1.0f);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    frame();
    EXPECT_FLOAT_EQ(rt.input().axis("Vertical"), 0.0f);
}

TEST_F(SdlInputTest, APadPulledOutLetsGoOfWhatOnlyItHeld) {
    SDL_Joystick* first = attachPad();
    SDL_Joystick* second = attachPad();
    ASSERT_EQ(sdl.padCount(), 2);
    // Both pads hold A and only the second holds Back, so pulling out the second must release Back
    // and leave A held.
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_BACK, 1);
    SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    frame();
    ASSERT_TRUE(rt.input().padButtonHeld(kPadBack));
    // Only closes and detaches; the frame() that follows delivers the removal to the handler.
    pullOut(second);
    frame();
    EXPECT_EQ(sdl.padCount(), 1);
    EXPECT_TRUE(rt.input().padButtonReleased(kPadBack));
    EXPECT_TRUE(rt.input().padButtonHeld(kPadSouth));  // the first pad still holds it
    EXPECT_FALSE(rt.input().padButtonReleased(kPadSouth));
    // The second pad was fully left when it went and sent no return to centre, so its removal has
    // to reset the axis.
    EXPECT_EQ(rt.input().padAxisValue(kPadLeftX), 0.0f);
}

TEST_F(SdlInputTest, KeyRepeatsAddNothing) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_SPACE;
    send(e);
    e.type = SDL_KEYUP;
    send(e);
    e.type = SDL_KEYDOWN;
    e.key.repeat = 1;  // a repeat arriving late must not press the key again
    // True means the event was taken as handled, even though it changes nothing. Press, release
    // and this late repeat all fall before one update, which must still end with the key up.
    EXPECT_TRUE(sdl.handle(e, SdlInputTarget{rt.input(), rt.screen(), rt.reports()}));
    rt.input().update(0.02f);
    EXPECT_TRUE(rt.input().keyReleased(Key::Space));
    EXPECT_FALSE(rt.input().keyHeld(Key::Space));
    // The back key of a remote is Back, not Escape: it pauses a run and never quits it.
    e.key.repeat = 0;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    send(e);
    rt.input().update(0.02f);
    EXPECT_TRUE(rt.input().keyPressed(Key::Back));
    EXPECT_FALSE(rt.input().keyHeld(Key::Escape));
}

TEST_F(SdlInputTest, FingersBecomeSmallPointerIdsInDrawablePixels) {
    // Finger positions are fractions of the screen: 0.5 and 0.5 become 500 and 250 here. Unequal
    // sides show up a swap of width and height.
    rt.screen().width = 1000;
    rt.screen().height = 500;
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        send(e);
    };
    // Fingers get the lowest free id, from 1: 7001 takes 1, 9002 takes 2, and once 7001 lifts,
    // 5003 gets 1 again.
    finger(SDL_FINGERDOWN, 7001, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 9002, 0.1f, 0.2f);
    finger(SDL_FINGERUP, 7001, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 5003, 0.9f, 0.9f);  // takes the freed id
    SDL_Event synthetic{};
    synthetic.type = SDL_MOUSEBUTTONDOWN;
    synthetic.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse copy of a touch
    synthetic.button.button = SDL_BUTTON_LEFT;
    // False means not handled. Taken as a real click, the copy would count the touch twice and add
    // a fifth event below.
    EXPECT_FALSE(sdl.handle(synthetic, SdlInputTarget{rt.input(), rt.screen(), rt.reports()}));
    rt.input().update(0.02f);
    const auto& events = rt.input().pointerEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].index, 1);
    EXPECT_EQ(events[0].position, Vec2(500, 250));
    EXPECT_EQ(events[1].index, 2);
    EXPECT_EQ(events[1].position, Vec2(100, 100));
    EXPECT_EQ(events[2].kind, InputEvent::Kind::PointerUp);
    EXPECT_EQ(events[2].index, 1);
    EXPECT_EQ(events[3].index, 1);
    EXPECT_EQ(events[3].position, Vec2(900, 450));
}

}  // namespace
}  // namespace vr::testing_support
