#pragma once
// This frame's controls: named axes and buttons (defined in content/input.json), keys, game-pad
// buttons by index, and the pointer. Backends and scripted input feed events; update() turns
// them into this frame's states once per frame, before any behaviour runs.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace vr {

enum class Key {
    Unknown, Space, Escape, Return, Left, Right, Up, Down, A, D, W, S, F11, LeftAlt, RightAlt,
    Count
};
Key keyFromName(const std::string& name);  // "space", "escape", "left", "a", ... (Unknown if none)
const char* keyName(Key k);

struct InputEvent {
    enum class Kind { KeyDown, KeyUp, PadDown, PadUp, PadAxis, PointerDown, PointerMove, PointerUp, Call };
    Kind kind = Kind::KeyDown;
    Key key = Key::Unknown;
    int index = 0;        // pad button index, pad axis index (0 left x, 1 left y, ...), pointer id
    float value = 0;      // pad axis value in -1..1
    Vec2 position{0};     // pointer position in window pixels (0,0 top left)
    std::string operation;  // Call: an operation by name, for on-screen controls
};

// One input axis as an input manager defines it.
struct AxisDefinition {
    std::string name;
    std::vector<Key> negativeKeys, positiveKeys;
    std::vector<int> padAxes;          // pad axis indices feeding this axis
    bool invertPadAxis = false;
    std::vector<int> negativePadButtons, positivePadButtons;  // e.g. the D-pad
    float sensitivity = 3.0f;  // units per second the keyboard value moves toward its target
    float gravity = 3.0f;      // units per second it falls back to 0 when released
    float deadZone = 0.19f;    // for pad axes
    bool snap = true;          // an opposite key jumps the value through 0 at once
};

struct ButtonDefinition {
    std::string name;
    std::vector<Key> keys;
    std::vector<int> padButtons;
};

class Input {
public:
    Input();
    void defineAxis(AxisDefinition a);
    void defineButton(ButtonDefinition b);
    // Loads axes and buttons from an input.json document; throws ContentError on bad content.
    void loadDefinitions(const std::string& file);

    void push(const InputEvent& e) { queued.push_back(e); }
    // Applies the queued events and advances smoothing by `dt` seconds.
    void update(float dt);

    float axis(const std::string& name) const;
    float axisRaw(const std::string& name) const;
    bool buttonHeld(const std::string& name) const;
    bool buttonPressed(const std::string& name) const;   // went down during this frame
    bool buttonReleased(const std::string& name) const;  // went up during this frame
    bool keyHeld(Key k) const;
    bool keyPressed(Key k) const;
    bool keyReleased(Key k) const;
    bool padButtonHeld(int i) const;
    bool padButtonPressed(int i) const;
    bool padButtonReleased(int i) const;

    // Pointer (mouse or touch): the first pointer's state this frame.
    bool pointerDown() const { return pointerIsDown; }
    Vec2 pointerPosition() const { return pointer; }
    bool pointerPressed() const { return pointerWentDown; }
    bool pointerReleased() const { return pointerWentUp; }
    // Operations asked for by name this frame (on-screen buttons, scripted "call" lines).
    const std::vector<std::string>& calls() const { return callsThisFrame; }
    // True after touch or the mouse was used last, false after keys or the pad.
    bool pointerMode() const { return usingPointer; }

    static constexpr int kPadButtons = 16;
    static constexpr int kPadAxes = 6;

private:
    struct AxisState {
        AxisDefinition def;
        float value = 0;
        float raw = 0;
    };
    std::vector<InputEvent> queued;
    std::map<std::string, AxisState> axes;
    std::map<std::string, ButtonDefinition> buttons;
    std::array<bool, size_t(Key::Count)> keys{}, keysDown{}, keysUp{};
    std::array<bool, kPadButtons> pad{}, padDown{}, padUp{};
    std::array<float, kPadAxes> padAxis{};
    bool pointerIsDown = false, pointerWentDown = false, pointerWentUp = false;
    Vec2 pointer{0};
    bool usingPointer = false;
    std::vector<std::string> callsThisFrame;
};

}  // namespace vr
