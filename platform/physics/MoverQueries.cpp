// What a character mover asks of the world: sweeps of its capsule, rays, and the solid surfaces
// near it. Each search meets its candidates in the broadphase's order, as Bullet's own would.
#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/CharacterMover.h"

namespace vr {

struct PhysicsWorld::Impl::SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const Impl& w, const SceneObject* self)
        : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)), w(w), self(self) {}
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
struct PhysicsWorld::Impl::BlockerSearch : btBroadphaseAabbCallback {
    BlockerSearch(const Impl& w, const SceneObject* self) : w(w), self(self) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (!found && w.blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self))
            found = true;
        return true;
    }
    const Impl& w;
    const SceneObject* self;
    bool found = false;
};

// With the surroundings a contact query has just found, a sweep inside the box it looked
// in is told from the solids it found there: the same ones a search would meet.
bool PhysicsWorld::Impl::sweepMeetsNothing(const Record& r, const btTransform& from,
                                           const btTransform& to, const MoverSurroundings* near) {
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
void PhysicsWorld::Impl::addSurface(std::vector<MoverContact>& out, Vec3 normal, float separation,
                                    Vec3 point) {
    for (MoverContact& c : out)
        if (glm::dot(c.normal, normal) > 0.9999f) {
            if (separation < c.separation) c = {normal, separation, point};
            return;
        }
    out.push_back({normal, separation, point});
}

struct PhysicsWorld::Impl::SurfaceCallback : btCollisionWorld::ContactResultCallback {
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

// The solids a mover's ray may meet, among those whose bounds meet the ray's. A box is met
// exactly in its own frame: far from the origin, Bullet's convex ray cast of a short ray
// against a long box can miss it altogether. Every other shape is Bullet's own ray test.
struct PhysicsWorld::Impl::RaySearch : btBroadphaseAabbCallback {
    RaySearch(const Impl& w, const SceneObject* self, const btVector3& from, const btVector3& to)
        : w(w), self(self), from(from), to(to), bullet(from, to) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!w.blocks(o, self)) return true;
        if (o->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) {
            btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), from),
                                            btTransform(btMatrix3x3::getIdentity(), to), o,
                                            o->getCollisionShape(), o->getWorldTransform(), bullet);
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
std::optional<CapsuleBoxContact> PhysicsWorld::Impl::capsuleMeetsBox(
    const btCollisionObject& capsule, const btCollisionObject& box) {
    if (capsule.getCollisionShape()->getShapeType() != CAPSULE_SHAPE_PROXYTYPE ||
        box.getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE)
        return std::nullopt;
    const Round c = *roundOf(capsule);
    return capsuleBoxContact(c.a, c.b, c.radius, boxOf(box));
}

// The solid colliders whose bounds meet the mover's probe, in the broadphase's order. A
// box that the probe touches without reaching its inner part is met exactly and cheaply;
// every other pair, and a box only near the probe, goes to Bullet's own pair test.
struct PhysicsWorld::Impl::SurfaceSearch : btBroadphaseAabbCallback {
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
struct PhysicsWorld::Impl::WideSurfaceSearch : btBroadphaseAabbCallback {
    WideSurfaceSearch(SurfaceSearch& search, const btDbvtVolume& probeBox, MoverSurroundings& near)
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

}  // namespace vr
