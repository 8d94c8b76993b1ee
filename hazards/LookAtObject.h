#pragma once
// Keeps its object's forward axis on `target`, up as near the world's up as it can.
#include "platform/scene/ObjectRef.h"
#include "platform/scene/Schema.h"

namespace vr {

class LookAtObject : public BehaviourOf<LookAtObject> {
public:
    static constexpr const char* kTypeName = "LookAtObject";
    static const BehaviourType* registeredType;

    ObjectRef target;  // set in content

    void frameTick() override;
};

}  // namespace vr
