#pragma once
// The physics world on Bullet: stepped once per physics tick at the project's fixed step.
// Colliders, bodies and movers join it when their object becomes active and leave when it is
// deactivated or destroyed. Trigger overlaps are found after each step (and after mover moves),
// buffered, and handed back to the frame loop, which reports them to the behaviours at the
// points of the frame that platform/app/Runtime.h lists.
//
// Trigger reports: a pair counts when at least one side is a trigger, at least one side moves
// (a collider of an object with a body or a mover, or the mover itself), the two belong to
// different objects, and the shapes really touch (a contact point at distance <= 0, not only
// overlapping bounds). Both objects' behaviours hear "trigger entered" when a pair begins and
// "trigger left" when it ends. A collider that leaves the world while touching ends its pairs:
// if its object was deactivated, the other side hears "trigger left" (the deactivated side's
// behaviours are inactive and hear nothing); if its object is destroyed, neither side hears
// anything more of that pair, including reports still waiting in the buffer.
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/TriggerTracker.h"

namespace vr {

class Collider;
class PhysicsBody;
class CharacterMover;
class SparingBroadphase;

struct PhysicsSettings {
    float step = 0.02f;
    Vec3 gravity{0, -9.81f, 0};
};

// A sweep's or a ray's first blocking hit.
struct MoverSweep {
    bool hit = false;
    float fraction = 1;
    Vec3 normal{0};
    Vec3 point{0};
};

// A solid surface near the mover: its normal (pointing away from the surface, toward the
// capsule), the gap between the capsule and it (negative when they overlap), and the point of
// the surface nearest the capsule.
struct MoverContact {
    Vec3 normal{0, 1, 0};
    float separation = 0;
    Vec3 point{0};
};

// The solids a contact query found near the mover, kept so that a sweep from the same place
// right after can tell without a search of its own whether any solid is near its path. It
// holds only while nothing in the world moves between the two.
struct MoverSurroundings {
    Vec3 lo{0}, hi{0};  // the box looked in
    struct Bounds {
        Vec3 lo, hi;
    };
    std::vector<Bounds> solids;  // the broadphase bounds of each solid in it
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(PhysicsSettings settings);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    float fixedStep() const { return settings.step; }
    const PhysicsSettings& config() const { return settings; }
    // One world step of fixedStep() seconds.
    void step();
    // The trigger entered/left reports found since the last call (mover moves included), in
    // the order they are to be told. A side may be gone by the time they are told.
    std::vector<TriggerEvent> takeTriggerReports();

    // Membership, called by the components as they are enabled and disabled.
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void addBody(PhysicsBody& body);
    void removeBody(PhysicsBody& body);
    void addMover(CharacterMover& mover);
    void removeMover(CharacterMover& mover);

    Vec3 bodyVelocity(const PhysicsBody& body) const;
    void setBodyVelocity(PhysicsBody& body, Vec3 velocity);

    // The mover's capsule center in the world, from its object's transform.
    Vec3 moverCenter(const CharacterMover& mover) const;
    // Sweeps the mover's capsule between two centers against the solid colliders of other
    // objects. A sweep that starts inside a solid and moves away from it is not blocked.
    // With `near`, the surroundings a contact query from `from` has just found.
    MoverSweep sweepMover(const CharacterMover& mover, Vec3 from, Vec3 to,
                          const MoverSurroundings* near = nullptr);
    // A ray between two points against the solid colliders of other objects than the mover's:
    // the first surface it meets, with that surface's own normal there (a box's face, which the
    // ray meets exactly however far from the origin).
    MoverSweep rayForMover(const CharacterMover& mover, Vec3 from, Vec3 to);
    // The solid surfaces within `reach` of the mover's capsule at `center`. With `near`, also
    // the solids up to `look` beyond the box looked in, for a sweep from there.
    void moverContacts(const CharacterMover& mover, Vec3 center, float reach,
                       std::vector<MoverContact>& out, MoverSurroundings* near = nullptr,
                       float look = 0);
    // The mover has moved its object: its capsule and the colliders riding on the object take
    // the new place, and its trigger contacts are brought up to date before the next reports.
    void moverMoved(CharacterMover& mover);
    // Static colliders whose object code has moved (or rescaled) take their new place.
    void syncStaticColliders();

    // Bullet's broadphase looks for new pairs whenever a collider joins or moves; while no body
    // with a solid shape moves by forces, no pair can form and the look is skipped, which
    // changes nothing but the time. Off: every look is made, as Bullet makes them (to compare).
    void setSparingPairLooks(bool on);

    // A mover's sweep with no solid near the box it passes through hits nothing, and is
    // answered so without Bullet's sweep. Off: every sweep is Bullet's (to compare).
    void setSparingSweeps(bool on);

    // While no body with a solid shape is in the world, nothing touches in a step, and the step
    // is made without Bullet's islands and solver, to the same bits. Off: every step is
    // Bullet's (to compare).
    void setSparingSteps(bool on);

    // Bullet's broadphase, whose trees and proxies lead to every collision object: for tests that
    // compare what two worlds left in Bullet.
    const SparingBroadphase& broadphase() const;

    // Whether the two colliders touch as a trigger pair (as of the last pass).
    bool touching(const Collider& a, const Collider& b) const;
    size_t colliderCount() const;

private:
    PhysicsSettings settings;
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace vr
