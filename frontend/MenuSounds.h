#pragma once
// The menus' sounds: a short sound when the player moves the focus, accepts a button or backs out
// of a menu, in every menu of the scene (the title's buttons, the pause menu, the options). It
// answers what the UI layer did this frame (UiFeedback, platform/ui/UiLayer.h) in its menu tick,
// through the audio source of its own object, at the effects volume. Those sounds play on while a
// menu pauses the game (the source runs on the UI's clock), and a new one cuts the one before, so
// a quick run down a menu stays a row of ticks.
//
// A direction that moves no focus has a sound of its own: it is an option stepped by Left /
// Right, or the edge of a menu. When several things happen in one frame, backing out is heard
// over accepting, accepting over a move. A sound left empty is not played.
#include <cstdint>

#include "platform/scene/Schema.h"

namespace vr {

class MenuSounds : public BehaviourOf<MenuSounds> {
public:
    static constexpr const char* kTypeName = "MenuSounds";
    static const BehaviourType* registeredType;

    AudioClipRef FocusSound;
    AudioClipRef StepSound;
    AudioClipRef AcceptSound;
    AudioClipRef BackSound;

    void whenCreated() override;
    void menuTick(float realSeconds) override;

private:
    // The UI layer's last update already answered.
    uint64_t heard = 0;
};

}  // namespace vr
