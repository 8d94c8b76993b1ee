// The physics world's face: membership, the step in its order, and the settings; its parts
// are in the files PhysicsWorldImpl.h lists.
#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace vr {

// Bullet's pools are made up front for thousands of touching pairs (4.4 MB); a run has a few
// dozen at most, and a full pool falls back to the heap rather than failing.
btDefaultCollisionConstructionInfo PhysicsWorld::Impl::poolSizes() {
    btDefaultCollisionConstructionInfo info;
    // Both sizes count elements, not bytes; the pools reserve this many slots of their element
    // size when the configuration is built.
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

// The configuration, dispatcher, broadphase and solver are declared before the world in Impl, so
// they exist when it takes their addresses and outlive it.
PhysicsWorld::Impl::Impl(const PhysicsSettings& s)
    : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
    world.setGravity(toBt(s.gravity));
    // Static colliders sleep; their bounds are updated when sync moves them.
    world.setForceUpdateAllAabbs(false);
}

// The records and bodies are declared after the world and so are destroyed before it; their Bullet
// objects must be taken out here, or the world would be left with dangling pointers.
PhysicsWorld::Impl::~Impl() {
    for (Record& r : records.all())
        if (r.bt) world.removeCollisionObject(r.bt.get());
    for (uint32_t i = 0; i < bodies.size(); ++i) detachBody(int(i));
}

