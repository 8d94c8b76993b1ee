#include "platform/input/SdlInput.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reports.h"
#include "platform/core/Screen.h"

namespace vr {

namespace {

// Scancodes, not key symbols: W, A, S and D stay where the fingers rest on any keyboard layout.
struct KeyBinding {
    SDL_Scancode scancode;
    Key key;
};
constexpr KeyBinding kKeys[] = {
    {SDL_SCANCODE_SPACE, Key::Space},
    {SDL_SCANCODE_ESCAPE, Key::Escape},
    // The back key of phones and TV-box remotes does what Escape does on a keyboard.
    {SDL_SCANCODE_AC_BACK, Key::Escape},
    {SDL_SCANCODE_RETURN, Key::Return},
    {SDL_SCANCODE_KP_ENTER, Key::Return},
    {SDL_SCANCODE_LEFT, Key::Left},
    {SDL_SCANCODE_RIGHT, Key::Right},
    {SDL_SCANCODE_UP, Key::Up},
    {SDL_SCANCODE_DOWN, Key::Down},
    {SDL_SCANCODE_A, Key::A},
    {SDL_SCANCODE_D, Key::D},
    {SDL_SCANCODE_W, Key::W},
    {SDL_SCANCODE_S, Key::S},
    {SDL_SCANCODE_F11, Key::F11},
    {SDL_SCANCODE_LALT, Key::LeftAlt},
    {SDL_SCANCODE_RALT, Key::RightAlt},
    {SDL_SCANCODE_P, Key::P},
    {SDL_SCANCODE_AC_BACK, Key::Back},
    {SDL_SCANCODE_MENU, Key::Menu},
    {SDL_SCANCODE_APPLICATION, Key::Menu},
    {SDL_SCANCODE_AUDIOPLAY, Key::PlayPause},
};

// SDL's game-controller buttons by our index; the rest (paddles, touchpad) have none.
struct PadBinding {
    SDL_GameControllerButton button;
    int index;
};
constexpr PadBinding kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, kPadSouth},
    {SDL_CONTROLLER_BUTTON_B, kPadEast},
    {SDL_CONTROLLER_BUTTON_X, kPadWest},
    {SDL_CONTROLLER_BUTTON_Y, kPadNorth},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftStick},
    {SDL_CONTROLLER_BUTTON_START, kPadStart},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightStick},
    {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
    {SDL_CONTROLLER_BUTTON_GUIDE, kPadGuide},
    {SDL_CONTROLLER_BUTTON_MISC1, kPadMisc},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight},
};

Key keyFromScancode(SDL_Scancode s) {
    for (const KeyBinding& b : kKeys)
        if (b.scancode == s) return b.key;
    return Key::Unknown;
}

// -1 for buttons the game has no index for.
int padIndexFromButton(int button) {
    for (const PadBinding& b : kPadButtons)
        if (b.button == button) return b.index;
    return -1;
}

// SDL's axis order is ours (left x, left y, right x, right y, left trigger, right trigger).
int padIndexFromAxis(int axis) {
    return axis >= 0 && axis < Input::kPadAxes && axis < SDL_CONTROLLER_AXIS_MAX ? axis : -1;
}

// Window points to drawable pixels (they differ on high-density screens).
Vec2 drawablePosition(const SdlInputTarget& rt, Uint32 windowId, float x, float y) {
    const Screen& screen = rt.screen;
    int w = 0, h = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0) return {x, y};
    return {x * float(screen.width) / float(w), y * float(screen.height) / float(h)};
}

void pushPointer(const SdlInputTarget& rt, InputEvent::Kind kind, int id, Vec2 position) {
    InputEvent e;
    e.kind = kind;
    e.index = id;
    e.position = position;
    rt.input.push(e);
}

}  // namespace

