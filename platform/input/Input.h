#pragma once
// This frame's controls: named axes and buttons (defined in content/input.json), keys, game-pad
// buttons by index, and the pointers (mouse and touch). Backends and scripted input feed events;
// update() turns them into this frame's states once per frame, before any behaviour runs.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace vr {

enum class Key {
    Unknown,
    Space,
    Escape,
    Return,
    Left,
    Right,
    Up,
    Down,
    A,
    D,
    W,
    S,
    F11,
    LeftAlt,
    RightAlt,
    P,
    // A remote's or a phone's keys: Back (the system's back), Menu, and the media play/pause.
    Back,
    Menu,
    PlayPause,
    Count
};
Key keyFromName(const std::string& name);  // "space", "escape", "left", "a", ... (Unknown if none)
const char* keyName(Key k);

// Game-pad buttons by index, the same for every pad model: the face buttons by their place, not
// their printed letter, so "south" is the bottom one on any pad.
inline constexpr int kPadSouth = 0;
inline constexpr int kPadEast = 1;
inline constexpr int kPadWest = 2;
inline constexpr int kPadNorth = 3;
inline constexpr int kPadLeftShoulder = 4;
inline constexpr int kPadRightShoulder = 5;
inline constexpr int kPadLeftStick = 6;  // pressing the stick in
inline constexpr int kPadStart = 7;
inline constexpr int kPadRightStick = 8;
inline constexpr int kPadBack = 9;  // back / select / view
inline constexpr int kPadGuide = 10;
inline constexpr int kPadMisc = 11;  // share / capture / microphone
inline constexpr int kPadUp = 12;    // the D-pad
inline constexpr int kPadDown = 13;
inline constexpr int kPadLeft = 14;
inline constexpr int kPadRight = 15;
// Game-pad axes by index; sticks report y down as positive, as pads do.
inline constexpr int kPadLeftX = 0;
inline constexpr int kPadLeftY = 1;
inline constexpr int kPadRightX = 2;
inline constexpr int kPadRightY = 3;
inline constexpr int kPadLeftTrigger = 4;   // 0..1
inline constexpr int kPadRightTrigger = 5;  // 0..1

struct InputEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        PadDown,
        PadUp,
        PadAxis,
        PointerDown,
        PointerMove,
        PointerUp,
        Call
    };
    Kind kind = Kind::KeyDown;
    Key key = Key::Unknown;
    int index = 0;     // pad button index, pad axis index (0 left x, 1 left y, ...), pointer id
    float value = 0;   // pad axis value in -1..1
    Vec2 position{0};  // pointer position in drawable pixels (0,0 top left)
    std::string operation;  // Call: an operation by name, for on-screen controls
};

// One input axis as an input manager defines it.
struct AxisDefinition {
    std::string name;
    std::vector<Key> negativeKeys, positiveKeys;
    std::vector<int> padAxes;  // pad axis indices feeding this axis
    bool invertPadAxis = false;
    std::vector<int> negativePadButtons, positivePadButtons;  // e.g. the D-pad
    float sensitivity = 3.0f;  // units per second the keyboard value moves toward its target
    float gravity = 3.0f;      // units per second it falls back to 0 when released
    float deadZone = 0.19f;    // for pad axes, 0..1; the value is rescaled to start at 0 past it
    bool snap = true;          // an opposite key jumps the value through 0 at once
};

struct ButtonDefinition {
    std::string name;
    std::vector<Key> keys;
    std::vector<int> padButtons;
};

// One pointer that is down: the mouse is id 0, touches count from 1.
struct PointerState {
    int id = 0;
    Vec2 position{0};
    bool down = false;
    bool operator==(const PointerState&) const = default;
};

// What one frame's input inherits from the frames before it: keys, pad buttons and pointers
// still held (and which of their presses were claimed), the sticks, the keys' smoothed axis
// values and the device used last. A run started after other scenes starts from this; a replay
// keeps it so that its first frame reads what the recorded one read.
struct InputCarry {
    uint32_t keys = 0, keysClaimed = 0;  // bit k: Key(k)
    uint32_t pad = 0, padClaimed = 0;    // bit i: pad button i
    std::array<float, 6> padAxes{};
    std::vector<std::pair<std::string, float>> axisKeyValues;  // by axis name
    bool pointerDown = false;
    Vec2 pointer{0};
    int primaryPointer = -1;
    std::vector<PointerState> pointers;
    int device = 0;  // Input::Device
    bool operator==(const InputCarry&) const = default;
};

