// The autoplayer plays the real game from launch through the same input a person uses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "autoplay/Autoplayer.h"
#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "run/PlayerScriptPlatformer.h"
#include "tests/support/Headless.h"

namespace vr {
namespace {

struct Played {
    bool leftTitle = false;
    int destroyed = 0;
    int life = 0;
};

Played play(unsigned long long seed, double seconds) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("vr-autoplay-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
    std::filesystem::remove_all(data);
    AppOptions options;
    options.headless = true;
    options.frameTime = 1.0 / 60.0;
    options.seed = seed;
    options.ads = false;
    options.dataDir = data.string();
    Application app(options);
    app.addInputSource(
        [play = Autoplayer{}](Runtime& rt) mutable { play(rt.scene(), rt.input(), rt.ads()); });
    Played out;
    if (app.start()) return out;
    Runtime& rt = app.runtime();
    rt.reports().setQuiet(true);
    for (int f = 0; f < int(seconds * 60) && app.frame(); ++f) {
        if (rt.scene().name() != "SampleScene") continue;
        out.leftTitle = true;
        if (SceneObject* player = rt.scene().findWithTag("Player").get())
            if (auto* record = player->find<PlayerScriptPlatformer>()) {
                // A won level reloads the run and counts from 0 again: keep the best.
                out.destroyed = std::max(out.destroyed, record->score.PlayerLevel);
                out.life = record->score.PlayerLife;
            }
    }
    app.finish();
    std::filesystem::remove_all(data);
    return out;
}

// Without it nobody presses start and nothing is ever thrown, so both checks fail.
TEST(Autoplayer, StartsTheRunFromTheTitleAndShootsDownObstaclesWhileStayingAlive) {
    for (unsigned long long seed : {2ull, 3ull}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Played p = play(seed, 40);
        EXPECT_TRUE(p.leftTitle);
        EXPECT_GE(p.destroyed, 4);
        EXPECT_GT(p.life, 0);
    }
}

// What the autoplayer aims with is what a real toss in the loaded run scene does: the first
// bullet's start, its speed once pushed, and its fall.
TEST(Autoplayer, ItsPictureOfABulletsFlightIsWhatARealTossDoes) {
    Runtime rt;
    ASSERT_TRUE(testing_support::setUpHeadless(
        rt, {.frameTime = 0.02, .project = true, .input = true, .scene = "SampleScene"}));
    ASSERT_FLOAT_EQ(rt.physics().fixedStep(), 0.02f);  // one physics step per frame below
    testing_support::stepFrames(rt, 2);
    SceneObject& player = *rt.scene().findWithTag("Player").get();
    auto& record = player.get<PlayerScriptPlatformer>();
    const Autoplayer::Launch launch = Autoplayer::launchOf(rt.physics().config(), record);
    ASSERT_GT(launch.speed, 0);

    record.score.Points = 10;       // one bullet
    record.score.PlayerLife = 100;  // no special projectile
    const Vec3 from = player.position(), fwd = player.forward(), up = player.up();
    record.Toss();
    SceneObject& bullet = *record.DummyObject.get();
    EXPECT_NEAR(glm::dot(bullet.position() - from, fwd), launch.ahead, 1e-3);
    EXPECT_NEAR(glm::dot(bullet.position() - from, up), launch.up, 1e-3);
    EXPECT_FLOAT_EQ(launch.radius, 0.45f);
    constexpr int kSteps = 25;
    testing_support::stepFrames(rt, kSteps);
    const Vec3 v = bullet.get<PhysicsBody>().velocity();
    EXPECT_NEAR(glm::dot(v, fwd), launch.speed, 1e-3);
    EXPECT_NEAR(glm::dot(v, up), launch.rise - launch.gravity * 0.02f * kSteps, 1e-3);
}

// Two obstacles ahead: one at the runner's feet, in the way, and one further on. With no power
// to throw, the one in the way is stepped around (to the right on a tie) and jumped; the one
// further on changes nothing.
TEST(Autoplayer, StepsAroundAndJumpsTheObstacleInTheWayNotTheOneFurtherOn) {
    for (const bool furtherOn : {false, true}) {
        SCOPED_TRACE(furtherOn ? "with one further on" : "alone");
        Runtime rt;
        ASSERT_TRUE(testing_support::setUpHeadless(rt, {.emptyScene = "Track"}));
        Scene& scene = rt.scene();
        SceneObject& runner = scene.create("Runner");
        runner.setTag("Player");
        runner.add<PlayerScriptPlatformer>().score.Points = 0;  // a record only, never started
        scene.create("Near").setTag("Obstacle");
        if (furtherOn) {
            SceneObject& far = scene.create("Far");
            far.setTag("Obstacle");
            far.setLocalPosition({0, 0, 30});
        }
        Autoplayer play;
        play(rt.scene(), rt.input(), rt.ads());
        rt.input().update(0);
        EXPECT_EQ(rt.input().padAxisValue(kPadLeftX), 1.0f);
        EXPECT_TRUE(rt.input().padButtonHeld(kPadSouth));
    }
}

}  // namespace
}  // namespace vr
