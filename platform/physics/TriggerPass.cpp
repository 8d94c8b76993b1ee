// The trigger pass: after a step, and after mover moves, the pairs every moving collider
// touches, handed to the tracker that turns them into entered/left reports.
#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/SphereGap.h"

namespace vr {

// Whether a sphere or capsule touches a box, a sphere, or (for a sphere) a capsule, when the
// exact queries tell it clearly; empty when the gap is within a hair of nothing (there the
// physics library's own rounding decides) and for any other pair.
std::optional<bool> PhysicsWorld::Impl::roundTouches(const Round& round,
                                                     const btCollisionObject& other) {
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

struct PhysicsWorld::Impl::TriggerCallback : btCollisionWorld::ContactResultCallback {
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
struct PhysicsWorld::Impl::RoundTriggerSearch : btBroadphaseAabbCallback {
    RoundTriggerSearch(Impl& w, btCollisionObject* source, const Round& round, TriggerCallback& cb)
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
void PhysicsWorld::Impl::findTriggers(const Record& r, std::vector<TriggerTracker::Pair>& found) {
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
void PhysicsWorld::Impl::triggerPass() {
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
void PhysicsWorld::Impl::moverPass() {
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

}  // namespace vr
