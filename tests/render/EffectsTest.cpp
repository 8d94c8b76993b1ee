// Trails and particles advanced by the frame loop, with no renderer at all.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/render/Effects.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"

namespace vr {
namespace {

// A runtime with one spark that emits and trails, on a scripted game stream.
struct SparkRun {
    // Declared first because the members below are initialised from it in order, and destroyed
    // last for the same reason.
    Runtime rt;
    Scene& scene = rt.replaceScene(rt.makeScene("t"));
    SceneObject& spark = scene.create("spark");
    Particles& particles = spark.add<Particles>();
    Trail& trail = spark.add<Trail>();
    // Not owned: the runtime takes the stream in the constructor, so this is valid only while rt
    // keeps it.
    ScriptedRandom* gameRandom = nullptr;

    SparkRun() {
        auto scripted = std::make_unique<ScriptedRandom>();
        // Taken before the move, which leaves scripted null.
        gameRandom = scripted.get();
        rt.setRandom(std::move(scripted));
        rt.clock().setFixedFrameTime(0.1);
        particles.rate = 10;  // one a frame
        // No test runs more than 8 frames, 0.8 s, so neither particles nor trail points run out
        // and their counts can equal the frames advanced.
        particles.lifetime = 5;
        particles.spread = 1;
        trail.time = 10;
        scene.start(spark);
    }
    void stepAt(float x) {
        // Moved before the step, so that the frame's trail point lands at x: after stepAt(2) the
        // newest point is at 2.
        spark.setLocalPosition({x, 0, 0});
        rt.step(0.1);
    }
};

struct HeadlessEffects : ::testing::Test, SparkRun {};

TEST_F(HeadlessEffects, AdvanceEachFrameAndStandStillWhilePaused) {
    ASSERT_EQ(rt.renderer(), nullptr);
    for (int i = 0; i < 3; ++i) stepAt(float(i));
    ASSERT_EQ(trail.points.size(), 3u);
    EXPECT_FLOAT_EQ(trail.points.back().position.x, 2);
    EXPECT_FLOAT_EQ(trail.points.back().time, rt.clock().time());
    ASSERT_EQ(particles.live.size(), 3u);
    // New particles join at the back, so the front one is the oldest.
    EXPECT_GT(particles.live.front().age, particles.live.back().age);

    rt.pause(PauseReason::Menu);
    // A copy, since live itself is what the paused frames might change.
    const std::vector<Particles::Particle> held = particles.live;
    // The spark does move to 9 here, so a trail still running would gain a point there.
    for (int i = 0; i < 4; ++i) stepAt(9);
    ASSERT_EQ(trail.points.size(), 3u);
    EXPECT_FLOAT_EQ(trail.points.back().position.x, 2);
    ASSERT_EQ(particles.live.size(), held.size());
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(particles.live[i].age, held[i].age) << i;
        EXPECT_EQ(particles.live[i].position, held[i].position) << i;
    }

    rt.resume(PauseReason::Menu);
    // One frame adds one point and one particle, 3 to 4: the four paused frames are not made up
    // for.
    stepAt(9);
    EXPECT_EQ(trail.points.size(), 4u);
    EXPECT_FLOAT_EQ(trail.points.back().position.x, 9);
    EXPECT_EQ(particles.live.size(), 4u);
    EXPECT_GT(particles.live.front().age, held.front().age);
}

TEST_F(HeadlessEffects, SpawnsLeaveTheGameStreamAloneAndRepeatRunToRun) {
    for (int i = 0; i < 5; ++i) stepAt(float(i));
    // The scripted stream notes its draws, so none here means the five spawns took nothing from
    // it.
    EXPECT_TRUE(gameRandom->draws.empty());
    ASSERT_EQ(particles.live.size(), 5u);

    // A second runtime making the same frames sees the same sparks fly.
    SparkRun again;
    for (int i = 0; i < 5; ++i) again.stepAt(float(i));
    ASSERT_EQ(again.particles.live.size(), particles.live.size());
    for (size_t i = 0; i < particles.live.size(); ++i) {
        // Compared exactly, not within a tolerance: the same frames must give identical values.
        EXPECT_EQ(again.particles.live[i].velocity, particles.live[i].velocity) << i;
        EXPECT_EQ(again.particles.live[i].position, particles.live[i].position) << i;
    }
}

}  // namespace
}  // namespace vr
