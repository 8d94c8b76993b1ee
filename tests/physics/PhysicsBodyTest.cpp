// Physics bodies: forces over one step, gravity, collisions with solids, kinematic bodies.
#include <cmath>
#include <vector>

#include "tests/physics/PhysicsFixture.h"

namespace vr::testing_support {
namespace {

using BodyTest = PhysicsTest;

TEST_F(BodyTest, AForceActsForExactlyOneStep) {
    const float dt = world().fixedStep();
    struct Case {
        float mass;
        Vec3 force;
        bool gravity;
    } cases[] = {{1, {50, 0, 0}, false}, {0.25f, {0, 0, 20}, false}, {2, {0, 30, 10}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        scene = &rt.replaceScene(rt.makeScene("fresh"));
        PhysicsBody& b = ball("Shot", {0, 10, 0}, 0.2f, true, c.gravity);
        b.mass = c.mass;
        start(b.object());
        const Vec3 g = c.gravity ? world().config().gravity : Vec3(0);
        b.addForce(c.force * 0.5f);
        b.addForce(c.force * 0.5f);  // forces before one step add up
        frames(1);
        const Vec3 kick = c.force * dt / c.mass;
        const Vec3 v1 = b.velocity();
        EXPECT_NEAR(v1.x, kick.x + g.x * dt, 1e-4f);
        EXPECT_NEAR(v1.y, kick.y + g.y * dt, 1e-4f);
        EXPECT_NEAR(v1.z, kick.z + g.z * dt, 1e-4f);
        frames(1);
        const Vec3 v2 = b.velocity();
        EXPECT_NEAR(v2.x - v1.x, g.x * dt, 1e-5f);
        EXPECT_NEAR(v2.y - v1.y, g.y * dt, 1e-5f);
        EXPECT_NEAR(v2.z - v1.z, g.z * dt, 1e-5f);
        // The object goes where the body went.
        EXPECT_NEAR(b.object().position().z, (v1.z + v2.z) * dt, 1e-4f);
    }
}

TEST_F(BodyTest, FallsUnderGravityAndComesToRestOnASolid) {
    start(floor());
    PhysicsBody& rock = ball("Rock", {0, 3, 0}, 0.5f, false, true);
    start(rock.object());
    frames(10);
    EXPECT_LT(rock.velocity().y, -1.0f);
    frames(140);
    EXPECT_NEAR(rock.object().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(rock.velocity().y, 0, 0.05f);
}

TEST_F(BodyTest, MoreTouchingPairsThanThePoolsHoldStillRest) {
    // 400 balls in a grid on one floor, each touching it: more contacts than the pools were
    // made for, so the rest come from the heap and every ball still lands and stays up.
    start(floor());
    std::vector<PhysicsBody*> balls;
    for (int i = 0; i < 400; ++i) {
        balls.push_back(&ball("Ball", {float(i % 20) * 1.5f - 15, 1, float(i / 20) * 1.5f - 15},
                              0.5f, false, true));
        start(balls.back()->object());
    }
    frames(100);
    for (const PhysicsBody* b : balls) {
        EXPECT_NEAR(b->object().position().y, 0.5f, 0.05f);
        if (std::abs(b->object().position().y - 0.5f) > 0.05f) break;  // one line, not 400
    }
}

TEST_F(BodyTest, ATriggerBodyPassesThroughSolids) {
    start(floor());
    PhysicsBody& shot = ball("Shot", {0, 1, 0}, 0.3f, true, true);
    start(shot.object());
    frames(50);  // one second of falling
    EXPECT_LT(shot.object().position().y, -3.0f);
}

TEST_F(BodyTest, AKinematicBodyFollowsItsObjectAndPushesDynamicOnesAside) {
    start(floor());
    SceneObject& paddle = box("Paddle", {0, 0.5f, 0}, {1, 1, 1});
    PhysicsBody& pb = paddle.add<PhysicsBody>();
    pb.isKinematic = true;
    start(paddle);
    PhysicsBody& puck = ball("Puck", {0, 0.5f, 1.2f}, 0.5f, false, false);
    start(puck.object());
    for (int i = 0; i < 25; ++i) {
        paddle.setPosition(paddle.position() + Vec3(0, 0, 0.1f));
        frames(1);
    }
    EXPECT_NEAR(paddle.position().z, 2.5f, 1e-4f);  // code moves it, gravity does not
    EXPECT_NEAR(paddle.position().y, 0.5f, 1e-4f);
    EXPECT_GT(puck.object().position().z, 3.5f - 0.05f);
}

TEST_F(BodyTest, VelocitySetBeforeJoiningCarriesOver) {
    PhysicsBody& b = ball("Shot", {0, 0, 0}, 0.2f, true);
    b.setVelocity({0, 0, 4});
    start(b.object());
    frames(5);
    EXPECT_NEAR(b.velocity().z, 4, 1e-5f);
    EXPECT_NEAR(b.object().position().z, 5 * 4 * world().fixedStep(), 1e-4f);
}

}  // namespace
}  // namespace vr::testing_support
