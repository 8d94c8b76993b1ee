#pragma once
// The physics world on Bullet: stepped once per physics tick at the project's fixed step.
// Colliders, bodies and movers join it when their object becomes active and leave when it is
// deactivated or destroyed. Trigger overlaps are found after each step (and after mover moves),
// buffered, and reported at one point of the frame.
#include <memory>

#include "platform/core/Math.h"

namespace vr {

class Runtime;

struct PhysicsSettings {
    float step = 0.02f;
    Vec3 gravity{0, -9.81f, 0};
};

class PhysicsWorld {
public:
    PhysicsWorld(Runtime& runtime, PhysicsSettings settings);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    float fixedStep() const { return settings.step; }
    const PhysicsSettings& config() const { return settings; }
    // One world step of fixedStep() seconds.
    void step();
    // Sends the buffered trigger entered/left reports to the behaviours of both sides.
    void sendTriggerReports();

private:
    Runtime& runtime;
    PhysicsSettings settings;
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace vr
