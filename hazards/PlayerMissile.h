#pragma once
// Flies its object along the running direction by itself, spinning as it goes: a fresh speed
// from 10 to 15 units a second every frame, and two 5-degree turns per frame whatever the
// frame rate.
#include "platform/scene/Schema.h"

namespace vr {

class PlayerMissile : public BehaviourOf<PlayerMissile> {
public:
    static constexpr const char* kTypeName = "PlayerMissile";
    static const BehaviourType* registeredType;

    void frameTick() override;
};

}  // namespace vr
