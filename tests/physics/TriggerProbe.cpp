/*
 * Expands VR_BEHAVIOUR for TriggerProbe in one source file, with an empty body.
 */
#include "tests/physics/PhysicsFixture.h"

namespace vr::testing_support {

VR_BEHAVIOUR(TriggerProbe, s) {}

}  // namespace vr::testing_support
