#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <limits>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/core/SlotPool.h"
#include "platform/physics/CapsuleBox.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/SparingBroadphase.h"
#include "platform/physics/SphereGap.h"
#include "platform/physics/TriggerTracker.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace vr {

namespace {

// Broadphase groups (above Bullet's own bits). Only dynamic bodies need pairs from the
// broadphase, for their collisions; triggers and movers are found by direct queries, so they
// stay out of the pair cache and cost nothing in the step. Every pair the groups allow has a
// dynamic body on a side, so while there is none the broadphase need not look for pairs.
constexpr int kStaticGroup = 1 << 6;
constexpr int kDynamicGroup = 1 << 7;
constexpr int kKinematicGroup = 1 << 8;
constexpr int kQueryGroup = 1 << 9;
constexpr int kNoPairs = 0;

constexpr float kMinHalfExtent = 1e-3f;
constexpr btScalar kNoBound = std::numeric_limits<btScalar>::quiet_NaN();

// Bullet's pools are made up front for thousands of touching pairs (4.4 MB); a run has a few
// dozen at most, and a full pool falls back to the heap rather than failing.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion toBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
Quat fromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
btTransform transformOf(Vec3 p, const Quat& q) {
    return btTransform(toBt(q), toBt(p));
}

std::unique_ptr<btConvexShape> makeShape(ColliderShape kind, const ScaledShape& s) {
    switch (kind) {
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(s.radius);
        case ColliderShape::Capsule:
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

struct PhysicsWorld::Impl {
    // How a collider takes part: fixed in place (but following its object when code moves it),
    // riding on its object's body or mover as an object of its own, as a part of its body's
    // shape, or as a mover's own capsule. Detached: between its body leaving and itself leaving.
    enum class Ride { Static, Rider, BodyPart, Mover, Detached };

    struct Record {
        Collider* collider = nullptr;  // null: a free slot
        SceneObject* object = nullptr;
        ObjectRef ref;
        uint64_t serial = 0;
        Ride ride = Ride::Detached;
        int body = -1;   // the body it rides on or belongs to
        int mover = -1;  // the mover it rides on, or is
        Vec3 offset{0};  // the scaled center, in the object's axes
        Vec3 placedScale{1};
        Mat4 placedAt{0};
        uint32_t placedStamp = 0;  // a mover's: its object's world stamp when placed
        // The shape's bounds last given to the broadphase (NaN: none yet).
        btVector3 boundsLo{kNoBound, kNoBound, kNoBound}, boundsHi{kNoBound, kNoBound, kNoBound};
        std::unique_ptr<btConvexShape> shape;
        std::unique_ptr<btCollisionObject> bt;
        bool trigger() const { return collider->isTrigger; }
    };

    struct BodyRecord {
        PhysicsBody* body = nullptr;  // null: a free slot
        SceneObject* object = nullptr;
        std::unique_ptr<btRigidBody> rb;
        bool inWorld = false;
        std::unique_ptr<btCompoundShape> compound;
        std::vector<int> parts;   // solid colliders, in compound child order
        std::vector<int> riders;  // triggers on the object
        // What the body was built from, to notice when code changes it.
        float mass = 1;
        bool kinematic = false;
        bool gravity = true;
        Vec3 scale{1};
        // Where the body last put its object, to notice when code moves it.
        Vec3 placedPos{0};
        Quat placedRot{1, 0, 0, 0};
    };

    struct MoverRecord {
        CharacterMover* mover = nullptr;  // null: a free slot
        int record = -1;
        std::vector<int> riders;
        std::unique_ptr<btCapsuleShape> probe;
        float probeRadius = 0, probeCylinder = 0;
        // Never in the world: only placed for contact queries.
        std::unique_ptr<btCollisionObject> probeObject;
    };

    explicit Impl(const PhysicsSettings& s)
        : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
        world.setGravity(toBt(s.gravity));
        // Static colliders sleep; their bounds are updated when sync moves them.
        world.setForceUpdateAllAabbs(false);
    }

    ~Impl() {
        for (Record& r : records.all())
            if (r.bt) world.removeCollisionObject(r.bt.get());
        for (uint32_t i = 0; i < bodies.size(); ++i) detachBody(int(i));
    }

    // --- records ---------------------------------------------------------------------------

    int newRecord(Collider& c) {
        const int index = int(records.acquire());
        Record& r = records[uint32_t(index)];
        r.collider = &c;
        r.object = &c.object();
        r.ref = c.object().ref();
        r.serial = nextSerial++;
        return index;
    }

    void freeRecord(int index) {
        records[uint32_t(index)] = Record{};
        records.release(uint32_t(index));
    }

    TriggerSide sideOf(const Record& r) const {
        return TriggerSide{r.serial, r.collider, r.ref, r.object->id()};
    }

    int joinedBodyOf(const SceneObject& o) const {
        PhysicsBody* b = o.find<PhysicsBody>();
        return b && b->physicsHandle.joined() ? b->physicsHandle.index : -1;
    }
    int joinedMoverOf(const SceneObject& o, const Collider* except) const {
        for (auto& c : o.components())
            if (auto* m = dynamic_cast<CharacterMover*>(c.get());
                m && m != except && m->physicsHandle.joined())
                return records[uint32_t(m->physicsHandle.index)].mover;
        return -1;
    }

    // Puts a record's collider into the world in the way its object asks for now.
    void place(int index) {
        Record& r = records[uint32_t(index)];
        SceneObject& o = *r.object;
        const Vec3 scale = o.lossyScale();
        const ScaledShape dims = scaledShape(*r.collider, scale);
        r.offset = dims.center;
        r.placedScale = scale;
        r.shape = makeShape(r.collider->shape, dims);
        r.body = -1;
        if (r.ride != Ride::Mover) r.mover = joinedMoverOf(o, r.collider);
        if (r.ride != Ride::Mover && r.mover < 0) r.body = joinedBodyOf(o);

        if (r.ride == Ride::Mover) {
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
        const Quat rot = turnsFreely(r) ? Quat(1, 0, 0, 0) : o.rotation();
        const int flags = btCollisionObject::CF_STATIC_OBJECT |
                          (r.trigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0);
        addOwnObject(r, index, o.position() + rot * r.offset, rot, flags,
                     r.trigger() ? kQueryGroup : kStaticGroup,
                     r.trigger() ? kNoPairs : kDynamicGroup);
        r.bt->setActivationState(ISLAND_SLEEPING);
    }

    void placeRider(Record& r, Vec3 pos, const Quat& rot) {
        const int flags = btCollisionObject::CF_KINEMATIC_OBJECT |
                          (r.trigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0);
        addOwnObject(r, int(&r - records.all().data()), pos + rot * r.offset, rot, flags,
                     r.trigger() ? kQueryGroup : kKinematicGroup,
                     r.trigger() ? kNoPairs : kDynamicGroup);
    }

    void addOwnObject(Record& r, int index, Vec3 pos, const Quat& rot, int flags, int group,
                      int mask) {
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
    void unplace(int index) {
        Record& r = records[uint32_t(index)];
        if (r.ride == Ride::Static) removeStatic(index);
        if (r.bt) {
            world.removeCollisionObject(r.bt.get());
            r.bt.reset();
        }
        if (r.mover >= 0 && r.ride == Ride::Rider)
            std::erase(movers[uint32_t(r.mover)].riders, index);
        if (r.body >= 0 && r.ride == Ride::Rider)
            std::erase(bodies[uint32_t(r.body)].riders, index);
        if (r.body >= 0 && r.ride == Ride::BodyPart) {
            // The body's shape refers to this part's: out of the world until it is rebuilt.
            detachBody(r.body);
            std::erase(bodies[uint32_t(r.body)].parts, index);
        }
        if (r.ride != Ride::Mover) {
            r.ride = Ride::Detached;
            r.mover = -1;
        }
        r.body = -1;
        r.shape.reset();
    }

    // The colliders already on an object that gained or lost a body or a mover ride anew.
    void rebind(SceneObject& o) {
        std::vector<int> bodiesTouched;
        for (auto& c : o.components()) {
            auto* col = dynamic_cast<Collider*>(c.get());
            if (!col || dynamic_cast<CharacterMover*>(col) || !col->physicsHandle.joined())
                continue;
            const int index = col->physicsHandle.index;
            if (records[uint32_t(index)].body >= 0)
                bodiesTouched.push_back(records[uint32_t(index)].body);
            unplace(index);
            place(index);
            if (records[uint32_t(index)].body >= 0)
                bodiesTouched.push_back(records[uint32_t(index)].body);
        }
        std::sort(bodiesTouched.begin(), bodiesTouched.end());
        bodiesTouched.erase(std::unique(bodiesTouched.begin(), bodiesTouched.end()),
                            bodiesTouched.end());
        for (int b : bodiesTouched)
            if (bodies[uint32_t(b)].body) buildBody(b);
    }

    // --- bodies ----------------------------------------------------------------------------

    void detachBody(int index) {
        BodyRecord& b = bodies[uint32_t(index)];
        if (!b.inWorld) return;
        world.removeRigidBody(b.rb.get());
        b.inWorld = false;
    }

    // (Re)builds a body's rigid body from its settings and solid parts, where its object is.
    void buildBody(int index) {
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
            b.rb->setCollisionFlags(b.rb->getCollisionFlags() |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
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

    bool bodyChanged(const BodyRecord& b) const {
        return b.mass != b.body->mass || b.kinematic != b.body->isKinematic ||
               b.gravity != b.body->useGravity || b.scale != b.object->lossyScale();
    }

    // Before a step: bodies take what code did to them and their objects since the last one.
    void prepareBodies() {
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
    void prepareMovers() {
        for (const MoverRecord& m : movers.all()) {
            if (!m.mover) continue;
            const SceneObject& o = m.mover->object();
            Record& own = records[uint32_t(m.record)];
            if (o.worldStamp() == own.placedStamp) continue;  // placed by its last move
            placeMover(m, own, o);
        }
    }

    // After a step: dynamic bodies put their objects where the step took them.
    void writeBackBodies() {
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

    void placeMover(const MoverRecord& m, Record& own, const SceneObject& o) {
        const Vec3 pos = o.position();
        const Quat rot = o.rotation();
        moveRider(own, pos, rot);
        for (int r : m.riders) moveRider(records[uint32_t(r)], pos, rot);
        own.placedStamp = o.worldStamp();
    }

    void moveRider(Record& r, Vec3 pos, const Quat& rot) {
        const Quat shapeRot = r.ride == Ride::Mover ? Quat(1, 0, 0, 0) : rot;
        r.bt->setWorldTransform(transformOf(pos + rot * r.offset, shapeRot));
        refreshBounds(r);
    }

    // Tells the broadphase about a moved object only when its bounds changed: a ball turning
    // about its centre keeps its box, and every update of the tree costs a search for new pairs.
    void refreshBounds(Record& r) {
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
    void giveBounds(btCollisionObject& o, btVector3 lo, btVector3 hi) {
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                                  gContactBreakingThreshold);
        lo -= threshold;
        hi += threshold;
        if (!o.isStaticObject() && !((hi - lo).length2() < btScalar(1e12)))
            return world.updateSingleAabb(&o);
        broadphase.setAabb(o.getBroadphaseHandle(), lo, hi, &dispatcher);
    }

    // A static trigger makes no pairs and is only ever a candidate of a query that then tests
    // the shapes themselves, so bounds larger than its own cost nothing but a candidate more.
    // It is given bounds that hold it however it turns about its centre, and the broadphase
    // hears of it again only when it leaves them: a pickup spinning in place is told once.
    void refreshTriggerBounds(Record& r) {
        const btCollisionShape& shape = *r.bt->getCollisionShape();
        const btTransform& at = r.bt->getWorldTransform();
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                                  gContactBreakingThreshold);
        btVector3 lo, hi;
        shape.getAabb(at, lo, hi);
        lo -= threshold;
        hi += threshold;
        btBroadphaseProxy& proxy = *r.bt->getBroadphaseHandle();
        const btVector3 &held = proxy.m_aabbMin, &heldHi = proxy.m_aabbMax;
        if (held.x() <= lo.x() && held.y() <= lo.y() && held.z() <= lo.z() &&
            hi.x() <= heldHi.x() && hi.y() <= heldHi.y() && hi.z() <= heldHi.z())
            return;
        btVector3 center;
        btScalar radius;
        shape.getBoundingSphere(center, radius);
        center = at * center;
        const btVector3 reach = threshold + btVector3(radius, radius, radius);
        broadphase.setAabb(&proxy, center - reach, center + reach, &dispatcher);
    }

    // --- static colliders ------------------------------------------------------------------

    // The static colliders are also listed apart, in record order, each with its object's
    // world stamp when placed: the look for statics that code moved, twice a frame, walks this
    // short list instead of every record.
    struct StaticEntry {
        SceneObject* object = nullptr;
        uint32_t stamp = 0;
        int record = -1;
        // What its place was made of, for a collider whose turn means nothing (turnsFreely):
        // while these stay, only its turn can have changed.
        const SceneObject* parent = nullptr;
        uint32_t parentStamp = 0;
        Vec3 localPos{0}, localScale{1};
    };

    // A static trigger sphere centred on its object: however the object turns, the sphere
    // covers the same space and its bounds stay put, so Bullet is given it unturned and a turn
    // of its object (a pickup spinning in place) is no move at all. Neither its world matrix
    // nor its rotation need be worked out for it.
    static bool turnsFreely(const Record& r) {
        return r.trigger() && r.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
               r.offset == Vec3(0);
    }
    static void notePlace(StaticEntry& e) {
        const SceneObject& o = *e.object;
        e.parent = o.parent();
        e.parentStamp = e.parent ? e.parent->worldStamp() : 0;
        e.localPos = o.localPosition();
        e.localScale = o.localScale();
    }
    static bool onlyTurned(const StaticEntry& e) {
        const SceneObject& o = *e.object;
        return o.parent() == e.parent && (!e.parent || e.parent->worldStamp() == e.parentStamp) &&
               o.localPosition() == e.localPos && o.localScale() == e.localScale;
    }

    std::vector<StaticEntry>::iterator staticSlot(int index) {
        return std::lower_bound(statics.begin(), statics.end(), index,
                                [](const StaticEntry& e, int i) { return e.record < i; });
    }
    void addStatic(int index, uint32_t stamp) {
        SceneObject* o = records[uint32_t(index)].object;
        StaticEntry& e = *statics.insert(staticSlot(index), {o, stamp, index});
        notePlace(e);
        o->watch();
    }
    void removeStatic(int index) {
        const auto at = staticSlot(index);
        if (at == statics.end() || at->record != index) return;
        at->object->unwatch();
        statics.erase(at);
    }

    void syncStatics() {
        // Every static's object is watched, so while the count of watched moves stands still,
        // no static's stamp has changed since the last look. Taken before the look: a move
        // during it is seen by the next.
        const uint32_t moves = SceneObject::watchedMoves();
        if (staticsLooked && moves == staticsLookedAt) return;
        staticsLooked = true;
        staticsLookedAt = moves;
        for (size_t k = 0; k < statics.size(); ++k) {
            StaticEntry& e = statics[k];
            const int i = e.record;
            Record& r = records[uint32_t(i)];
            const bool free = turnsFreely(r);
            if (free && onlyTurned(e)) continue;
            const uint32_t stamp = e.object->worldStamp();
            if (stamp == e.stamp) continue;
            e.stamp = stamp;
            if (free) notePlace(e);
            const Mat4& at = r.object->worldMatrix();
            if (at == r.placedAt) continue;
            const Vec3 scale = r.object->lossyScale();
            if (scale != r.placedScale) {
                // Placed anew, it takes this same place in the list.
                unplace(i);
                place(i);
                continue;
            }
            r.placedAt = at;
            const Quat rot = free ? Quat(1, 0, 0, 0) : r.object->rotation();
            r.bt->setWorldTransform(transformOf(Vec3(at[3]) + rot * r.offset, rot));
            if (r.trigger())
                refreshTriggerBounds(r);
            else
                refreshBounds(r);
        }
    }

    // --- queries ---------------------------------------------------------------------------

    // The record a contact's side stands for, or -1 (an empty body, a slot in transition).
    int recordOf(const btCollisionObjectWrapper* w) const {
        const btCollisionObject* o = w->getCollisionObject();
        if (o->getUserIndex() >= 0) return o->getUserIndex();
        const int b = o->getUserIndex2();
        if (b < 0 || uint32_t(b) >= bodies.size()) return -1;
        const auto& parts = bodies[uint32_t(b)].parts;
        return w->m_index >= 0 && size_t(w->m_index) < parts.size() ? parts[size_t(w->m_index)]
                                                                    : -1;
    }
    const SceneObject* objectOf(const btCollisionObject* o) const {
        if (o->getUserIndex() >= 0) return records[uint32_t(o->getUserIndex())].object;
        const int b = o->getUserIndex2();
        return b >= 0 ? bodies[uint32_t(b)].object : nullptr;
    }
    // Whether a candidate can block a mover of `self`: solid, and not of the mover's object.
    bool blocks(const btCollisionObject* o, const SceneObject* self) const {
        if (o->getUserIndex() >= 0) {
            const Record& r = records[uint32_t(o->getUserIndex())];
            return r.collider && !r.trigger() && r.object != self;
        }
        const int b = o->getUserIndex2();
        return b >= 0 && !bodies[uint32_t(b)].parts.empty() && bodies[uint32_t(b)].object != self;
    }

    struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
        SweepCallback(const Impl& w, const SceneObject* self)
            : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)),
              w(w),
              self(self) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return w.blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self);
        }
        const Impl& w;
        const SceneObject* self;
    };

    // Whether any solid the mover's sweep could meet lies near the box the sweep passes
    // through. Bullet's sweep tests only the colliders whose tree bounds its moving box
    // crosses, and each of those bounds meets this box; the box is widened by far more than
    // the sweep's rounding, so a "no" here is a sweep that hits nothing.
    struct BlockerSearch : btBroadphaseAabbCallback {
        BlockerSearch(const Impl& w, const SceneObject* self) : w(w), self(self) {}
        bool process(const btBroadphaseProxy* proxy) override {
            if (!found &&
                w.blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self))
                found = true;
            return true;
        }
        const Impl& w;
        const SceneObject* self;
        bool found = false;
    };
    // With the surroundings a contact query has just found, a sweep inside the box it looked
    // in is told from the solids it found there: the same ones a search would meet.
    bool sweepMeetsNothing(const Record& r, const btTransform& from, const btTransform& to,
                           const MoverSurroundings* near) {
        btVector3 lo, hi, toLo, toHi;
        r.shape->getAabb(from, lo, hi);
        r.shape->getAabb(to, toLo, toHi);
        lo.setMin(toLo);
        hi.setMax(toHi);
        const btVector3 a = lo.absolute(), b = hi.absolute();
        const btScalar far = std::max({a.x(), a.y(), a.z(), b.x(), b.y(), b.z()});
        const btScalar widen = btScalar(1e-3) + btScalar(1e-5) * far;
        lo -= btVector3(widen, widen, widen);
        hi += btVector3(widen, widen, widen);
        const btDbvtVolume swept = btDbvtVolume::FromMM(lo, hi);
        if (near && btDbvtVolume::FromMM(toBt(near->lo), toBt(near->hi)).Contain(swept)) {
            for (const MoverSurroundings::Bounds& s : near->solids)
                if (Intersect(btDbvtVolume::FromMM(toBt(s.lo), toBt(s.hi)), swept)) return false;
            return true;
        }
        BlockerSearch search(*this, r.object);
        broadphase.aabbTest(lo, hi, search);
        return !search.found;
    }

    // Adds a surface near the mover; of surfaces facing the same way, the nearest is kept.
    static void addSurface(std::vector<MoverContact>& out, Vec3 normal, float separation,
                           Vec3 point) {
        for (MoverContact& c : out)
            if (glm::dot(c.normal, normal) > 0.9999f) {
                if (separation < c.separation) c = {normal, separation, point};
                return;
            }
        out.push_back({normal, separation, point});
    }

    struct SurfaceCallback : btCollisionWorld::ContactResultCallback {
        SurfaceCallback(const btCollisionObject* probe, float reach, std::vector<MoverContact>& out)
            : probe(probe), reach(reach), out(out) {}
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            // The normal on B points from B toward A.
            Vec3 n = fromBt(cp.m_normalWorldOnB);
            Vec3 point = fromBt(cp.getPositionWorldOnB());
            if (a->getCollisionObject() != probe) {
                n = -n;
                point = fromBt(cp.getPositionWorldOnA());
            }
            const float len = glm::length(n);
            if (len < 1e-6f) return 0;
            addSurface(out, n / len, cp.getDistance() + reach, point);
            return 0;
        }
        const btCollisionObject* probe;
        float reach;
        std::vector<MoverContact>& out;
    };

