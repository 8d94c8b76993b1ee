// How a collider's record is placed in Bullet: fixed in place, riding on a body or a mover as an
// object of its own, as a part of its body's shape, or as a mover's own capsule; and taken out.
#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>

#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsBody.h"

namespace vr {

namespace {

// Least half extent of a box. A size of 0 on one axis still gives a box 0.002 thick there, never
// one with no thickness.
constexpr float kMinHalfExtent = 1e-3f;

std::unique_ptr<btConvexShape> makeShape(ColliderShape kind, const ScaledShape& s) {
    switch (kind) {
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(s.radius);
        case ColliderShape::Capsule:
            // Bullet's capsule takes the length between the cap centers, not the total: radius 0.5
            // and height 2 give 1. As the scaled height is never below two radii, the length can
            // reach 0 but not go below it.
            return std::make_unique<btCapsuleShape>(s.radius, s.height - 2 * s.radius);
        case ColliderShape::Box:
            break;
    }
    const Vec3 half = glm::max(s.halfExtents, Vec3(kMinHalfExtent));
    auto box = std::make_unique<btBoxShape>(toBt(half));
    box->setMargin(boxRounding(half));
    return box;
}

}  // namespace

// Only registers the collider; place() puts it into Bullet. The serial keeps rising, so it tells
// records apart even when an index is used again.
int PhysicsWorld::Impl::newRecord(Collider& c) {
    const int index = int(records.acquire());
    Record& r = records[uint32_t(index)];
    r.collider = &c;
    r.object = &c.object();
    r.ref = c.object().ref();
    r.serial = nextSerial++;
    return index;
}

// Overwriting the record destroys its shape and collision object but does not take them out of
// Bullet's world, so unplace() has to come first.
void PhysicsWorld::Impl::freeRecord(int index) {
    records[uint32_t(index)] = Record{};
    records.release(uint32_t(index));
}

int PhysicsWorld::Impl::joinedBodyOf(const SceneObject& o) const {
    PhysicsBody* b = o.find<PhysicsBody>();
    return b && b->physicsHandle.joined() ? b->physicsHandle.index : -1;
}

// The result indexes `movers`, not `records`, and is -1 if there is none. `except` keeps a mover
// from finding itself.
int PhysicsWorld::Impl::joinedMoverOf(const SceneObject& o, const Collider* except) const {
    for (auto& c : o.components())
        if (auto* m = dynamic_cast<CharacterMover*>(c.get());
            m && m != except && m->physicsHandle.joined())
            return records[uint32_t(m->physicsHandle.index)].mover;
    return -1;
}

// Puts a record's collider into the world in the way its object asks for now.
void PhysicsWorld::Impl::place(int index) {
    // Expects an unplaced record: placing one twice would list it twice among its mover's riders
    // or its body's parts.
    Record& r = records[uint32_t(index)];
    SceneObject& o = *r.object;
    const Vec3 scale = o.lossyScale();
    const ScaledShape dims = scaledShape(*r.collider, scale);
    r.offset = dims.center;
    r.placedScale = scale;
    r.shape = makeShape(r.collider->shape, dims);
    r.body = -1;
    // A mover's own record already holds its mover's index and keeps it. For other colliders a
    // mover goes before a body, so with both on the object, `body` stays -1.
    if (r.ride != Ride::Mover) r.mover = joinedMoverOf(o, r.collider);
    if (r.ride != Ride::Mover && r.mover < 0) r.body = joinedBodyOf(o);

    if (r.ride == Ride::Mover) {
        // The capsule stays upright whatever the object's rotation; only its offset turns with the
        // object.
        addOwnObject(r, index, o.position() + o.rotation() * r.offset, Quat(1, 0, 0, 0),
                     btCollisionObject::CF_KINEMATIC_OBJECT, kKinematicGroup, kDynamicGroup);
        r.placedStamp = o.worldStamp();
        return;
    }
    if (r.mover >= 0) {
        r.ride = Ride::Rider;
        movers[uint32_t(r.mover)].riders.push_back(index);
        placeRider(r, o.position(), o.rotation());
        return;
    }
    // A solid part gets no collision object of its own, so `bt` stays null. A trigger on the same
    // body must not block, so it rides as a separate object below.
    if (r.body >= 0 && !r.trigger()) {
        r.ride = Ride::BodyPart;
        bodies[uint32_t(r.body)].parts.push_back(index);
        return;  // the caller rebuilds the body's shape
    }
    if (r.body >= 0) {
        r.ride = Ride::Rider;
        bodies[uint32_t(r.body)].riders.push_back(index);
        placeRider(r, o.position(), o.rotation());
        return;
    }
    r.ride = Ride::Static;
    r.placedAt = o.worldMatrix();
    addStatic(index, o.worldStamp());
    // The same rotation turns the offset, so where turnsFreely() holds, the object's turn reaches
    // neither the shape nor its place.
    const Quat rot = turnsFreely(r) ? Quat(1, 0, 0, 0) : o.rotation();
    const int flags = btCollisionObject::CF_STATIC_OBJECT |
                      (r.trigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0);
    addOwnObject(r, index, o.position() + rot * r.offset, rot, flags,
                 r.trigger() ? kQueryGroup : kStaticGroup, r.trigger() ? kNoPairs : kDynamicGroup);
    // Has to follow addOwnObject(), which creates the object. Bullet skips a pair when neither
    // side is active.
    r.bt->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::Impl::placeRider(Record& r, Vec3 pos, const Quat& rot) {
    const int flags = btCollisionObject::CF_KINEMATIC_OBJECT |
                      (r.trigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0);
    // The index comes from the record's address, so `r` must be the element inside `records`, not
    // a copy.
    addOwnObject(r, int(&r - records.all().data()), pos + rot * r.offset, rot, flags,
                 r.trigger() ? kQueryGroup : kKinematicGroup,
                 r.trigger() ? kNoPairs : kDynamicGroup);
}

void PhysicsWorld::Impl::addOwnObject(Record& r, int index, Vec3 pos, const Quat& rot, int flags,
                                      int group, int mask) {
    r.bt = std::make_unique<btCollisionObject>();
    r.bt->setCollisionShape(r.shape.get());
    r.bt->setWorldTransform(transformOf(pos, rot));
    r.bt->setCollisionFlags(flags);
    r.bt->setUserIndex(index);
    r.bt->setUserIndex2(-1);
    r.boundsLo = r.boundsHi = btVector3(kNoBound, kNoBound, kNoBound);
    if (flags & btCollisionObject::CF_KINEMATIC_OBJECT)
        r.bt->setActivationState(DISABLE_DEACTIVATION);
    world.addCollisionObject(r.bt.get(), group, mask);
}

// Takes a record's collider out of the world (it stays registered).
void PhysicsWorld::Impl::unplace(int index) {
    // Order matters: Bullet lets go of the collision object before it is destroyed, and the shape
    // goes last because the object or the body's shape still points to it.
    Record& r = records[uint32_t(index)];
    if (r.ride == Ride::Static) removeStatic(index);
    if (r.bt) {
        world.removeCollisionObject(r.bt.get());
        r.bt.reset();
    }
    if (r.mover >= 0 && r.ride == Ride::Rider) std::erase(movers[uint32_t(r.mover)].riders, index);
    if (r.body >= 0 && r.ride == Ride::Rider) std::erase(bodies[uint32_t(r.body)].riders, index);
    if (r.body >= 0 && r.ride == Ride::BodyPart) {
        // The body's shape refers to this part's: out of the world until it is rebuilt.
        detachBody(r.body);
        std::erase(bodies[uint32_t(r.body)].parts, index);
    }
    // A mover's own record keeps its ride and mover index, so that moverMoved() can call place()
    // straight after this.
    if (r.ride != Ride::Mover) {
        r.ride = Ride::Detached;
        r.mover = -1;
    }
    r.body = -1;
    r.shape.reset();
}

// The colliders already on an object that gained or lost a body or a mover ride anew.
void PhysicsWorld::Impl::rebind(SceneObject& o) {
    std::vector<int> bodiesTouched;
    for (auto& c : o.components()) {
        auto* col = dynamic_cast<Collider*>(c.get());
        if (!col || dynamic_cast<CharacterMover*>(col) || !col->physicsHandle.joined()) continue;
        const int index = col->physicsHandle.index;
        // Read before unplace(), which resets `body` to -1; the body left behind needs a new shape
        // as much as the one joined.
        if (records[uint32_t(index)].body >= 0)
            bodiesTouched.push_back(records[uint32_t(index)].body);
        unplace(index);
        place(index);
        if (records[uint32_t(index)].body >= 0)
            bodiesTouched.push_back(records[uint32_t(index)].body);
    }
    // Each body is rebuilt once, however many colliders touched it: two boxes joining body 3 list
    // 3 twice, and one entry remains.
    std::sort(bodiesTouched.begin(), bodiesTouched.end());
    bodiesTouched.erase(std::unique(bodiesTouched.begin(), bodiesTouched.end()),
                        bodiesTouched.end());
    for (int b : bodiesTouched)
        if (bodies[uint32_t(b)].body) buildBody(b);
}

}  // namespace vr
