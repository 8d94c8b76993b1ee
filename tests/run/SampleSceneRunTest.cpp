// The real run scene, headless, for a minute of game time with scripted steering and jumps.
#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/Scene.h"
#include "run/PlayerScriptPlatformer.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

// Loads SampleScene into a headless Runtime with a fixed frame time and seed, steps it frame by
// frame and looks at the live objects and the reports. The first test plays a scripted minute,
// feeding input before each step, and counts the track's segments after it. The second puts a
// bullet and then a pickup where they must touch something, and follows the score. The third gives
// each jump control a fresh Runtime, so a jump from one script cannot count for another.
TEST(SampleSceneRun, AMinuteOfRunningKeepsFourSegmentsAndNoFailures) {
    Runtime rt;
    ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                    .project = true,
                                                    .input = true,
                                                    .seed = 7,
                                                    .scene = "SampleScene"}));
    // Each line starts with the frame it belongs to: at 60 frames a second, left is held from 1 s
    // to 1.5 s.
    ScriptedInput script = ScriptedInput::fromText(
        "60 key down left\n90 key up left\n"
        "200 key down space\n205 key up space\n"
        "400 key down right\n430 key up right\n"
        "900 key down space\n903 key up space\n"
        "1500 key down down\n1540 key up down\n"
        "2400 key down space\n2404 key up space\n");
    // Counts by template name, so clones are found whatever they are called; the opening segment
    // has a template of its own.
    auto segments = [&] {
        int n = 0;
        rt.scene().forEachObject([&](SceneObject& o) {
            n += o.templateName() == "Platform" || o.templateName() == "FirstPlatform";
        });
        return n;
    };
    EXPECT_EQ(segments(), 4);
    // Obstacles and thrown rocks still hit; this run is about the track, so no hit may end it.
    rt.scene().findWithTag("Player")->get<PlayerScriptPlatformer>().score.PlayerLife = 1'000'000;
    // 3600 frames of 1/60 s make the minute. Frames count from 1, and feed comes before step so
    // that a frame's input is there when it runs.
    for (uint64_t f = 1; f <= 3600; ++f) {
        script.feed(f, rt.input());
        rt.step(0);
        ASSERT_EQ(segments(), 4) << "frame " << f;
    }
    for (const std::string& m : rt.reports().messages())
        EXPECT_EQ(m.find("content failure"), std::string::npos) << m;
    const SceneObject* player = rt.scene().findWithTag("Player").get();
    ASSERT_NE(player, nullptr);
    // Measured from z = 0, 590 units in 60 s is a mean pace of about 9.8 a second, so a runner
    // held up for long would fail here.
    EXPECT_GT(player->position().z, 590.0f);
}

TEST(SampleSceneRun, AThrownBulletScoresTheObstacleItMeetsAndAPickupIsCollected) {
    Runtime rt;
    ASSERT_TRUE(testing_support::setUpHeadless(
        rt, {.frameTime = 1.0 / 60.0, .project = true, .seed = 7, .scene = "SampleScene"}));
    rt.step(0);
    Scene& scene = rt.scene();
    PlayerScriptPlatformer& run = scene.findWithTag("Player")->get<PlayerScriptPlatformer>();
    // Kept as a reference, not a pointer, because the object is destroyed below and isValid must
    // still be askable.
    const ObjectRef obstacle = scene.findWithTag("Obstacle");
    ASSERT_TRUE(obstacle.isValid());
    const int power = run.score.Points;
    // Cloned at the obstacle's own position, so the two overlap without any flight.
    scene.clone(*run.templates.Bullet, obstacle->position(), Quat(1, 0, 0, 0));
    // Two frames are allowed for the contact to be reported and for the obstacle to go, since
    // destroyed objects leave at the end of a frame.
    rt.step(0);
    rt.step(0);
    EXPECT_EQ(run.score.PlayerLevel, 1);
    EXPECT_EQ(run.score.Points, power + 30);
    EXPECT_FALSE(obstacle.isValid());

    // A pickup brought to the runner: its own behaviour adds power, then the player's contact too.
    ObjectRef gem;
    // Keeps the first match; activeInHierarchy also passes over pickups hidden by an inactive
    // parent.
    scene.forEachObject([&](SceneObject& o) {
        if (!gem && o.tag() == "Points" && o.activeInHierarchy()) gem = o.ref();
    });
    ASSERT_TRUE(gem.isValid());
    const SceneObject& player = run.object();
    // Detached first, so that it no longer moves with its parent.
    gem->setParent(nullptr);
    gem->setPosition(player.position() + Vec3(0, 0.5f, 0));
    rt.step(0);
    rt.step(0);
    // The bullet's 30 and 20 from the pickup's two contacts make 50.
    EXPECT_EQ(run.score.Points, power + 50);
    EXPECT_FALSE(gem.isValid());
    for (const std::string& m : rt.reports().messages())
        EXPECT_EQ(m.find("content failure"), std::string::npos) << m;
}

TEST(SampleSceneRun, SpacePadSouthAndARemotesCentreKeyJump) {
    const char* scripts[] = {
        "30 key down space\n32 key up space\n",
        "30 key down return\n32 key up return\n",
        "30 pad down 0\n32 pad up 0\n",
    };
    for (const char* text : scripts) {
        SCOPED_TRACE(text);
        Runtime rt;
        ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                        .project = true,
                                                        .input = true,
                                                        .seed = 7,
                                                        .scene = "SampleScene"}));
        ScriptedInput script = ScriptedInput::fromText(text);
        bool jumped = false;
        for (uint64_t f = 1; f <= 40; ++f) {
            script.feed(f, rt.input());
            rt.step(0);
            const auto& run = rt.scene().findWithTag("Player")->get<PlayerScriptPlatformer>();
            // Latched, because upward speed lasts only part of a jump and may be gone by frame 40.
            jumped = jumped || run.motion.playerVelocity.y > 0;
        }
        EXPECT_TRUE(jumped);
    }
}

}  // namespace
}  // namespace vr::testing
