#include "platform/physics/SparingBroadphase.h"

namespace vr {

btBroadphaseProxy* SparingBroadphase::createProxy(const btVector3& aabbMin,
                                                  const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int collisionFilterGroup,
                                                  int collisionFilterMask,
                                                  btDispatcher* dispatcher) {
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
    if (pairing(proxy->m_collisionFilterGroup)) --pairingProxies;
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void SparingBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                                const btVector3& aabbMax, btDispatcher* dispatcher) {
    update([&] { btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher); });
}

}  // namespace vr