SdlInputState::SdlInputState() {
    started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlInputState::~SdlInputState() {
    for (auto& [id, pad] : pads) SDL_GameControllerClose(pad.controller);
    pads.clear();
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlInputState::handle(const SDL_Event& e, const SdlInputTarget& rt) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Held keys repeat (X servers, Xvfb too); a held key is already down.
            if (e.key.repeat) return true;
            const Key key = keyFromScancode(e.key.keysym.scancode);
            // A key the game has no use for still counts as a press ("any key"), not as a key.
            if (key == Key::Unknown && e.type == SDL_KEYUP) return false;
            InputEvent ie;
            ie.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            ie.key = key;
            rt.input.push(ie);
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED:
            addPad(e.cdevice.which, rt);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            removePad(e.cdevice.which, rt);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int index = padIndexFromButton(e.cbutton.button);
            if (index < 0) return false;
            padButton(e.cbutton.which, index, e.type == SDL_CONTROLLERBUTTONDOWN, rt);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const int index = padIndexFromAxis(e.caxis.axis);
            if (index < 0) return false;
            padAxis(e.caxis.which, index, std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f),
                    rt);
            return true;
        }
        // Touches also arrive as mouse events and the other way round; take each from its own
        // source only.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            pushPointer(
                rt,
                e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown
                                              : InputEvent::Kind::PointerUp,
                0, drawablePosition(rt, e.button.windowID, float(e.button.x), float(e.button.y)));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            pushPointer(
                rt, InputEvent::Kind::PointerMove, 0,
                drawablePosition(rt, e.motion.windowID, float(e.motion.x), float(e.motion.y)));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            const Screen& screen = rt.screen;
            const Vec2 position(e.tfinger.x * float(screen.width),
                                e.tfinger.y * float(screen.height));
            auto it = fingers.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (it == fingers.end()) {
                    // The lowest free pointer id, so ids stay small however long the game runs.
                    int id = 1;
                    while (std::any_of(fingers.begin(), fingers.end(),
                                       [&](const auto& f) { return f.second == id; }))
                        ++id;
                    it = fingers.emplace(e.tfinger.fingerId, id).first;
                }
                pushPointer(rt, InputEvent::Kind::PointerDown, it->second, position);
            } else {
                if (it == fingers.end()) return false;  // down was before this window saw it
                const int id = it->second;
                if (e.type == SDL_FINGERUP) fingers.erase(it);
                pushPointer(rt,
                            e.type == SDL_FINGERUP ? InputEvent::Kind::PointerUp
                                                   : InputEvent::Kind::PointerMove,
                            id, position);
            }
            return true;
        }
        default:
            return false;
    }
}

void SdlInputState::addPad(int deviceIndex, const SdlInputTarget& rt) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || pads.count(id)) return;  // announced twice (at start-up and by hot-plug)
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        rt.reports.notice(std::string("a game pad could not be opened: ") + SDL_GetError());
        return;
    }
    pads[id].controller = c;
}

void SdlInputState::removePad(SDL_JoystickID id, const SdlInputTarget&) {
    auto it = pads.find(id);
    if (it == pads.end()) return;
    // SDL has already sent the releases of whatever the pad held and its sticks' return to 0.
    SDL_GameControllerClose(it->second.controller);
    pads.erase(it);
}

uint32_t SdlInputState::heldOnAnyPad() const {
    uint32_t held = 0;
    for (const auto& [id, pad] : pads) held |= pad.buttons;
    return held;
}

float SdlInputState::axisOnAnyPad(int index) const {
    float v = 0;
    for (const auto& [id, pad] : pads)
        if (std::abs(pad.axes[size_t(index)]) > std::abs(v)) v = pad.axes[size_t(index)];
    return v;
}

void SdlInputState::padButton(SDL_JoystickID id, int index, bool down, const SdlInputTarget& rt) {
    auto it = pads.find(id);
    if (it == pads.end()) return;
    const uint32_t bit = 1u << index;
    const bool before = heldOnAnyPad() & bit;
    it->second.buttons = down ? it->second.buttons | bit : it->second.buttons & ~bit;
    const bool after = heldOnAnyPad() & bit;
    if (before == after) return;  // another pad still holds it, or it was held already
    InputEvent e;
    e.kind = after ? InputEvent::Kind::PadDown : InputEvent::Kind::PadUp;
    e.index = index;
    rt.input.push(e);
}

void SdlInputState::padAxis(SDL_JoystickID id, int index, float value, const SdlInputTarget& rt) {
    auto it = pads.find(id);
    if (it == pads.end()) return;
    it->second.axes[size_t(index)] = value;
    // Several pads act as one: the stick pushed furthest counts.
    const float v = axisOnAnyPad(index);
    if (v == reportedAxes[size_t(index)]) return;
    reportedAxes[size_t(index)] = v;
    InputEvent e;
    e.kind = InputEvent::Kind::PadAxis;
    e.index = index;
    e.value = v;
    rt.input.push(e);
}

}  // namespace vr
