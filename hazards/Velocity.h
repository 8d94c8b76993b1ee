#pragma once
// Drifting obstacles. Each frame the object moves by its own forward direction x speed x frame
// time, taken once more in its own axes, so the world displacement is its forward turned twice
// by its rotation: unturned it drifts along world -z at 5 units a second, turned 90 degrees about
// the vertical it drifts along +z. Below z = -50 it jumps to z = 125. The speed is always 5
// backwards, whatever content sets.
#include "platform/scene/ObjectRef.h"
#include "platform/scene/Schema.h"

namespace vr {

class Velocity : public BehaviourOf<Velocity> {
public:
    static constexpr const char* kTypeName = "Velocity";
    static const BehaviourType* registeredType;
    static constexpr float kSpeed = -5;
    static constexpr float kWrapBelow = -50;
    static constexpr float kWrapTo = 125;

    ObjectRef target;  // not read
    float speed = -5;  // replaced before the first tick

    void beforeFirstTick() override;
    void frameTick() override;
};

// The same drift; despite its name it draws nothing.
class VelocityRand : public BehaviourOf<VelocityRand> {
public:
    static constexpr const char* kTypeName = "VelocityRand";
    static const BehaviourType* registeredType;

    ObjectRef target;  // not read
    float speed = -5;  // replaced before the first tick

    void beforeFirstTick() override;
    void frameTick() override;
};

}  // namespace vr
