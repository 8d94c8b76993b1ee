/*
 * Turns the object towards the target's current position every frame.
 */
#include "hazards/LookAtObject.h"

namespace vr {

VR_BEHAVIOUR(LookAtObject, s) {
    s.field("target", &LookAtObject::target);
}

void LookAtObject::frameTick() {
    object().lookAt(target->position());
}

}  // namespace vr