class Input {
public:
    Input();
    void defineAxis(AxisDefinition a);
    void defineButton(ButtonDefinition b);
    // Loads axes and buttons from an input.json document; throws ContentError on bad content.
    void loadDefinitions(const std::string& file);

    void push(const InputEvent& e) { queued.push_back(e); }
    // The events pushed since the last update, in order: what this frame will apply.
    const std::vector<InputEvent>& queuedEvents() const { return queued; }
    // Takes them away unapplied (a play-back answers only the recorded ones).
    std::vector<InputEvent> takeQueued() { return std::exchange(queued, {}); }
    // The state carried from frame to frame, and putting one back (the axes not named in it
    // keep theirs; queued events are left alone).
    InputCarry carry() const;
    void restore(const InputCarry& c);
    // Applies the queued events and advances smoothing by `dt` seconds.
    void update(float dt);

    // Smoothed: keys ramp at the axis's sensitivity and fall back at its gravity; a stick past
    // its dead zone counts as it is, whichever of the two is further from 0.
    float axis(const std::string& name) const;
    // Without smoothing: keys give -1, 0 or 1, a stick its value past the dead zone.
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
    float padAxisValue(int i) const;

    // A press that a menu or an advert card answered belongs to it, release included: after
    // claimPresses() the keys and pad buttons that went down this frame report no release when
    // they come up (keyReleased, padButtonReleased and buttonReleased say false), so letting go
    // of Escape that closed a card never reaches the run's quit step. A new press is unclaimed.
    void claimPresses();

    // The first pointer (the one that went down while no other was): its state this frame.
    // A second finger neither moves nor lifts it.
    bool pointerDown() const { return pointerIsDown; }
    Vec2 pointerPosition() const { return pointer; }
    bool pointerPressed() const { return pointerWentDown; }
    bool pointerReleased() const { return pointerWentUp; }
    // Every pointer that is down now, by id.
    const std::vector<PointerState>& pointers() const { return activePointers; }
    // This frame's pointer events in the order they came, so that a tap whose down and up fall
    // into one frame is still seen as a tap.
    const std::vector<InputEvent>& pointerEvents() const { return pointerEventsThisFrame; }
    // Whether anything went down this frame: any key (one the game has no use for too), a pad
    // button or a pointer. What a card that any input dismisses asks.
    bool anyPressed() const { return anyWentDown; }
    // Operations asked for by name this frame (scripted "call" lines).
    const std::vector<std::string>& calls() const { return callsThisFrame; }
    // What the player used last: touch or the mouse, the keys or the pad.
    enum class Device { Keys, Pad, Pointer };
    Device lastDevice() const { return device; }
    // Whether the on-screen controls show: after touch or the mouse was used last, unless the
    // player chose to see them always or never (setPointerModeChoice).
    bool pointerMode() const { return pointerChoice ? *pointerChoice : device == Device::Pointer; }
    // The player's choice: true always, false never, nullopt by what was used last.
    void setPointerModeChoice(std::optional<bool> choice) { pointerChoice = choice; }
    std::optional<bool> pointerModeChoice() const { return pointerChoice; }

    static constexpr int kPadButtons = 16;
    static constexpr int kPadAxes = 6;

private:
    struct AxisState {
        AxisDefinition def;
        float keyValue = 0;  // the smoothed key and D-pad part
        float value = 0;
        float raw = 0;
    };
    void applyPointer(const InputEvent& e);

    std::vector<InputEvent> queued;
    std::map<std::string, AxisState> axes;
    std::map<std::string, ButtonDefinition> buttons;
    std::array<bool, size_t(Key::Count)> keys{}, keysDown{}, keysUp{};
    std::array<bool, kPadButtons> pad{}, padDown{}, padUp{};
    std::array<bool, size_t(Key::Count)> keysClaimed{};
    std::array<bool, kPadButtons> padClaimed{};
    std::array<float, kPadAxes> padAxis{};
    bool pointerIsDown = false, pointerWentDown = false, pointerWentUp = false;
    bool anyWentDown = false;
    Vec2 pointer{0};
    int primaryPointer = -1;
    std::vector<PointerState> activePointers;
    std::vector<InputEvent> pointerEventsThisFrame;
    Device device = Device::Keys;
    std::optional<bool> pointerChoice;
    std::vector<std::string> callsThisFrame;
};

}  // namespace vr