    // A sphere or a capsule as a segment grown by a radius (a sphere's segment has no length).
    struct Round {
        Vec3 a{0}, b{0};
        float radius = 0;
    };
    static std::optional<Round> roundOf(const btCollisionObject& o) {
        const btCollisionShape& shape = *o.getCollisionShape();
        const Vec3 center = fromBt(o.getWorldTransform().getOrigin());
        if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE)
            return Round{center, center,
                         float(static_cast<const btSphereShape&>(shape).getRadius())};
        if (shape.getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return std::nullopt;
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        const Vec3 axis =
            fromBt(o.getWorldTransform().getBasis().getColumn(1)) * float(capsule.getHalfHeight());
        return Round{center - axis, center + axis, float(capsule.getRadius())};
    }
    static RoundedBox boxOf(const btCollisionObject& o) {
        const auto& shape = static_cast<const btBoxShape&>(*o.getCollisionShape());
        const btTransform& at = o.getWorldTransform();
        RoundedBox b;
        b.center = fromBt(at.getOrigin());
        for (int i = 0; i < 3; ++i) b.axes[i] = fromBt(at.getBasis().getColumn(i));
        b.halfExtents = fromBt(shape.getHalfExtentsWithMargin());
        b.rounding = shape.getMargin();
        return b;
    }

