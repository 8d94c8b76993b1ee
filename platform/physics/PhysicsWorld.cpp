#include "platform/physics/PhysicsWorld.h"

namespace vr {

// Placeholder until the Bullet world lands: no colliders, nothing to step.
struct PhysicsWorld::Impl {};

PhysicsWorld::PhysicsWorld(Runtime& rt, PhysicsSettings s)
    : runtime(rt), settings(s), impl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::step() {}
void PhysicsWorld::sendTriggerReports() {}

}  // namespace vr
