#include "platform/physics/PairAlgorithms.h"

#include <algorithm>

namespace vr {

namespace {

// Big enough for any algorithm in the pool, worked out as Bullet's default configuration does.
int algorithmElementSize(const btDefaultCollisionConstructionInfo& info) {
    int size = std::max({int(sizeof(btConvexConvexAlgorithm)),
                         int(sizeof(btConvexConcaveCollisionAlgorithm)),
                         int(sizeof(btCompoundCollisionAlgorithm)),
                         int(sizeof(btCompoundCompoundCollisionAlgorithm)),
                         info.m_customCollisionAlgorithmMaxElementSize});
    return (size + 16) & 0xffffffffffff0;
}

}  // namespace

PairAlgorithms::PairAlgorithms(const btDefaultCollisionConstructionInfo& info)
    : manifoldPool(sizeof(btPersistentManifold), info.m_defaultMaxPersistentManifoldPoolSize),
      algorithmPool(algorithmElementSize(info), info.m_defaultMaxCollisionAlgorithmPoolSize) {
    // The default configuration's choice of solver and its own pools.
    btAssert(info.m_useEpaPenetrationAlgorithm && !info.m_persistentManifoldPool &&
             !info.m_collisionAlgorithmPool);
    concaveConvex.m_swapped = true;
}

PairAlgorithms::~PairAlgorithms() = default;

// The default configuration's choices, in its order, for the shapes the game has: the empty
// shape counts as concave, and with no triangle mesh and no plane in the game, the triangle and
// plane pairs never come up.
btCollisionAlgorithmCreateFunc* PairAlgorithms::common(int type0, int type1) {
    if (btBroadphaseProxy::isConvex(type0) && btBroadphaseProxy::isConvex(type1))
        return &convexConvex;
    if (btBroadphaseProxy::isConvex(type0) && btBroadphaseProxy::isConcave(type1))
        return &convexConcave;
    if (btBroadphaseProxy::isConvex(type1) && btBroadphaseProxy::isConcave(type0))
        return &concaveConvex;
    if (btBroadphaseProxy::isCompound(type0) && btBroadphaseProxy::isCompound(type1))
        return &compoundCompound;
    if (btBroadphaseProxy::isCompound(type0)) return &compound;
    if (btBroadphaseProxy::isCompound(type1)) return &swappedCompound;
    return &empty;
}

btCollisionAlgorithmCreateFunc* PairAlgorithms::getCollisionAlgorithmCreateFunc(int type0,
                                                                                int type1) {
    if (type0 == SPHERE_SHAPE_PROXYTYPE && type1 == SPHERE_SHAPE_PROXYTYPE) return &sphereSphere;
    if (type0 == BOX_SHAPE_PROXYTYPE && type1 == BOX_SHAPE_PROXYTYPE) return &boxBox;
    return common(type0, type1);
}

btCollisionAlgorithmCreateFunc* PairAlgorithms::getClosestPointsAlgorithmCreateFunc(int type0,
                                                                                    int type1) {
    if (type0 == SPHERE_SHAPE_PROXYTYPE && type1 == SPHERE_SHAPE_PROXYTYPE) return &sphereSphere;
    return common(type0, type1);
}

}  // namespace vr
