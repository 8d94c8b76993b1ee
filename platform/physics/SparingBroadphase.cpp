/*
 * Keeps count of the pairing group's proxies as they join and leave, and runs Bullet's insertions
 * and moves through a wrapper that leaves out the pair search while that count is zero. A move
 * first tries a short path that touches only the proxy, the stage lists and a call counter;
 * whatever that path refuses goes to Bullet's full update.
 */
#include "platform/physics/SparingBroadphase.h"

namespace vr {

btBroadphaseProxy* SparingBroadphase::createProxy(const btVector3& aabbMin,
                                                  const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int collisionFilterGroup,
                                                  int collisionFilterMask,
                                                  btDispatcher* dispatcher) {
    // Counted before the insertion, so that the first pairing proxy to join already gets its look;
    // counted afterwards, that look would be skipped along with its pairs.
    if (pairing(collisionFilterGroup)) ++pairingProxies;
    btBroadphaseProxy* proxy = nullptr;
    update([&] {
        proxy =
            btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr,
                                          collisionFilterGroup, collisionFilterMask, dispatcher);
    });
    return proxy;
}

void SparingBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    // The group has to be read while the proxy still exists.
    if (pairing(proxy->m_collisionFilterGroup)) --pairingProxies;
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void SparingBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                                const btVector3& aabbMax, btDispatcher* dispatcher) {
    if (moveWithinLeaf(*static_cast<btDbvtProxy*>(proxy), aabbMin, aabbMax)) return;
    update([&] { btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher); });
}

bool SparingBroadphase::moveWithinLeaf(btDbvtProxy& proxy, const btVector3& aabbMin,
                                       const btVector3& aabbMax) {
    // A proxy in the fixed set moves to the dynamic one, whatever its bounds.
    if (proxy.stage == STAGECOUNT) return false;
    const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    // With the leaf's volume unchanged no new overlap can arise in the trees, so this path needs
    // no look even while pairs can form.
    if (!Intersect(proxy.leaf->volume, box) || !proxy.leaf->volume.Contain(box)) return false;
    ++m_updates_call;
    // Out of its stage's list, and in again at the head of the current stage's.
    btDbvtProxy*& was = m_stageRoots[proxy.stage];
    if (proxy.links[0])
        proxy.links[0]->links[1] = proxy.links[1];
    else
        was = proxy.links[1];
    if (proxy.links[1]) proxy.links[1]->links[0] = proxy.links[0];
    proxy.m_aabbMin = aabbMin;
    proxy.m_aabbMax = aabbMax;
    // Overwritten only after the unlinking, which needs the old stage to find the right list head.
    proxy.stage = m_stageCurrent;
    btDbvtProxy*& now = m_stageRoots[m_stageCurrent];
    proxy.links[0] = nullptr;
    // Read after the unlinking: a proxy that already headed this list would otherwise be linked to
    // itself.
    proxy.links[1] = now;
    if (now) now->links[0] = &proxy;
    now = &proxy;
    return true;
}

}  // namespace vr
