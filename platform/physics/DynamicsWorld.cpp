#include "platform/physics/DynamicsWorld.h"

#include <cstring>

namespace vr {

namespace {

// Equal to the bit: a turn or a spin that differs only in the sign of a zero, or is not a
// number, is a different one.
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

bool DynamicsWorld::stepTouchesNothing(btScalar dt, bool pairsCanForm) const {
    if (pairsCanForm || btFuzzyZero(dt) || m_constraints.size() != 0 || m_actions.size() != 0 ||
        m_predictiveManifolds.size() != 0 || m_internalTickCallback || m_internalPreTickCallback ||
        m_synchronizeAllMotionStates || m_debugDrawer || m_applySpeculativeContactRestitution)
        return false;
    if (m_broadphasePairCache->getOverlappingPairCache()->getNumOverlappingPairs() != 0 ||
        m_dispatcher1->getNumManifolds() != 0)
        return false;
    constexpr int kGyroscopic = BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT |
                                BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD |
                                BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        const btRigidBody& b = *m_nonStaticRigidBodies[i];
        // Kept awake, the islands and the sleep checks never change a body; without a motion
        // state or a motion threshold, nothing is told or swept ahead.
        if (b.getActivationState() != DISABLE_DEACTIVATION || b.getMotionState() ||
            b.getCcdSquareMotionThreshold() != 0 || (b.getFlags() & kGyroscopic) != 0)
            return false;
    }
    return true;
}

void DynamicsWorld::stepUntouched(btScalar dt) {
    m_fixedTimeStep = 0;
    m_localTime = m_latencyMotionStateInterpolation ? 0 : dt;
    for (btRigidBody* b : rigidBodies)
        if (b->getActivationState() != ISLAND_SLEEPING && b->isKinematicObject())
            takeKinematicMove(*b, dt);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody& b = *m_nonStaticRigidBodies[i];
        if (b.isActive()) b.applyGravity();
        if (b.isStaticOrKinematicObject()) continue;
        b.applyDamping(dt);
        predict(b, dt, b.getInterpolationWorldTransform());
    }
    btDispatcherInfo& info = getDispatchInfo();
    info.m_timeStep = dt;
    info.m_stepCount = 0;
    info.m_debugDraw = getDebugDrawer();
    createPredictiveContacts(dt);
    // Bounds from the place each body is at and the place it is heading for. No pair can have
    // formed, and with none Bullet's dispatcher has nothing to do.
    updateAabbs();
    computeOverlappingPairs();
    btOverlappingPairCache* pairs = m_broadphasePairCache->getOverlappingPairCache();
    if (pairs->getNumOverlappingPairs() != 0)
        m_dispatcher1->dispatchAllCollisionPairs(pairs, info, m_dispatcher1);
    getSolverInfo().m_timeStep = dt;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody& b = *m_nonStaticRigidBodies[i];
        // The solver takes only bodies of some mass. It adds its own impulses, none here, and
        // then the impulses of the step's forces.
        if (!b.isStaticOrKinematicObject() && b.getInvMass() != 0) {
            btVector3 linear = b.getLinearVelocity();
            btVector3 angular = b.getAngularVelocity();
            linear += btVector3(0, 0, 0);
            angular += btVector3(0, 0, 0);
            b.setLinearVelocity(linear + b.getTotalForce() * b.getInvMass() * dt);
            b.setAngularVelocity(angular + b.getTotalTorque() * b.getInvInertiaTensorWorld() * dt);
        }
        b.setHitFraction(1);
        if (!b.isActive() || b.isStaticOrKinematicObject()) continue;
        btTransform next;
        predict(b, dt, next);
        b.proceedToTransform(next);
    }
    // With every body kept awake and none with a motion state, Bullet's sleep checks and motion
    // states have nothing to do.
    clearForces();
}

void DynamicsWorld::addRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::addRigidBody(body);
    if (body->getCollisionShape()) rigidBodies.push_back(body);
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    if (body->getCollisionShape()) rigidBodies.push_back(body);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
    std::erase(rigidBodies, body);
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

void DynamicsWorld::predict(btRigidBody& body, btScalar dt, btTransform& out) {
    const btTransform& at = body.getWorldTransform();
    const btVector3& spin = body.getAngularVelocity();
    for (int k = 0; k < turnsAheadKnown; ++k) {
        const TurnAhead& t = turnsAhead[size_t(k)];
        if (!sameBits(t.from, at.getBasis()) || !sameBits(t.spin, spin) || !sameBits(t.dt, dt))
            continue;
        // As Bullet's integrateTransform moves the origin.
        out.setOrigin(at.getOrigin() + body.getLinearVelocity() * dt);
        out.setBasis(t.to);
        return;
    }
    TurnAhead t{at.getBasis(), spin, dt, {}};
    body.predictIntegratedTransform(dt, out);
    t.to = out.getBasis();
    turnsAhead[size_t(nextTurnAhead)] = t;
    nextTurnAhead = (nextTurnAhead + 1) % kKept;
    if (turnsAheadKnown < kKept) ++turnsAheadKnown;
}

void DynamicsWorld::takeKinematicMove(btRigidBody& body, btScalar dt) {
    // A motion state may move the body first.
    if (body.getMotionState()) return body.saveKinematicState(dt);
    const btTransform& from = body.getInterpolationWorldTransform();
    const btTransform& to = body.getWorldTransform();
    for (int k = 0; k < kinematicSpinsKnown; ++k) {
        const KinematicSpin& s = kinematicSpins[size_t(k)];
        if (!sameBits(s.from, from.getBasis()) || !sameBits(s.to, to.getBasis()) ||
            !sameBits(s.dt, dt))
            continue;
        // As Bullet's calculateVelocity works out the velocity.
        body.setLinearVelocity((to.getOrigin() - from.getOrigin()) / dt);
        body.setAngularVelocity(s.spin);
        body.setInterpolationLinearVelocity(body.getLinearVelocity());
        body.setInterpolationAngularVelocity(body.getAngularVelocity());
        body.setInterpolationWorldTransform(to);
        return;
    }
    KinematicSpin s{from.getBasis(), to.getBasis(), dt, {}};
    body.saveKinematicState(dt);
    s.spin = body.getAngularVelocity();
    kinematicSpins[size_t(nextKinematicSpin)] = s;
    nextKinematicSpin = (nextKinematicSpin + 1) % kKept;
    if (kinematicSpinsKnown < kKept) ++kinematicSpinsKnown;
}

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0)
            return btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        m_nonStaticRigidBodies[i]->setHitFraction(1);
}

}  // namespace vr
