#include "tests/run/RunFixture.h"

namespace vr::testing {
namespace {

// With a frame time of one second every ease of a tick lands on its target.
class ChaseCameraTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        rt.clock().setMaxFrameTime(1);
        rt.clock().setFixedFrameTime(1);
        buildScene();
        rt.input().defineAxis({.name = "Horizontal",
                               .negativeKeys = {Key::Left},
                               .positiveKeys = {Key::Right},
                               .sensitivity = 1000,
                               .gravity = 1000});
        rnd->push(0);
        startScene();
        expectNoFailures();
    }
};

TEST_F(ChaseCameraTest, SteeringLeansTheTargetAndTheCameraBanksWithIt) {
    rt.input().push({.kind = InputEvent::Kind::KeyDown, .key = Key::Left});
    frames(2);  // the lean uses the input the tick before read
    const Vec3 target = run->camera.ChosenPlayerCameraAngle;
    EXPECT_NEAR(glm::length(camera->localPosition() - (target + Vec3(1.5f, 0, 0))), 0, 1e-4);
    EXPECT_NEAR(std::abs(glm::dot(lookAt->localRotation(), quatFromEuler({0, 0, -20}))), 1, 1e-5);
    EXPECT_NEAR(camera->get<LensDistortion>().amount, 0.3f, 1e-6);  // running
    rt.input().push({.kind = InputEvent::Kind::KeyUp, .key = Key::Left});
    frames(2);
    // Letting go keeps the lean; the camera rolls as the target does.
    EXPECT_NEAR(std::abs(glm::dot(lookAt->localRotation(), quatFromEuler({0, 0, -20}))), 1, 1e-5);
    EXPECT_NEAR(eulerFromQuat(camera->rotation()).z, 340, 1e-2);
    EXPECT_NEAR(glm::length(camera->localPosition() - target), 0, 1e-4);
}

TEST_F(ChaseCameraTest, StateEffectsBendTheLensAndMoveTheCamera) {
    // No ground, and second-long frames: without gravity the runner never falls out of the run.
    run->motion.gravityValue = 0;
    struct Case {
        const char* flag;
        float lensBefore, lens;
        Vec3 offset;
    };
    for (const Case& c : {Case{"HURT", 0, 2, {0, -2, 0}}, Case{"JUMP", 0, 1, {0, 2, 0}},
                          Case{"ATTACK", 0.7f, 0.7f, {0, 0, 0}}}) {
        // The flag moves the controller at the end of this frame; the next tick sees the state.
        run->anim->setFlag(c.flag, true);
        frames(1);
        camera->get<LensDistortion>().amount = c.lensBefore;
        frames(1);
        EXPECT_NEAR(camera->get<LensDistortion>().amount, c.lens, 1e-6) << c.flag;
        EXPECT_NEAR(
            glm::length(camera->localPosition() - (run->camera.ChosenPlayerCameraAngle + c.offset)),
            0, 1e-4)
            << c.flag;
        frames(3);  // back to running
    }
}

TEST_F(ChaseCameraTest, ViewpointsComeFromTheirTables) {
    rnd->push(1);
    run->ChangePlayerCameraAngle();
    EXPECT_EQ(run->camera.ChosenPlayerCameraAngle, run->camera.PlayerCameraVectors[1]);
    for (float v : {4, 7, 3}) rnd->push(v);
    run->ChangetheView();
    EXPECT_EQ(run->camera.CameraYAdjust, 4);
    EXPECT_EQ(run->camera.ChosenCameraVectors, Vec3(2.5f, 3, -2.5f));
}

}  // namespace
}  // namespace vr::testing
