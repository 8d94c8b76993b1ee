#pragma once
// A physics body moves its object by forces, gravity and collisions with solids; the colliders
// on its own object are its shape. A kinematic body is moved by code and only carries its
// colliders along (and pushes dynamic bodies aside).
#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"

namespace vr {

class PhysicsBody : public ComponentOf<PhysicsBody> {
public:
    static constexpr const char* kTypeName = "PhysicsBody";

    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;

    // A continuous force over exactly the next physics step: the velocity changes by
    // force x step / mass once. Forces added before the same step add up.
    void addForce(Vec3 force);
    Vec3 velocity() const;
    void setVelocity(Vec3 v);

    // What addForce has gathered for the next step.
    Vec3 pendingForce() const { return force; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsHandle physicsHandle;
    Vec3 force{0};
    // Kept while the body is out of the world, so it starts with it when it joins.
    Vec3 storedVelocity{0};
};

}  // namespace vr
