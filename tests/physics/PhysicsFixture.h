#pragma once
// Small physics scenes built in code: boxes, movers, bodies, and a probe behaviour that writes
// every trigger report it hears as "object:entered:other" or "object:left:other".
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/physics/CapsuleBox.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Schema.h"
#include "tests/support/Headless.h"

namespace vr::testing_support {

// The rounded box the physics world makes of a box collider of these half extents, placed and
// turned so.
inline RoundedBox boxAt(Vec3 center, Vec3 half, Quat turn = Quat(1, 0, 0, 0)) {
    RoundedBox b;
    b.center = center;
    b.axes = glm::mat3_cast(turn);
    b.halfExtents = half;
    b.rounding = boxRounding(half);
    return b;
}

class TriggerProbe : public BehaviourOf<TriggerProbe> {
public:
    static constexpr const char* kTypeName = "TriggerProbe";
    static const BehaviourType* registeredType;

    std::vector<std::string>* log = nullptr;
    std::function<void(TriggerProbe&)> onTick;
    std::function<void(TriggerProbe&, Collider&)> onEntered;

    void frameTick() override {
        if (onTick) onTick(*this);
    }
    void triggerEntered(Collider& other) override {
        note("entered", other);
        if (onEntered) onEntered(*this, other);
    }
    void triggerLeft(Collider& other) override { note("left", other); }

private:
    void note(const char* what, Collider& other) {
        if (log) log->push_back(object().name() + ":" + what + ":" + other.object().name());
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    using Lines = std::vector<std::string>;

    PhysicsTest() {
        setUpHeadless(rt, {.frameTime = rt.physics().fixedStep(), .emptyScene = "physics"});
        scene = &rt.scene();
    }

    Collider& addShape(SceneObject& o, ColliderShape shape, Vec3 size, bool trigger) {
        Collider& c = o.add<Collider>();
        c.shape = shape;
        c.size = size;
        c.radius = size.x;
        c.isTrigger = trigger;
        return c;
    }
    // An object with a box collider (not started).
    SceneObject& box(const std::string& name, Vec3 position, Vec3 size, bool trigger = false) {
        SceneObject& o = scene->create(name);
        o.setPosition(position);
        addShape(o, ColliderShape::Box, size, trigger);
        return o;
    }
    // A level floor whose top is at y = 0.
    SceneObject& floor(float halfLength = 100) {
        return box("Floor", {0, -0.5f, 0}, {40, 1, 2 * halfLength});
    }
    // A mover standing with its feet at `feet`: radius 0.4, height 1.8, center 0.9 up.
    CharacterMover& mover(Vec3 feet, const std::string& name = "Runner") {
        SceneObject& o = scene->create(name);
        o.setPosition(feet);
        CharacterMover& m = o.add<CharacterMover>();
        m.radius = 0.4f;
        m.height = 1.8f;
        m.center = {0, 0.9f, 0};
        m.skinWidth = 0.04f;
        return m;
    }
    // A body carrying a sphere collider.
    PhysicsBody& ball(const std::string& name, Vec3 position, float radius, bool trigger,
                      bool gravity = false) {
        SceneObject& o = scene->create(name);
        o.setPosition(position);
        PhysicsBody& b = o.add<PhysicsBody>();
        b.useGravity = gravity;
        addShape(o, ColliderShape::Sphere, Vec3(radius), trigger);
        return b;
    }
    TriggerProbe& listen(SceneObject& o) {
        TriggerProbe& p = o.add<TriggerProbe>();
        p.log = &log;
        return p;
    }
    void start(SceneObject& o) { scene->start(o); }
    // Frames of one physics step each.
    void frames(int n) { stepFrames(rt, n); }
    PhysicsWorld& world() { return rt.physics(); }

    Runtime rt;
    Scene* scene = nullptr;
    Lines log;
};

// A stretch of the run for tests that play it in two runtimes and compare them frame by frame:
// level tiles, a gem spinning in place, a runner running along the tiles and falling onto them,
// and a ball with a solid shape that can be dropped to roll about. The test adds the rest and
// says what happens on each frame.
class RunnerCourse : public PhysicsTest {
public:
    void TestBody() override {}
    // How low the rolling ball came while it was there.
    float lowest = INFINITY;

protected:
    void layTiles(int count) {
        for (int i = 0; i < count; ++i)
            start(box("Tile" + std::to_string(i), {0, -0.5f, 4.0f * i}, {6, 1, 4}));
    }
    void spinningGem(float z) {
        SceneObject& gem = box("Gem", {0.6f, 1.2f, z}, {0.6f, 0.6f, 0.2f}, true);
        listen(gem).onTick = [](TriggerProbe& p) { p.object().rotate({0, 7, 0}); };
        start(gem);
    }
    // The runner, listened to and running `speed` a frame, not yet started.
    CharacterMover& addRunner(float speed) {
        runner = &mover({0, 0.6f, 0});
        runSpeed = speed;
        listen(runner->object()).onTick = [this](TriggerProbe&) { run(); };
        return *runner;
    }
    void dropBall() {
        rolling = &ball("Rolling", {-1, 2, 6}, 0.4f, false, true);
        listen(rolling->object());
        start(rolling->object());
        world().setBodyVelocity(*rolling, {0.5f, 0, 2});
    }
    void noteLowest() {
        if (rolling) lowest = std::min(lowest, rolling->object().position().y);
    }

    CharacterMover* runner = nullptr;
    PhysicsBody* rolling = nullptr;

private:
    void run() {
        if (runner->isGrounded() && fall < 0) fall = 0;
        runner->move({0.01f, 0, runSpeed});
        fall -= 0.2f;
        runner->move({0, fall * 0.02f, 0});
    }
    float runSpeed = 0;
    float fall = 0;
};

// Whether the log has this line.
inline bool heard(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

}  // namespace vr::testing_support
