#pragma once
// Bullet's dynamics world, with a step of its own for a world in which nothing touches.
//
// While no body with a solid shape is in the world, no pair can form, and a step of Bullet's
// does little to a body but add gravity and force to its velocity and move it on. Yet it builds
// islands, turns every body into a solver body and back, and walks its lists for sleep checks and
// motion states every step. stepUntouched() makes the same step without that machinery: every
// float operation on a body is the one Bullet makes (mostly by Bullet's own calls on the body),
// and the broadphase gets the same updates in the same order, so its trees, and so the order in
// which any query meets its candidates, stay exactly Bullet's.
#include <array>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace vr {

class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Whether a step of `dt` can touch nothing: no pair can form (`pairsCanForm`, as the
    // broadphase tells), none is left from before, and no joint, action, callback or body asks
    // for more than Bullet does to a body that touches nothing.
    bool stepTouchesNothing(btScalar dt, bool pairsCanForm) const;
    // One step of `dt` as stepSimulation(dt, 0) makes it, where stepTouchesNothing(dt) holds.
    void stepUntouched(btScalar dt);

    // The rigid bodies are also listed apart (rigid bodies join only this way), so that the step
    // finds the kinematic ones without walking every collision object.
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;

protected:
    // Less Bullet's look ahead of fast bodies when no body sweeps ahead (none is given a motion
    // threshold): for such bodies that look only ever resets their hit fractions, yet it works
    // out every body's next place each step to find that out.
    void createPredictiveContacts(btScalar timeStep) override;

private:
    // Bullet's guess of where a dynamic body will be after `dt`. The turn it guesses depends only
    // on the body's turn, its spin and `dt`; bodies that do not spin come back with the same
    // ones step after step, so the last few turns worked out are kept.
    void predict(btRigidBody& body, btScalar dt, btTransform& out);
    // A kinematic body takes the velocities of its move since the last step, as Bullet's
    // saveKinematicState gives them. The spin depends only on the two turns and `dt`, and the
    // last few are kept in the same way.
    void takeKinematicMove(btRigidBody& body, btScalar dt);

    struct TurnAhead {
        btMatrix3x3 from;
        btVector3 spin;
        btScalar dt = 0;
        btMatrix3x3 to;
    };
    struct KinematicSpin {
        btMatrix3x3 from, to;
        btScalar dt = 0;
        btVector3 spin;
    };
    std::vector<btRigidBody*> rigidBodies;

    static constexpr int kKept = 4;
    std::array<TurnAhead, kKept> turnsAhead{};
    int turnsAheadKnown = 0, nextTurnAhead = 0;
    std::array<KinematicSpin, kKept> kinematicSpins{};
    int kinematicSpinsKnown = 0, nextKinematicSpin = 0;
};

}  // namespace vr
