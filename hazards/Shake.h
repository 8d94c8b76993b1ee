#pragma once
// Shakes its object about its resting place once each time `start` is set: for `duration`
// seconds the local position is the resting place plus a random point inside the unit sphere,
// scaled by `curve` at the fraction of the shake gone by; then it is put back. Setting `start`
// during a shake starts a second one beside it.
#include "platform/core/Math.h"
#include "platform/core/ResponseCurve.h"
#include "platform/scene/Schema.h"

namespace vr {

class Shake : public BehaviourOf<Shake> {
public:
    static constexpr const char* kTypeName = "Shake";
    static const BehaviourType* registeredType;

    bool start = false;
    ResponseCurve curve;  // strength over the shake's normalised time; set in content
    float duration = 1;
    Vec3 startPosition{0};  // the resting local position, taken before the first tick

    void beforeFirstTick() override;
    void frameTick() override;

private:
    // The per-frame routine; its first step runs at once.
    void Shaking();
};

}  // namespace vr
