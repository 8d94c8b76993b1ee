#include "platform/physics/PhysicsBody.h"

#include "platform/app/Runtime.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneObject.h"

namespace vr {

void PhysicsBody::addForce(Vec3 f) {
    force += f;
}

Vec3 PhysicsBody::velocity() const {
    return physicsHandle.joined() ? object().runtime().physics().bodyVelocity(*this)
                                  : storedVelocity;
}

void PhysicsBody::setVelocity(Vec3 v) {
    storedVelocity = v;
    if (physicsHandle.joined()) object().runtime().physics().setBodyVelocity(*this, v);
}

void PhysicsBody::onEnable() {
    object().runtime().physics().addBody(*this);
}

void PhysicsBody::onDisable() {
    storedVelocity = velocity();
    object().runtime().physics().removeBody(*this);
}

}  // namespace vr
