/*
 * Scales a collider's dimensions for the physics world and joins or leaves that world as the
 * component is enabled or disabled.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneObject.h"

namespace vr {

ScaledShape scaledShape(const Collider& c, Vec3 scale) {
    const Vec3 s = glm::abs(scale);
    ScaledShape out;
    // Keeps the scale's sign, so a mirrored object mirrors the offset; the sizes use absolute
    // scale.
    out.center = c.center * scale;
    out.halfExtents = 0.5f * glm::abs(c.size) * s;
    switch (c.shape) {
        case ColliderShape::Box:
            break;
        case ColliderShape::Sphere:
            out.radius = std::fabs(c.radius) * std::max({s.x, s.y, s.z});
            break;
        case ColliderShape::Capsule:
            out.radius = std::fabs(c.radius) * std::max(s.x, s.z);
            // Never shorter than its two caps: radius 0.5 and height 2 at scale (3, 1, 1) give
            // radius 1.5, height 3.
            out.height = std::max(std::fabs(c.height) * s.y, 2 * out.radius);
            break;
    }
    return out;
}

void Collider::onEnable() {
    object().scene().service<PhysicsWorld>().addCollider(*this);
}
void Collider::onDisable() {
    object().scene().service<PhysicsWorld>().removeCollider(*this);
}

}  // namespace vr
