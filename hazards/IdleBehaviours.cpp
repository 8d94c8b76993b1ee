/*
 * Registers four behaviours that override no callbacks; only one has a field.
 */
#include "hazards/IdleBehaviours.h"

namespace vr {

VR_BEHAVIOUR(MoveFoward, s) {}
VR_BEHAVIOUR(ObstacleVelocity, s) {
    s.field("ObjectsVelo", &ObstacleVelocity::ObjectsVelo);
}
VR_BEHAVIOUR(CameraScript, s) {}
VR_BEHAVIOUR(LoadNewScene, s) {}

}  // namespace vr
