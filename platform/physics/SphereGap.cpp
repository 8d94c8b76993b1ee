/*
 * Takes both radii off the distance from the sphere's center to the nearest point of the segment.
 */
#include "platform/physics/SphereGap.h"

#include <algorithm>

namespace vr {

float sphereCapsuleGap(Vec3 center, float radius, Vec3 a, Vec3 b, float capsuleRadius) {
    const Vec3 d = b - a;
    const float length2 = glm::dot(d, d);
    // A segment without length would divide by zero; t = 0 measures from `a`.
    const float t = length2 > 0 ? std::clamp(glm::dot(center - a, d) / length2, 0.0f, 1.0f) : 0;
    return glm::length(center - (a + t * d)) - radius - capsuleRadius;
}

}  // namespace vr
