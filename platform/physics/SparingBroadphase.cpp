#include "platform/physics/SparingBroadphase.h"

namespace vr {

btBroadphaseProxy* SparingBroadphase::createProxy(const btVector3& aabbMin,
                                                  const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int collisionFilterGroup,
                                                  int collisionFilterMask,
                                                  btDispatcher* dispatcher) {
    if (pairing(collisionFilterGroup)) ++pairingProxies;
    const bool skip = skipsLook();
    m_deferedcollide = m_deferedcollide || skip;
    btBroadphaseProxy* proxy =
        btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                      collisionFilterMask, dispatcher);
    m_deferedcollide = m_deferedcollide && !skip;
    return proxy;
}

void SparingBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (pairing(proxy->m_collisionFilterGroup)) --pairingProxies;
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void SparingBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                                const btVector3& aabbMax, btDispatcher* dispatcher) {
    const bool skip = skipsLook();
    m_deferedcollide = m_deferedcollide || skip;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    m_deferedcollide = m_deferedcollide && !skip;
}

}  // namespace vr
