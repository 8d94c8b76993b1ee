#pragma once
// A collider gives its object a shape in the physics world: a box, a sphere or an upright
// capsule, offset from the object's origin and scaled with the object. A solid collider blocks
// bodies and movers; a trigger blocks nothing and reports who enters and leaves it. Colliders
// move with the body or mover on their own object; all others are static, but they follow their
// object when code moves it.
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace vr {

enum class ColliderShape { Box, Sphere, Capsule };

// The world's handle to a component that joined it; copies start unjoined, so a clone joins on
// its own when it is enabled.
struct PhysicsHandle {
    int index = -1;
    PhysicsHandle() = default;
    PhysicsHandle(const PhysicsHandle&) {}
    PhysicsHandle& operator=(const PhysicsHandle&) { return *this; }
    bool joined() const { return index >= 0; }
};

class Collider : public ComponentOf<Collider> {
public:
    static constexpr const char* kTypeName = "Collider";

    ColliderShape shape = ColliderShape::Box;
    // Box: full extents along the object's own axes.
    Vec3 size{1, 1, 1};
    // Sphere and capsule.
    float radius = 0.5f;
    // Capsule: total height, end caps included, along the object's y axis.
    float height = 2.0f;
    // Offset of the shape's middle from the object's origin, in the object's own axes.
    Vec3 center{0, 0, 0};
    bool isTrigger = false;

    void onEnable() override;
    void onDisable() override;

protected:
    friend class PhysicsWorld;
    PhysicsHandle physicsHandle;
};

// A collider's dimensions with its object's scale applied: boxes scale per axis; spheres by the
// largest axis; capsules by the larger of x and z across and by y along. The center scales per
// axis too, and stays in the object's own axes.
struct ScaledShape {
    Vec3 halfExtents{0.5f};
    float radius = 0.5f;
    // Capsule: total height, never below two radii.
    float height = 2.0f;
    Vec3 center{0};
};
ScaledShape scaledShape(const Collider& collider, Vec3 scale);

}  // namespace vr
