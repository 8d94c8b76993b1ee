#pragma once
// A back-and-forth patrol along the world x axis (or z when `horizontal` is clear), between the
// place the object was created and `distance` beyond it; it does not turn the object. Distance
// and speed are drawn before the first tick, whatever content sets; each turn-around costs one
// frame without movement.
#include "platform/core/Math.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/Schema.h"

namespace vr {

class LookAtHorizontal : public BehaviourOf<LookAtHorizontal> {
public:
    static constexpr const char* kTypeName = "LookAtHorizontal";
    static const BehaviourType* registeredType;

    ObjectRef target;  // internal; not read
    float distance = 5;
    bool horizontal = true;
    float speed = 3;
    float offset = 0;       // along the axis, added to the start at creation
    bool isForward = true;  // internal
    Vec3 startPos{0};       // internal; the place before the offset
    bool IsBoss = false;    // not read

    void whenCreated() override;
    void beforeFirstTick() override;
    void frameTick() override;

private:
    Vec3 axis() const { return horizontal ? kRight : kForward; }
};

}  // namespace vr
