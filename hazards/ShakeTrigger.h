#pragma once
// A trigger volume that sets off a shake: when the runner enters it, the `Shake` on `target`
// starts (each entry, one shake).
#include "platform/scene/ObjectRef.h"
#include "platform/scene/Schema.h"

namespace vr {

class ShakeTrigger : public BehaviourOf<ShakeTrigger> {
public:
    static constexpr const char* kTypeName = "ShakeTrigger";
    static const BehaviourType* registeredType;

    ObjectRef target;  // the object whose Shake starts; set in content

    void triggerEntered(Collider& other) override;
};

}  // namespace vr