    // The solids a mover's ray may meet, among those whose bounds meet the ray's. A box is met
    // exactly in its own frame: far from the origin, Bullet's convex ray cast of a short ray
    // against a long box can miss it altogether. Every other shape is Bullet's own ray test.
    struct RaySearch : btBroadphaseAabbCallback {
        RaySearch(const Impl& w, const SceneObject* self, const btVector3& from,
                  const btVector3& to)
            : w(w), self(self), from(from), to(to), bullet(from, to) {}
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (!w.blocks(o, self)) return true;
            if (o->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) {
                btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), from),
                                                btTransform(btMatrix3x3::getIdentity(), to), o,
                                                o->getCollisionShape(), o->getWorldTransform(),
                                                bullet);
                return true;
            }
            const auto hit = rayBoxHit(fromBt(from), fromBt(to), boxOf(*o));
            if (hit && (!box || hit->fraction < box->fraction)) box = hit;
            return true;
        }
        const Impl& w;
        const SceneObject* self;
        const btVector3 from, to;
        btCollisionWorld::ClosestRayResultCallback bullet;
        std::optional<RayBoxHit> box;
    };

    // The exact contact of a capsule and a box, when `capsule` and `box` are those shapes and
    // the capsule does not reach into the box's inner part.
    static std::optional<CapsuleBoxContact> capsuleMeetsBox(const btCollisionObject& capsule,
                                                            const btCollisionObject& box) {
        if (capsule.getCollisionShape()->getShapeType() != CAPSULE_SHAPE_PROXYTYPE ||
            box.getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE)
            return std::nullopt;
        const Round c = *roundOf(capsule);
        return capsuleBoxContact(c.a, c.b, c.radius, boxOf(box));
    }

    // Whether a sphere or capsule touches a box, a sphere, or (for a sphere) a capsule, when the
    // exact queries tell it clearly; empty when the gap is within a hair of nothing (there the
    // physics library's own rounding decides) and for any other pair.
    static std::optional<bool> roundTouches(const Round& round, const btCollisionObject& other) {
        constexpr float kClear = 1e-4f;
        const auto clearly = [](float gap) -> std::optional<bool> {
            if (std::fabs(gap) > kClear) return gap < 0;
            return std::nullopt;
        };
        switch (other.getCollisionShape()->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE: {
                const RoundedBox box = boxOf(other);
                if (const auto c = capsuleBoxContact(round.a, round.b, round.radius, box))
                    return clearly(c->distance);
                // The segment reaches into the inner box: the shapes overlap by about the radius
                // and the rounding together.
                if (kCapsuleBoxDeep - round.radius - box.rounding < -kClear) return true;
                return std::nullopt;
            }
            case SPHERE_SHAPE_PROXYTYPE:
            case CAPSULE_SHAPE_PROXYTYPE: {
                const Round o = *roundOf(other);
                if (o.a == o.b)
                    return clearly(sphereCapsuleGap(o.a, o.radius, round.a, round.b, round.radius));
                if (round.a == round.b)
                    return clearly(sphereCapsuleGap(round.a, round.radius, o.a, o.b, o.radius));
                return std::nullopt;
            }
            default:
                return std::nullopt;
        }
    }

    // The solid colliders whose bounds meet the mover's probe, in the broadphase's order. A
    // box that the probe touches without reaching its inner part is met exactly and cheaply;
    // every other pair, and a box only near the probe, goes to Bullet's own pair test.
    struct SurfaceSearch : btBroadphaseAabbCallback {
        SurfaceSearch(Impl& w, const SceneObject* self, btCollisionObject* probe, float reach,
                      std::vector<MoverContact>& out)
            : w(w), self(self), probe(probe), bullet(probe, reach, out), reach(reach), out(out) {}
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o == probe || !w.blocks(o, self)) return true;
            if (const auto c = capsuleMeetsBox(*probe, *o); c && c->distance <= 0)
                addSurface(out, c->normal, c->distance + reach, c->point);
            else
                w.world.contactPairTest(probe, o, bullet);
            return true;
        }
        Impl& w;
        const SceneObject* self;
        btCollisionObject* probe;
        SurfaceCallback bullet;
        float reach;
        std::vector<MoverContact>& out;
    };

    // A search of a box wider than the probe's: it keeps the bounds of every solid it meets,
    // and hands those in the probe's own box to the probe's search, in the order it meets them,
    // which is the order a search of the probe's box alone would have.
    struct WideSurfaceSearch : btBroadphaseAabbCallback {
        WideSurfaceSearch(SurfaceSearch& search, const btDbvtVolume& probeBox,
                          MoverSurroundings& near)
            : search(search), probeBox(probeBox), near(near) {}
        bool process(const btBroadphaseProxy* proxy) override {
            if (!search.w.blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject),
                                 search.self))
                return true;
            const btDbvtVolume& bounds = static_cast<const btDbvtProxy*>(proxy)->leaf->volume;
            near.solids.push_back({fromBt(bounds.Mins()), fromBt(bounds.Maxs())});
            if (Intersect(bounds, probeBox)) search.process(proxy);
            return true;
        }
        SurfaceSearch& search;
        const btDbvtVolume probeBox;
        MoverSurroundings& near;
    };

    struct TriggerCallback : btCollisionWorld::ContactResultCallback {
        TriggerCallback(const Impl& w, const btCollisionObject* source, bool sourceTrigger,
                        std::vector<TriggerTracker::Pair>& found)
            : w(w),
              source(source),
              self(w.objectOf(source)),
              sourceTrigger(sourceTrigger),
              found(found) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (w.objectOf(o) == self) return false;
            if (o->getUserIndex() >= 0) {
                const Record& r = w.records[uint32_t(o->getUserIndex())];
                return r.collider && r.ride != Ride::Detached && (sourceTrigger || r.trigger());
            }
            // A body's shape is made of its solid parts only.
            const int b = o->getUserIndex2();
            return sourceTrigger && b >= 0 && !w.bodies[uint32_t(b)].parts.empty();
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            if (cp.getDistance() <= 0) touch(w.recordOf(a), w.recordOf(b));
            return 0;
        }
        void touch(int ra, int rb) {
            if (ra < 0 || rb < 0) return;
            const Record& x = w.records[uint32_t(ra)];
            const Record& y = w.records[uint32_t(rb)];
            if (!x.collider || !y.collider || x.object == y.object) return;
            if (!x.trigger() && !y.trigger()) return;
            found.emplace_back(w.sideOf(x), w.sideOf(y));
        }
        const Impl& w;
        const btCollisionObject* source;
        const SceneObject* self;
        bool sourceTrigger;
        std::vector<TriggerTracker::Pair>& found;
    };

    // A sphere's or a capsule's trigger contacts, as Bullet's contact test finds them and in its
    // order, but a box, sphere or capsule clearly touched or clearly apart is decided by the
    // exact queries; only a shape within a hair of the source, or a pair the exact queries do
    // not cover, is left to Bullet.
    struct RoundTriggerSearch : btBroadphaseAabbCallback {
        RoundTriggerSearch(Impl& w, btCollisionObject* source, const Round& round,
                           TriggerCallback& cb)
            : w(w), source(source), round(round), cb(cb) {}
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o == source || !cb.needsCollision(o->getBroadphaseHandle())) return true;
            if (const auto touches = roundTouches(round, *o)) {
                if (*touches) cb.touch(source->getUserIndex(), o->getUserIndex());
                return true;
            }
            w.world.contactPairTest(source, o, cb);
            return true;
        }
        Impl& w;
        btCollisionObject* source;
        Round round;
        TriggerCallback& cb;
    };

    // The trigger pairs of one moving collider.
    void findTriggers(const Record& r, std::vector<TriggerTracker::Pair>& found) {
        if (!r.collider || !r.bt) return;
        TriggerCallback cb(*this, r.bt.get(), r.trigger(), found);
        if (const auto round = roundOf(*r.bt)) {
            btVector3 lo, hi;
            r.shape->getAabb(r.bt->getWorldTransform(), lo, hi);
            RoundTriggerSearch search(*this, r.bt.get(), *round, cb);
            broadphase.aabbTest(lo, hi, search);
        } else {
            world.contactTest(r.bt.get(), cb);
        }
    }

    // Finds the trigger pairs of every moving collider: the movers, what rides on them and on
    // bodies, and the bodies' own shapes. The tracker keys what is found by its pair, so the
    // order in which colliders are asked does not matter.
    void triggerPass() {
        std::vector<TriggerTracker::Pair> found;
        for (const MoverRecord& m : movers.all()) {
            if (!m.mover) continue;
            findTriggers(records[uint32_t(m.record)], found);
            for (int r : m.riders) findTriggers(records[uint32_t(r)], found);
        }
        for (const BodyRecord& b : bodies.all()) {
            if (!b.body) continue;
            for (int r : b.riders) findTriggers(records[uint32_t(r)], found);
            if (!b.inWorld || b.parts.empty()) continue;
            TriggerCallback cb(*this, b.rb.get(), false, found);
            world.contactTest(b.rb.get(), cb);
        }
        tracker.update(std::move(found), [](uint64_t) { return true; });
    }

    // Finds the trigger pairs of the movers that moved since the last pass, and of what rides
    // on them.
    void moverPass() {
        // A mover and its few riders: a short list beats a tree here.
        std::vector<uint64_t> sources;
        std::vector<TriggerTracker::Pair> found;
        for (int m : movedMovers) {
            const MoverRecord& mr = movers[uint32_t(m)];
            if (!mr.mover) continue;
            const auto ask = [&](int index) {
                const Record& r = records[uint32_t(index)];
                sources.push_back(r.serial);
                findTriggers(r, found);
            };
            ask(mr.record);
            for (int r : mr.riders) ask(r);
        }
        movedMovers.clear();
        if (sources.empty()) return;
        tracker.update(std::move(found), [&](uint64_t serial) {
            return std::find(sources.begin(), sources.end(), serial) != sources.end();
        });
    }

    btDefaultCollisionConfiguration configuration{poolSizes()};
    btCollisionDispatcher dispatcher;
    SparingBroadphase broadphase{kDynamicGroup};
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world;
    btEmptyShape emptyShape;

    // A freed slot is reset to its default (null owner) before it goes back to its pool.
    SlotPool<Record> records;
    SlotPool<BodyRecord> bodies;
    SlotPool<MoverRecord> movers;
    std::vector<StaticEntry> statics;
    // The count of watched moves at the last look at the statics.
    uint32_t staticsLookedAt = 0;
    bool staticsLooked = false;
    std::vector<int> movedMovers;
    bool sparingSweeps = true;
    bool sparingSteps = true;
    TriggerTracker tracker;
    uint64_t nextSerial = 1;
};