PhysicsWorld::PhysicsWorld(PhysicsSettings s) : settings(s), impl(std::make_unique<Impl>(s)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step() {
    // Bullet must see the places code has given to statics, bodies and movers before it steps, so
    // all three are brought up to date first; results go back to the objects before the trigger
    // pass.
    impl->syncStatics();
    impl->prepareBodies();
    impl->prepareMovers();
    // One step of exactly the fixed length: no substeps, no interpolation.
    if (impl->sparingSteps &&
        impl->world.stepTouchesNothing(settings.step, impl->broadphase.pairsCanForm()))
        impl->world.stepUntouched(settings.step);
    else
        impl->world.stepSimulation(settings.step, 0);
    impl->writeBackBodies();
    impl->movedMovers.clear();
    impl->triggerPass();
}

std::vector<TriggerEvent> PhysicsWorld::takeTriggerReports() {
    // Runs before the buffer is emptied, so overlaps that mover moves began or ended since the
    // last step are told in this batch.
    impl->moverPass();
    return impl->tracker.take();
}

void PhysicsWorld::addCollider(Collider& c) {
    if (c.physicsHandle.joined()) return;
    const int index = impl->newRecord(c);
    c.physicsHandle.index = index;
    impl->place(index);
    // Read only after place: a Record starts Detached with body -1. A solid part lives inside its
    // body's compound shape, so that shape has to be built again to include it.
    const int body = impl->records[uint32_t(index)].body;
    if (impl->records[uint32_t(index)].ride == Impl::Ride::BodyPart) impl->buildBody(body);
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (!c.physicsHandle.joined()) return;
    const int index = c.physicsHandle.index;
    Impl::Record& r = impl->records[uint32_t(index)];
    // The tracker needs the serial while the record still holds it, and the destroyed flag decides
    // whether the other side hears that the pair ended.
    impl->tracker.removed(r.serial, r.object->isDestroyed());
    // Taken before unplace, while the record still names its body.
    const int body = r.ride == Impl::Ride::BodyPart ? r.body : -1;
    impl->unplace(index);
    if (body >= 0 && !impl->bodies[uint32_t(body)].object->isDestroyed()) impl->buildBody(body);
    impl->freeRecord(index);
    c.physicsHandle.index = -1;
}

void PhysicsWorld::addBody(PhysicsBody& body) {
    if (body.physicsHandle.joined()) return;
    const int index = int(impl->bodies.acquire());
    Impl::BodyRecord& b = impl->bodies[uint32_t(index)];
    b.body = &body;
    b.object = &body.object();
    body.physicsHandle.index = index;
    impl->rebind(*b.object);
    // rebind may already have built the rigid body. A joined body must have one, because
    // bodyVelocity and setBodyVelocity use rb without a check.
    if (!b.rb) impl->buildBody(index);
}

void PhysicsWorld::removeBody(PhysicsBody& body) {
    if (!body.physicsHandle.joined()) return;
    const int index = body.physicsHandle.index;
    Impl::BodyRecord& b = impl->bodies[uint32_t(index)];
    SceneObject& o = *b.object;
    // A copy, because the lists in the record are wiped below and the colliders are still needed
    // afterwards to be placed again.
    const std::vector<int> riding = [&] {
        std::vector<int> all = b.parts;
        all.insert(all.end(), b.riders.begin(), b.riders.end());
        return all;
    }();
    for (int r : riding) impl->unplace(r);
    impl->detachBody(index);
    // Destroys the rigid body and its compound, so it has to follow detachBody. With the handle
    // cleared too, the colliders placed below cannot be tied to this body again.
    b = Impl::BodyRecord{};
    impl->bodies.release(uint32_t(index));
    body.physicsHandle.index = -1;
    // A destroyed object's colliders leave right after; others stay, now static.
    if (!o.isDestroyed())
        for (int r : riding) impl->place(r);
}

void PhysicsWorld::addMover(CharacterMover& mover) {
    if (mover.physicsHandle.joined()) return;
    const int m = int(impl->movers.acquire());
    // A mover takes two slots, a collider record for its capsule and a mover record, each holding
    // the other's index. The handle keeps the record's index, and removeMover reaches the mover
    // slot through it.
    const int index = impl->newRecord(mover);
    Impl::Record& r = impl->records[uint32_t(index)];
    r.ride = Impl::Ride::Mover;
    r.mover = m;
    impl->movers[uint32_t(m)].mover = &mover;
    impl->movers[uint32_t(m)].record = index;
    mover.physicsHandle.index = index;
    impl->place(index);
    impl->rebind(mover.object());
    // Joining counts as a move.
    impl->movedMovers.push_back(m);
}

void PhysicsWorld::removeMover(CharacterMover& mover) {
    if (!mover.physicsHandle.joined()) return;
    const int index = mover.physicsHandle.index;
    Impl::Record& r = impl->records[uint32_t(index)];
    const int m = r.mover;
    SceneObject& o = *r.object;
    const bool destroyed = o.isDestroyed();
    impl->tracker.removed(r.serial, destroyed);
    // Copied because the mover's slot is reset before these colliders are placed again.
    const std::vector<int> riding = impl->movers[uint32_t(m)].riders;
    for (int rr : riding) impl->unplace(rr);
    impl->unplace(index);
    impl->freeRecord(index);
    impl->movers[uint32_t(m)] = Impl::MoverRecord{};
    impl->movers.release(uint32_t(m));
    mover.physicsHandle.index = -1;
    if (!destroyed) {
        for (int rr : riding) impl->place(rr);
        // A second loop, so that every collider has its new ride before a body's shape is built
        // from its parts.
        for (int rr : riding)
            if (impl->records[uint32_t(rr)].ride == Impl::Ride::BodyPart)
                impl->buildBody(impl->records[uint32_t(rr)].body);
    }
}

Vec3 PhysicsWorld::bodyVelocity(const PhysicsBody& body) const {
    if (!body.physicsHandle.joined()) return body.storedVelocity;
    return fromBt(impl->bodies[uint32_t(body.physicsHandle.index)].rb->getLinearVelocity());
}

void PhysicsWorld::setBodyVelocity(PhysicsBody& body, Vec3 v) {
    // A body outside the world has no rigid body to set; bodyVelocity answers from storedVelocity
    // until it joins.
    if (!body.physicsHandle.joined()) return;
    btRigidBody& rb = *impl->bodies[uint32_t(body.physicsHandle.index)].rb;
    rb.setLinearVelocity(toBt(v));
    // A sleeping body would not move with its new velocity; true wakes it even when it is
    // kinematic.
    rb.activate(true);
}

void PhysicsWorld::syncStaticColliders() {
    impl->syncStatics();
}

void PhysicsWorld::setSparingPairLooks(bool on) {
    impl->broadphase.setSparing(on);
}

void PhysicsWorld::setSparingSweeps(bool on) {
    impl->sparingSweeps = on;
}

void PhysicsWorld::setSparingSteps(bool on) {
    impl->sparingSteps = on;
}

const SparingBroadphase& PhysicsWorld::broadphase() const {
    return impl->broadphase;
}

bool PhysicsWorld::touching(const Collider& a, const Collider& b) const {
    if (!a.physicsHandle.joined() || !b.physicsHandle.joined()) return false;
    // Serials identify the pair because a freed slot's index can pass to another collider.
    return impl->tracker.touching(impl->records[uint32_t(a.physicsHandle.index)].serial,
                                  impl->records[uint32_t(b.physicsHandle.index)].serial);
}

size_t PhysicsWorld::colliderCount() const {
    // Movers count as well, since each one's capsule has a record: two colliders and one mover
    // give 3. Bodies have their own pool and add nothing.
    return impl->records.inUse();
}

}  // namespace vr
