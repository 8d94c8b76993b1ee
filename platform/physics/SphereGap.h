#pragma once
// The gap between a sphere and a capsule, as the physics world shapes them: a capsule is a
// segment grown by its radius, and a sphere is a capsule whose segment has no length. Pure, so
// it can be checked against the physics library's own answer without a world.
#include "platform/core/Math.h"

namespace vr {

// The gap between the surfaces of the sphere at `center` and the capsule on the segment
// `a`-`b` (negative when they overlap).
float sphereCapsuleGap(Vec3 center, float radius, Vec3 a, Vec3 b, float capsuleRadius);

}  // namespace vr
