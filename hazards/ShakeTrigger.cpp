/*
 * Sets the target's `start` flag when the runner enters; entries before the flag is consumed merge
 * into one.
 */
#include "hazards/ShakeTrigger.h"

#include "hazards/Shake.h"
#include "platform/physics/Collider.h"

namespace vr {

VR_BEHAVIOUR(ShakeTrigger, s) {
    s.field("target", &ShakeTrigger::target);
}

void ShakeTrigger::triggerEntered(Collider& other) {
    if (other.object().tag() != "Player") return;
    target->get<Shake>().start = true;
}

}  // namespace vr