PhysicsWorld::PhysicsWorld(PhysicsSettings s) : settings(s), impl(std::make_unique<Impl>(s)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step() {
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
    impl->moverPass();
    return impl->tracker.take();
}

void PhysicsWorld::addCollider(Collider& c) {
    if (c.physicsHandle.joined()) return;
    const int index = impl->newRecord(c);
    c.physicsHandle.index = index;
    impl->place(index);
    const int body = impl->records[uint32_t(index)].body;
    if (impl->records[uint32_t(index)].ride == Impl::Ride::BodyPart) impl->buildBody(body);
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (!c.physicsHandle.joined()) return;
    const int index = c.physicsHandle.index;
    Impl::Record& r = impl->records[uint32_t(index)];
    impl->tracker.removed(r.serial, r.object->isDestroyed());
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
    if (!b.rb) impl->buildBody(index);
}

void PhysicsWorld::removeBody(PhysicsBody& body) {
    if (!body.physicsHandle.joined()) return;
    const int index = body.physicsHandle.index;
    Impl::BodyRecord& b = impl->bodies[uint32_t(index)];
    SceneObject& o = *b.object;
    const std::vector<int> riding = [&] {
        std::vector<int> all = b.parts;
        all.insert(all.end(), b.riders.begin(), b.riders.end());
        return all;
    }();
    for (int r : riding) impl->unplace(r);
    impl->detachBody(index);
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
    const int index = impl->newRecord(mover);
    Impl::Record& r = impl->records[uint32_t(index)];
    r.ride = Impl::Ride::Mover;
    r.mover = m;
    impl->movers[uint32_t(m)].mover = &mover;
    impl->movers[uint32_t(m)].record = index;
    mover.physicsHandle.index = index;
    impl->place(index);
    impl->rebind(mover.object());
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
    const std::vector<int> riding = impl->movers[uint32_t(m)].riders;
    for (int rr : riding) impl->unplace(rr);
    impl->unplace(index);
    impl->freeRecord(index);
    impl->movers[uint32_t(m)] = Impl::MoverRecord{};
    impl->movers.release(uint32_t(m));
    mover.physicsHandle.index = -1;
    if (!destroyed) {
        for (int rr : riding) impl->place(rr);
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
    if (!body.physicsHandle.joined()) return;
    btRigidBody& rb = *impl->bodies[uint32_t(body.physicsHandle.index)].rb;
    rb.setLinearVelocity(toBt(v));
    rb.activate(true);
}

Vec3 PhysicsWorld::moverCenter(const CharacterMover& mover) const {
    const SceneObject& o = mover.object();
    return o.position() + o.rotation() * scaledShape(mover, o.lossyScale()).center;
}

MoverSweep PhysicsWorld::sweepMover(const CharacterMover& mover, Vec3 from, Vec3 to,
                                    const MoverSurroundings* near) {
    MoverSweep out;
    if (!mover.physicsHandle.joined() || glm::length(to - from) < 1e-7f) return out;
    const Impl::Record& r = impl->records[uint32_t(mover.physicsHandle.index)];
    const btTransform start(btMatrix3x3::getIdentity(), toBt(from));
    const btTransform end(btMatrix3x3::getIdentity(), toBt(to));
    if (impl->sparingSweeps && impl->sweepMeetsNothing(r, start, end, near)) return out;
    Impl::SweepCallback cb(*impl, r.object);
    impl->world.convexSweepTest(r.shape.get(), start, end, cb);
    if (!cb.hasHit()) return out;
    out.hit = true;
    out.fraction = cb.m_closestHitFraction;
    out.point = fromBt(cb.m_hitPointWorld);
    const Vec3 n = fromBt(cb.m_hitNormalWorld);
    const float len = glm::length(n);
    out.normal = len > 1e-6f ? n / len : glm::normalize(from - to);
    return out;
}

MoverSweep PhysicsWorld::rayForMover(const CharacterMover& mover, Vec3 from, Vec3 to) {
    MoverSweep out;
    if (!mover.physicsHandle.joined() || glm::length(to - from) < 1e-7f) return out;
    const Impl::Record& r = impl->records[uint32_t(mover.physicsHandle.index)];
    Impl::RaySearch search(*impl, r.object, toBt(from), toBt(to));
    btVector3 lo = toBt(from), hi = lo;
    lo.setMin(toBt(to));
    hi.setMax(toBt(to));
    impl->broadphase.aabbTest(lo, hi, search);
    const btCollisionWorld::ClosestRayResultCallback& bullet = search.bullet;
    const bool boxFirst =
        search.box && (!bullet.hasHit() || search.box->fraction <= bullet.m_closestHitFraction);
    if (!boxFirst && !bullet.hasHit()) return out;
    out.hit = true;
    if (!boxFirst) {
        out.fraction = bullet.m_closestHitFraction;
        out.point = fromBt(bullet.m_hitPointWorld);
        const Vec3 n = fromBt(bullet.m_hitNormalWorld);
        const float len = glm::length(n);
        out.normal = len > 1e-6f ? n / len : glm::normalize(from - to);
        return out;
    }
    out.fraction = search.box->fraction;
    out.point = search.box->point;
    out.normal = search.box->normal;
    return out;
}

void PhysicsWorld::moverContacts(const CharacterMover& mover, Vec3 center, float reach,
                                 std::vector<MoverContact>& out, MoverSurroundings* near,
                                 float look) {
    if (!mover.physicsHandle.joined()) return;
    const Impl::Record& r = impl->records[uint32_t(mover.physicsHandle.index)];
    Impl::MoverRecord& m = impl->movers[uint32_t(r.mover)];
    const auto* capsule = static_cast<const btCapsuleShape*>(r.shape.get());
    const float radius = capsule->getRadius() + reach;
    const float cylinder = 2 * capsule->getHalfHeight();
    if (!m.probe || m.probeRadius != radius || m.probeCylinder != cylinder) {
        m.probe = std::make_unique<btCapsuleShape>(radius, cylinder);
        m.probeRadius = radius;
        m.probeCylinder = cylinder;
        if (!m.probeObject) m.probeObject = std::make_unique<btCollisionObject>();
        m.probeObject->setCollisionShape(m.probe.get());
    }
    btCollisionObject& probe = *m.probeObject;
    probe.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), toBt(center)));
    btVector3 lo, hi;
    m.probe->getAabb(probe.getWorldTransform(), lo, hi);
    Impl::SurfaceSearch search(*impl, r.object, &probe, reach, out);
    if (!near || !impl->sparingSweeps) {
        impl->broadphase.aabbTest(lo, hi, search);
        return;
    }
    const btVector3 wide(look, look, look);
    near->lo = fromBt(lo - wide);
    near->hi = fromBt(hi + wide);
    near->solids.clear();
    Impl::WideSurfaceSearch wideSearch(search, btDbvtVolume::FromMM(lo, hi), *near);
    impl->broadphase.aabbTest(lo - wide, hi + wide, wideSearch);
}

