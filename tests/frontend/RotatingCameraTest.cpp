/*
 * Builds a small headless scene, a character beside a rig that carries the camera, and checks how
 * the camera picks drift targets, eases towards them, keeps aiming above the character and caps
 * the render resolution. Random numbers come from a scripted stream that also records each draw,
 * so a test can both dictate a target and count redraws. Values must be queued and options set
 * before start(), because the first target is drawn there. Frames are then stepped by hand and the
 * camera's transform compared with the expected one.
 */
#include "frontend/RotatingCamera.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/store/OptionsFile.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

class RotatingCameraTest : public ::testing::Test {
protected:
    Runtime rt;
    // Not owned: the runtime holds the stream once it is handed over, and the pointer is replaced
    // on each set-up.
    ScriptedRandom* rnd = nullptr;
    SceneObject* rig = nullptr;
    SceneObject* camera = nullptr;
    SceneObject* character = nullptr;
    RotatingCamera* rotating = nullptr;

    // Some tests call this again inside a loop to get a fresh scene and an empty draw record for
    // each case.
    void SetUp() override { setUpWithFrameTime(0.25); }

    // A quarter of a second is exact in binary, so the game clock lands on whole seconds.
    void setUpWithFrameTime(double frameTime) {
        auto r = std::make_unique<ScriptedRandom>();
        // Taken before the move below, which leaves r empty.
        rnd = r.get();
        rt.setRandom(std::move(r));
        testing_support::setUpHeadless(rt, {.frameTime = frameTime, .emptyScene = "IntroScene"});
        Scene& sc = rt.scene();
        character = &sc.create("Character");
        character->setLocalPosition({0.5f, 0.2f, -0.3f});
        rig = &sc.create("CameraRig");
        rig->setLocalPosition({0, 1, 0});
        // A child of the rig, so the local position set below is relative to the rig: (0, 1, -3)
        // under a rig at (0, 1, 0) puts the camera at (0, 2, -3) in the world.
        camera = &sc.create("MainCamera", rig);
        camera->setTag("MainCamera");
        camera->setLocalPosition({0, 1, -3});
        camera->add<Camera>();
        rotating = &camera->add<RotatingCamera>();
        rotating->ThePlayer = character->ref();
    }

    // Kept apart from set-up so that a test can first queue draws or change options.
    void start() {
        rt.scene().start(*character);
        rt.scene().start(*rig);
    }

    // A target takes three draws, one for each component, so six recorded draws mean two redraws.
    int redraws() const { return int(rnd->draws.size()) / 3; }

    // The aim point is one unit above the character's position. World positions are compared,
    // since the camera hangs under the rig.
    void expectAimedAtCharacter() {
        const Vec3 aim = character->position() + Vec3(0, 1, 0);
        const Vec3 wanted = glm::normalize(aim - camera->position());
        const Vec3 forward = camera->forward();
        EXPECT_NEAR(forward.x, wanted.x, 1e-4f);
        EXPECT_NEAR(forward.y, wanted.y, 1e-4f);
        EXPECT_NEAR(forward.z, wanted.z, 1e-4f);
        EXPECT_NEAR(camera->right().y, 0, 1e-4f);  // no roll: up as close to world up as it gets
    }
};

TEST_F(RotatingCameraTest, RedrawsAtCreationAtOnceAndEveryChangeRate) {
    start();
    EXPECT_EQ(redraws(), 1);
    // Read once at creation: a later change keeps the two-second period.
    rotating->ChangeRate = 0.5f;
    struct Step {
        int frames;
        int redraws;
    };
    // Cumulative frames of a quarter second each; the game clock after them is frames / 4.
    int done = 0;
    // The first frame redraws on top of the draw at creation, hence 2 after one frame. After that
    // a redraw falls on every eighth frame: 7 frames (1.75 s) still give 2, 8 frames (2 s) give 3.
    for (const Step& s :
         {Step{1, 2}, Step{7, 2}, Step{8, 3}, Step{15, 3}, Step{16, 4}, Step{24, 5}}) {
        // The table counts from the start, so only the difference is stepped: from 8 to 15 that is
        // 7 frames.
        testing_support::stepFrames(rt, s.frames - done);
        done = s.frames;
        EXPECT_EQ(redraws(), s.redraws) << "after " << s.frames << " frames";
    }
    EXPECT_TRUE(rt.reports().messages().empty());
}

