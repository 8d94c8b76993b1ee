#pragma once
// The first run played with a device (the keys, a pad or touch) shows that device's controls
// for a few seconds, once: the options file remembers, per device, that they were shown. The
// device is the one used last when the run starts (the one that started it from the title).
// The seconds are game time: a pause hides the hints and they come back with the run. They
// wait for the how-to-play card (`HowToPlay`, when set) to go first.
#include <string>

#include "platform/input/Input.h"
#include "platform/scene/Schema.h"
#include "platform/store/OptionsFile.h"

namespace vr {

class FirstRunHints : public BehaviourOf<FirstRunHints> {
public:
    static constexpr const char* kTypeName = "FirstRunHints";
    static const BehaviourType* registeredType;

    float Seconds = 6;    // of game time
    ObjectRef HowToPlay;  // carries the HowToPlay card; may be left empty

    // The hint for a device; `leftHanded` puts the on-screen stick on the right.
    static std::string hintText(PlayDevice device, bool leftHanded);
    // The way of playing that the device used last stands for (what the hints and the
    // how-to-play card are written for).
    static PlayDevice deviceOf(Input::Device d);
    bool showing() const;

    void whenCreated() override;
    void beforeFirstTick() override;
    void frameTick() override;
    // Out of the way of a menu: hidden while the game is paused, back when it runs.
    void menuTick(float realSeconds) override;

private:
    bool waiting() const;

    ObjectRef hint;
    float left = 0;
};

}  // namespace vr
