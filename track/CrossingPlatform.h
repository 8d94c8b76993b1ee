#pragma once
// A crossing trigger inside a piece of track: when the player leaves it, it adds a piece of
// track 250 units ahead and 40 lower, and removes its parent piece 5 seconds later. Fires once.
#include "platform/scene/Schema.h"

namespace vr {

class CrossingPlatform : public BehaviourOf<CrossingPlatform> {
public:
    static constexpr const char* kTypeName = "CrossingPlatform";
    static const BehaviourType* registeredType;

    ObjectRef target;
    bool HasCollided = false;

    void whenCreated() override;
    void triggerLeft(Collider& other) override;
};

}  // namespace vr