TEST_F(RotatingCameraTest, EveryTargetComponentComesFromItsTable) {
    const float horizontal[8] = {-1.25f, -1, -0.75f, -0.5f, 1.25f, 1, 0.75f, 0.5f};
    const float heights[8] = {-0.5f, 0, 0.5f, 1, 1.25f, 1.5f, 1.75f, 2};
    for (int i = 0; i < 8; ++i) {
        SetUp();
        // Three different indices, so a component read from the wrong draw shows up. For i = 0 the
        // draws are 0, 7 and 3, giving (-1.25, 2, -0.5); over the loop each component visits all
        // eight entries.
        for (int v : {i, 7 - i, (i + 3) % 8}) rnd->push(float(v));
        start();
        ASSERT_EQ(rnd->draws.size(), 3u);
        for (const RandomDraw& d : rnd->draws) {
            EXPECT_EQ(d.kind, "int");
            EXPECT_EQ(d.lo, 0);
            EXPECT_EQ(d.hi, 8);
        }
        EXPECT_EQ(rotating->ChosenCameraVectors,
                  Vec3(horizontal[i], heights[7 - i], horizontal[(i + 3) % 8]))
            << i;
    }
}

TEST_F(RotatingCameraTest, EasesAlongTheArcAndKeepsAimingAboveTheCharacter) {
    for (float v : {0, 7, 4}) rnd->push(v);  // the target (-1.25, 2, 1.25)
    for (float v : {0, 7, 4}) rnd->push(v);  // the first scheduled call draws the same
    start();
    const Vec3 target{-1.25f, 2, 1.25f};
    Vec3 previous = camera->localPosition();
    // Three frames stay well inside the two-second period, so the target holds still after the
    // first frame's redraw.
    for (int frame = 0; frame < 3; ++frame) {
        testing_support::stepFrames(rt, 1);
        const Vec3 expected = easePosition(previous, target, 0.625f);
        const Vec3 now = camera->localPosition();
        EXPECT_NEAR(glm::length(now - expected), 0, 1e-5f) << frame;
        // Circling about the parent: the length moves linearly, not along the chord.
        EXPECT_NEAR(glm::length(now),
                    glm::length(previous) + 0.625f * (glm::length(target) - glm::length(previous)),
                    1e-4f);
        expectAimedAtCharacter();
        previous = now;
    }
}

TEST_F(RotatingCameraTest, ReducedMotionEasesTheDriftMoreSlowly) {
    rt.options().values.reducedMotion = true;
    // One round serves the draw at creation, the other the redraw on the first frame, so both
    // choose the same target.
    for (int round = 0; round < 2; ++round)
        for (float v : {0, 7, 4}) rnd->push(v);
    start();
    const Vec3 before = camera->localPosition();
    testing_support::stepFrames(rt, 1);
    // A third of the usual share of the way a frame (0.625 at a quarter-second frame).
    const Vec3 expected = easePosition(before, {-1.25f, 2, 1.25f}, 0.625f * 0.35f);
    EXPECT_NEAR(glm::length(camera->localPosition() - expected), 0, 1e-5f);
    expectAimedAtCharacter();
}

TEST_F(RotatingCameraTest, AFrameOfPointFourSecondsReachesTheTarget) {
    // Rebuilds the scene that SetUp already made, this time with the longer frame.
    setUpWithFrameTime(0.4);
    // Raises the limit on a single frame so that the whole 0.4 s counts. A quarter second covers
    // 0.625 of the way, or 2.5 a second, so 0.4 s covers exactly all of it.
    rt.clock().setMaxFrameTime(1);
    for (int round = 0; round < 2; ++round)
        for (float v : {3, 0, 4}) rnd->push(v);
    start();
    testing_support::stepFrames(rt, 1);
    EXPECT_NEAR(glm::length(camera->localPosition() - Vec3(-0.5f, -0.5f, 1.25f)), 0, 1e-5f);
    expectAimedAtCharacter();
}

TEST_F(RotatingCameraTest, CapsTheResolutionOnlyAboveNineHundredSixtyWide) {
    struct Case {
        int width, height;
        int expectWidth, expectHeight;  // 0: left alone
    };
    // Only width decides: 960 itself is left alone, and so is a portrait 540 by 960. Above that
    // the width becomes 960 and the height keeps the shape: 2340 by 1080 gives 960 * 1080 / 2340,
    // about 443.
    for (const Case& c :
         {Case{960, 540, 0, 0}, Case{961, 540, 960, 539}, Case{1920, 1080, 960, 540},
          Case{1024, 768, 960, 720}, Case{2340, 1080, 960, 443}, Case{540, 960, 0, 0}}) {
        SetUp();
        Screen& screen = rt.screen();
        // Clears the render size and full-screen flag, so that a zero afterwards means the camera
        // left them untouched.
        screen = Screen{};
        screen.width = c.width;
        screen.height = c.height;
        camera->get<Camera>().aspect = float(c.width) / float(c.height);
        start();
        EXPECT_EQ(screen.renderWidth, c.expectWidth) << c.width << "x" << c.height;
        EXPECT_EQ(screen.renderHeight, c.expectHeight) << c.width << "x" << c.height;
        EXPECT_EQ(screen.fullScreen, c.expectWidth != 0) << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace vr::testing