void PhysicsWorld::moverMoved(CharacterMover& mover) {
    if (!mover.physicsHandle.joined()) return;
    const int index = mover.physicsHandle.index;
    Impl::Record& r = impl->records[uint32_t(index)];
    SceneObject& o = *r.object;
    const Vec3 scale = o.lossyScale();
    const ScaledShape dims = scaledShape(mover, scale);
    const auto* capsule = static_cast<const btCapsuleShape*>(r.shape.get());
    if (capsule->getRadius() != dims.radius ||
        2 * capsule->getHalfHeight() != dims.height - 2 * dims.radius || r.offset != dims.center) {
        impl->unplace(index);
        impl->place(index);
    }
    const int m = impl->records[uint32_t(index)].mover;
    impl->placeMover(impl->movers[uint32_t(m)], impl->records[uint32_t(index)], o);
    if (std::find(impl->movedMovers.begin(), impl->movedMovers.end(), m) == impl->movedMovers.end())
        impl->movedMovers.push_back(m);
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
    return impl->tracker.touching(impl->records[uint32_t(a.physicsHandle.index)].serial,
                                  impl->records[uint32_t(b.physicsHandle.index)].serial);
}

size_t PhysicsWorld::colliderCount() const {
    return impl->records.inUse();
}

}  // namespace vr
