// The static colliders: listed apart from the other records, so that the look for those whose
// object code has moved is short, and given their new place when it has.
#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>

namespace vr {

// A static trigger makes no pairs and is only ever a candidate of a query that then tests
// the shapes themselves, so bounds larger than its own cost nothing but a candidate more.
// It is given bounds that hold it however it turns about its centre, and the broadphase
// hears of it again only when it leaves them: a pickup spinning in place is told once.
void PhysicsWorld::Impl::refreshTriggerBounds(Record& r) {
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
    if (held.x() <= lo.x() && held.y() <= lo.y() && held.z() <= lo.z() && hi.x() <= heldHi.x() &&
        hi.y() <= heldHi.y() && hi.z() <= heldHi.z())
        return;
    btVector3 center;
    btScalar radius;
    shape.getBoundingSphere(center, radius);
    center = at * center;
    const btVector3 reach = threshold + btVector3(radius, radius, radius);
    broadphase.setAabb(&proxy, center - reach, center + reach, &dispatcher);
}

auto PhysicsWorld::Impl::staticSlot(int index) -> std::vector<StaticEntry>::iterator {
    return std::lower_bound(statics.begin(), statics.end(), index,
                            [](const StaticEntry& e, int i) { return e.record < i; });
}

void PhysicsWorld::Impl::addStatic(int index, uint32_t stamp) {
    SceneObject* o = records[uint32_t(index)].object;
    StaticEntry& e = *statics.insert(staticSlot(index), {o, stamp, index});
    notePlace(e);
    o->watch();
}

void PhysicsWorld::Impl::removeStatic(int index) {
    const auto at = staticSlot(index);
    if (at == statics.end() || at->record != index) return;
    at->object->unwatch();
    statics.erase(at);
}

void PhysicsWorld::Impl::syncStatics() {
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

}  // namespace vr
