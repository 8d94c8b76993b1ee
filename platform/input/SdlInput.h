#pragma once
// Turns SDL's keyboard, game-controller, mouse and touch events into the runtime's input events.
// The window backend owns one SdlInputState for the life of its window and hands it every event
// it polls; the state keeps what SDL events alone do not say (which pads are open, which finger
// is which pointer, which buttons each pad holds).
//
// Pads use SDL's game-controller mapping, so every model reads the same (see the kPad* indices in
// Input.h); several pads act as one; plugging in or pulling out a pad works at any time, and a
// pad pulled out while a button is held lets go of that button (another pad may still hold it).
// Pointer positions are drawable pixels (the renderer's Screen width and height): mouse
// positions are scaled from window points, touches from SDL's 0..1 range.
#include <array>
#include <cstdint>
#include <map>

#include <SDL.h>

#include "platform/input/Input.h"

namespace vr {

class Reports;
struct Screen;

// Where the events go: the input service, the screen that pointer positions are scaled to, and
// the reports for a pad that cannot be opened.
struct SdlInputTarget {
    Input& input;
    const Screen& screen;
    Reports& reports;
};

class SdlInputState {
public:
    // Starts SDL's game-controller subsystem (pads already plugged in are then announced as
    // added by SDL's next event poll).
    SdlInputState();
    ~SdlInputState();
    SdlInputState(const SdlInputState&) = delete;
    SdlInputState& operator=(const SdlInputState&) = delete;

    // True when the event was input and went to rt.input; key repeats count as handled and
    // add nothing.
    bool handle(const SDL_Event& e, const SdlInputTarget& rt);

    int padCount() const { return int(pads.size()); }

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        uint32_t buttons = 0;  // bit per pad button index held on this pad
        std::array<float, Input::kPadAxes> axes{};
    };
    void addPad(int deviceIndex, const SdlInputTarget& rt);
    void removePad(SDL_JoystickID id, const SdlInputTarget& rt);
    void padButton(SDL_JoystickID id, int index, bool down, const SdlInputTarget& rt);
    void padAxis(SDL_JoystickID id, int index, float value, const SdlInputTarget& rt);
    uint32_t heldOnAnyPad() const;
    float axisOnAnyPad(int index) const;

    bool started = false;
    std::map<SDL_JoystickID, Pad> pads;
    std::array<float, Input::kPadAxes> reportedAxes{};
    std::map<SDL_FingerID, int> fingers;  // finger -> pointer id (1, 2, ...)
};

}  // namespace vr
