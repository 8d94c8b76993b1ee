#pragma once
// The closest approach of a capsule and a box with rounded edges, as the physics world shapes
// them, and where a ray meets such a box: a box is its half extents less a rounding, grown by a
// sphere of that rounding, and a capsule is a segment grown by its radius. Pure, so it can be
// checked against the physics library's own answer without a world.
#include <algorithm>
#include <optional>

#include "platform/core/Math.h"

namespace vr {

// The physics world rounds a box by Bullet's margin inside it, less for a tiny box, which a full
// margin would turn inside out.
constexpr float kBoxMargin = 0.04f;
inline float boxRounding(Vec3 halfExtents) {
    return std::min(kBoxMargin, 0.5f * std::min({halfExtents.x, halfExtents.y, halfExtents.z}));
}

struct RoundedBox {
    Vec3 center{0};
    // The box's axes in the world, as the columns of a rotation.
    glm::mat3 axes{1};
    // Outer half extents, rounding included.
    Vec3 halfExtents{0.5f};
    float rounding = 0;
};

struct CapsuleBoxContact {
    // From the box toward the capsule.
    Vec3 normal{0, 1, 0};
    // The gap between the two surfaces (negative when they overlap).
    float distance = 0;
    // The point of the box's surface nearest the capsule.
    Vec3 point{0};
};

// Closer than this to the inner box, the segment is taken to reach into it (the physics library
// switches to its penetration search at the same gap).
constexpr float kCapsuleBoxDeep = 1e-3f;

// The contact between the capsule on the segment `a`-`b` and the box. Empty when the segment
// reaches into the box's inner, unrounded part: such a deep overlap has no single nearest pair
// of points, and is left to a general penetration search.
std::optional<CapsuleBoxContact> capsuleBoxContact(Vec3 a, Vec3 b, float radius,
                                                   const RoundedBox& box);

struct RayBoxHit {
    // Of the way from the ray's start to its end.
    float fraction = 0;
    Vec3 point{0};
    // The normal of the face it enters by.
    Vec3 normal{0, 1, 0};
};

// Where the ray from `from` to `to` enters the box. A ray meets a box as Bullet's ray tests do,
// by its outer faces with square edges: the rounding only shapes contacts. Worked out in the
// box's own frame, so a short ray far from the origin meets a long box as surely as one near
// it. Empty when the ray misses the box or starts inside it: leaving a solid is meeting no
// surface of it.
std::optional<RayBoxHit> rayBoxHit(Vec3 from, Vec3 to, const RoundedBox& box);

}  // namespace vr
