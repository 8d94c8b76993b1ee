#pragma once
// The collision algorithms for the pairs of shapes the game makes: spheres, upright capsules and
// boxes, the compounds of them that bodies are, and the empty shape of a body without solid
// parts. Each pair gets the algorithm Bullet's default configuration gives it, but the ones for
// shapes the game never makes (triangles, planes, the penetration solver it does not choose)
// are never built, so the linker leaves them out of the browser build.
#include <BulletCollision/CollisionDispatch/btBoxBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btEmptyCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSphereSphereCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <LinearMath/btPoolAllocator.h>
#include <btBulletCollisionCommon.h>

namespace vr {

class PairAlgorithms : public btCollisionConfiguration {
public:
    explicit PairAlgorithms(const btDefaultCollisionConstructionInfo& info);
    ~PairAlgorithms() override;
    PairAlgorithms(const PairAlgorithms&) = delete;
    PairAlgorithms& operator=(const PairAlgorithms&) = delete;

    btPoolAllocator* getPersistentManifoldPool() override { return &manifoldPool; }
    btPoolAllocator* getCollisionAlgorithmPool() override { return &algorithmPool; }
    btCollisionAlgorithmCreateFunc* getCollisionAlgorithmCreateFunc(int type0, int type1) override;
    btCollisionAlgorithmCreateFunc* getClosestPointsAlgorithmCreateFunc(int type0,
                                                                        int type1) override;

private:
    btCollisionAlgorithmCreateFunc* common(int type0, int type1);

    btGjkEpaPenetrationDepthSolver penetration;
    btConvexConvexAlgorithm::CreateFunc convexConvex{&penetration};
    btConvexConcaveCollisionAlgorithm::CreateFunc convexConcave;
    btConvexConcaveCollisionAlgorithm::SwappedCreateFunc concaveConvex;
    btCompoundCollisionAlgorithm::CreateFunc compound;
    btCompoundCompoundCollisionAlgorithm::CreateFunc compoundCompound;
    btCompoundCollisionAlgorithm::SwappedCreateFunc swappedCompound;
    btEmptyAlgorithm::CreateFunc empty;
    btSphereSphereCollisionAlgorithm::CreateFunc sphereSphere;
    btBoxBoxCollisionAlgorithm::CreateFunc boxBox;
    btPoolAllocator manifoldPool;
    btPoolAllocator algorithmPool;
};

}  // namespace vr
