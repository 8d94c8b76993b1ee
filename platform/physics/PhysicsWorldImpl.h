#pragma once
// The physics world's inside, shared by the files that hold its parts: the colliders' records
// and how they are placed in Bullet (ColliderPlacement.cpp), the bodies' own step
// (BodyStep.cpp), the static colliders that code moves (StaticColliders.cpp), the movers'
// sweeps, rays and contact queries (MoverQueries.cpp) and the trigger pass (TriggerPass.cpp).
// The small look-ups that every query makes for each candidate stay here, inline.
#include <btBulletDynamicsCommon.h>
#include <limits>

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/SlotPool.h"
#include "platform/physics/CapsuleBox.h"
#include "platform/physics/Collider.h"
#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/PairAlgorithms.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SparingBroadphase.h"
#include "platform/physics/TriggerTracker.h"
#include "platform/scene/SceneObject.h"

namespace vr {

class PhysicsBody;
class CharacterMover;

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat fromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform transformOf(Vec3 p, const Quat& q) {
    return btTransform(toBt(q), toBt(p));
}

struct PhysicsWorld::Impl {
    // Broadphase groups (above Bullet's own bits). Only dynamic bodies need pairs from the
    // broadphase, for their collisions; triggers and movers are found by direct queries, so they
    // stay out of the pair cache and cost nothing in the step. Every pair the groups allow has a
    // dynamic body on a side, so while there is none the broadphase need not look for pairs.
    static constexpr int kStaticGroup = 1 << 6;
    static constexpr int kDynamicGroup = 1 << 7;
    static constexpr int kKinematicGroup = 1 << 8;
    static constexpr int kQueryGroup = 1 << 9;
    static constexpr int kNoPairs = 0;
    static constexpr btScalar kNoBound = std::numeric_limits<btScalar>::quiet_NaN();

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

    explicit Impl(const PhysicsSettings& s);
    ~Impl();
    static btDefaultCollisionConstructionInfo poolSizes();

    // --- records and their place in Bullet (ColliderPlacement.cpp) --------------------------
    int newRecord(Collider& c);
    void freeRecord(int index);
    int joinedBodyOf(const SceneObject& o) const;
    int joinedMoverOf(const SceneObject& o, const Collider* except) const;
    void place(int index);
    void placeRider(Record& r, Vec3 pos, const Quat& rot);
    void addOwnObject(Record& r, int index, Vec3 pos, const Quat& rot, int flags, int group,
                      int mask);
    void unplace(int index);
    void rebind(SceneObject& o);
    TriggerSide sideOf(const Record& r) const {
        return TriggerSide{r.serial, r.collider, r.ref, r.object->id()};
    }

    // --- bodies (BodyStep.cpp) ---------------------------------------------------------------
    void detachBody(int index);
    void buildBody(int index);
    bool bodyChanged(const BodyRecord& b) const;
    void prepareBodies();
    void prepareMovers();
    void writeBackBodies();
    void placeMover(const MoverRecord& m, Record& own, const SceneObject& o);
    void moveRider(Record& r, Vec3 pos, const Quat& rot);
    void refreshBounds(Record& r);
    void giveBounds(btCollisionObject& o, btVector3 lo, btVector3 hi);

    // --- static colliders (StaticColliders.cpp) ----------------------------------------------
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
    void refreshTriggerBounds(Record& r);
    std::vector<StaticEntry>::iterator staticSlot(int index);
    void addStatic(int index, uint32_t stamp);
    void removeStatic(int index);
    void syncStatics();

    // --- queries: what every search asks of each candidate -----------------------------------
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

    // --- the movers' sweeps, rays and contacts (MoverQueries.cpp) ----------------------------
    struct SweepCallback;
    struct BlockerSearch;
    bool sweepMeetsNothing(const Record& r, const btTransform& from, const btTransform& to,
                           const MoverSurroundings* near);
    static void addSurface(std::vector<MoverContact>& out, Vec3 normal, float separation,
                           Vec3 point);
    struct SurfaceCallback;
    struct RaySearch;
    static std::optional<CapsuleBoxContact> capsuleMeetsBox(const btCollisionObject& capsule,
                                                            const btCollisionObject& box);
    struct SurfaceSearch;
    struct WideSurfaceSearch;

    // --- the trigger pass (TriggerPass.cpp) --------------------------------------------------
    static std::optional<bool> roundTouches(const Round& round, const btCollisionObject& other);
    struct TriggerCallback;
    struct RoundTriggerSearch;
    void findTriggers(const Record& r, std::vector<TriggerTracker::Pair>& found);
    void triggerPass();
    void moverPass();

    PairAlgorithms configuration{poolSizes()};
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

}  // namespace vr
