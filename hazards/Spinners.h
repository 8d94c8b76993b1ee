#pragma once
// Obstacles that turn about their own axes by fixed steps: per physics tick (`Rotate360`) or per
// frame (`RotateRamdom`), never scaled by time.
#include "platform/scene/Schema.h"

namespace vr {

// 5 degrees about its own x axis per physics tick when `RotateUp`, else 1 degree about its y.
class Rotate360 : public BehaviourOf<Rotate360> {
public:
    static constexpr const char* kTypeName = "Rotate360";
    static const BehaviourType* registeredType;

    bool RotateUp = false;

    void physicsTick() override;
};

// A random turn of -5 to 5 degrees about its own y axis, then always -5 degrees about its x
// axis; the second turn still takes its draw from the random stream.
class RotateRamdom : public BehaviourOf<RotateRamdom> {
public:
    static constexpr const char* kTypeName = "RotateRamdom";
    static const BehaviourType* registeredType;

    void frameTick() override;
};

}  // namespace vr
