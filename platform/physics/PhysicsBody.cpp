/*
 * Passes velocity to and from the physics world while the body is joined, and keeps it here
 * otherwise; forces gather until a step takes them.
 */
#include "platform/physics/PhysicsBody.h"

#include "platform/scene/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneObject.h"

namespace vr {

void PhysicsBody::addForce(Vec3 f) {
    force += f;
}

Vec3 PhysicsBody::velocity() const {
    return physicsHandle.joined() ? object().scene().service<PhysicsWorld>().bodyVelocity(*this)
                                  : storedVelocity;
}

void PhysicsBody::setVelocity(Vec3 v) {
    storedVelocity = v;
    if (physicsHandle.joined()) object().scene().service<PhysicsWorld>().setBodyVelocity(*this, v);
}

void PhysicsBody::onEnable() {
    object().scene().service<PhysicsWorld>().addBody(*this);
}

void PhysicsBody::onDisable() {
    // Must come before removeBody, which clears the handle: velocity() would then return the old
    // stored value.
    storedVelocity = velocity();
    object().scene().service<PhysicsWorld>().removeBody(*this);
}

}  // namespace vr
