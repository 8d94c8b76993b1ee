// The bodies' own step: before it they take what code did to them, after it they put their
// objects where it took them; and how a moved collision object's bounds reach the broadphase.
#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cstring>

#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsBody.h"

namespace vr {

void PhysicsWorld::Impl::detachBody(int index) {
    BodyRecord& b = bodies[uint32_t(index)];
    if (!b.inWorld) return;
    world.removeRigidBody(b.rb.get());
    b.inWorld = false;
}

// (Re)builds a body's rigid body from its settings and solid parts, where its object is.
void PhysicsWorld::Impl::buildBody(int index) {
    BodyRecord& b = bodies[uint32_t(index)];
    const btVector3 velocity = b.rb ? b.rb->getLinearVelocity() : toBt(b.body->storedVelocity);
    detachBody(index);
    b.mass = b.body->mass;
    b.kinematic = b.body->isKinematic;
    b.gravity = b.body->useGravity;
    b.scale = b.object->lossyScale();

    b.compound = std::make_unique<btCompoundShape>(false, int(b.parts.size()));
    for (int p : b.parts) {
        const Record& r = records[uint32_t(p)];
        b.compound->addChildShape(btTransform(btQuaternion::getIdentity(), toBt(r.offset)),
                                  r.shape.get());
    }
    const bool hasShape = !b.parts.empty();
    btCollisionShape* shape = hasShape ? static_cast<btCollisionShape*>(b.compound.get())
                                       : static_cast<btCollisionShape*>(&emptyShape);
    const float mass = b.kinematic ? 0.0f : std::max(b.mass, 1e-6f);
    btVector3 inertia(0, 0, 0);
    if (hasShape && mass > 0) b.compound->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    b.placedPos = b.object->position();
    b.placedRot = b.object->rotation();
    info.m_startWorldTransform = transformOf(b.placedPos, b.placedRot);
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserIndex(-1);
    b.rb->setUserIndex2(index);
    b.rb->setActivationState(DISABLE_DEACTIVATION);
    int group = kDynamicGroup;
    int mask = kStaticGroup | kDynamicGroup | kKinematicGroup;
    if (b.kinematic) {
        b.rb->setCollisionFlags(b.rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        group = kKinematicGroup;
        mask = kDynamicGroup;
    }
    if (!hasShape) {
        group = kQueryGroup;
        mask = kNoPairs;
        // Nothing can turn a body without a shape, and it has no inertia: its gyroscopic
        // term is always nothing, so the solver is spared working it out every step.
        b.rb->setFlags(b.rb->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    }
    if (!b.gravity) b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world.addRigidBody(b.rb.get(), group, mask);
    b.inWorld = true;
    if (!b.gravity) b.rb->setGravity(btVector3(0, 0, 0));
    if (!b.kinematic) b.rb->setLinearVelocity(velocity);
}

bool PhysicsWorld::Impl::bodyChanged(const BodyRecord& b) const {
    return b.mass != b.body->mass || b.kinematic != b.body->isKinematic ||
           b.gravity != b.body->useGravity || b.scale != b.object->lossyScale();
}

// Before a step: bodies take what code did to them and their objects since the last one.
void PhysicsWorld::Impl::prepareBodies() {
    for (uint32_t i = 0; i < bodies.size(); ++i) {
        BodyRecord& b = bodies[i];
        if (!b.body || !b.inWorld) continue;
        if (b.scale != b.object->lossyScale()) {
            rebind(*b.object);
            buildBody(int(i));
        } else if (bodyChanged(b)) {
            buildBody(int(i));
        }
        const Vec3 pos = b.object->position();
        const Quat rot = b.object->rotation();
        if (b.kinematic || pos != b.placedPos || rot != b.placedRot) {
            b.rb->setWorldTransform(transformOf(pos, rot));
            if (!b.kinematic) b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
            b.placedPos = pos;
            b.placedRot = rot;
            for (int r : b.riders) moveRider(records[uint32_t(r)], pos, rot);
        }
        const Vec3 force = b.body->force;
        b.body->force = Vec3(0);
        if (force != Vec3(0) && !b.kinematic) b.rb->applyCentralForce(toBt(force));
    }
}

// Code may have put a mover's object somewhere new without moving it.
void PhysicsWorld::Impl::prepareMovers() {
    for (const MoverRecord& m : movers.all()) {
        if (!m.mover) continue;
        const SceneObject& o = m.mover->object();
        Record& own = records[uint32_t(m.record)];
        if (o.worldStamp() == own.placedStamp) continue;  // placed by its last move
        placeMover(m, own, o);
    }
}

// After a step: dynamic bodies put their objects where the step took them.
void PhysicsWorld::Impl::writeBackBodies() {
    for (BodyRecord& b : bodies.all()) {
        if (!b.body || !b.inWorld || b.kinematic) continue;
        const btTransform& t = b.rb->getWorldTransform();
        b.object->setPosition(fromBt(t.getOrigin()));
        b.object->setRotation(fromBt(t.getRotation()));
        b.placedPos = b.object->position();
        b.placedRot = b.object->rotation();
        // Stepped, the body is where it was heading: its bounds are those of one place.
        if (std::memcmp(&t, &b.rb->getInterpolationWorldTransform(), sizeof t) == 0) {
            btVector3 lo, hi;
            b.rb->getCollisionShape()->getAabb(t, lo, hi);
            giveBounds(*b.rb, lo, hi);
        } else {
            world.updateSingleAabb(b.rb.get());
        }
        for (int r : b.riders) moveRider(records[uint32_t(r)], b.placedPos, b.placedRot);
    }
}

void PhysicsWorld::Impl::placeMover(const MoverRecord& m, Record& own, const SceneObject& o) {
    const Vec3 pos = o.position();
    const Quat rot = o.rotation();
    moveRider(own, pos, rot);
    for (int r : m.riders) moveRider(records[uint32_t(r)], pos, rot);
    own.placedStamp = o.worldStamp();
}

void PhysicsWorld::Impl::moveRider(Record& r, Vec3 pos, const Quat& rot) {
    const Quat shapeRot = r.ride == Ride::Mover ? Quat(1, 0, 0, 0) : rot;
    r.bt->setWorldTransform(transformOf(pos + rot * r.offset, shapeRot));
    refreshBounds(r);
}

// Tells the broadphase about a moved object only when its bounds changed: a ball turning
// about its centre keeps its box, and every update of the tree costs a search for new pairs.
void PhysicsWorld::Impl::refreshBounds(Record& r) {
    btVector3 lo, hi;
    r.bt->getCollisionShape()->getAabb(r.bt->getWorldTransform(), lo, hi);
    if (lo == r.boundsLo && hi == r.boundsHi) return;
    r.boundsLo = lo;
    r.boundsHi = hi;
    giveBounds(*r.bt, lo, hi);
}

// What Bullet's update of one object's bounds does with the shape's bounds `lo`, `hi` where
// the object is, less working them out again: the object must be one whose bounds Bullet
// takes from its place alone (not a dynamic body between two places). A box too large to
// be moving is left to Bullet, which takes the object out of the step.
void PhysicsWorld::Impl::giveBounds(btCollisionObject& o, btVector3 lo, btVector3 hi) {
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
    if (!o.isStaticObject() && !((hi - lo).length2() < btScalar(1e12)))
        return world.updateSingleAabb(&o);
    broadphase.setAabb(o.getBroadphaseHandle(), lo, hi, &dispatcher);
}

}  // namespace vr
