// The chase camera: the rig's draws, the frame-tick steps that aim, ease, lean and bend the
// run's camera, and the two operations that change its viewpoint.
#include "run/RunCameraRig.h"

#include "platform/core/Reports.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {

void RunCameraRig::drawYAdjust(RandomStream& rnd) {
    CameraYAdjust = rnd.range(0, 5);
}

// The order of CameraVectors matters: its first four entries are the negative ones, and the draws
// for z pick only among those. So z stays between -2.5 and -1, while x may take either sign.
void RunCameraRig::buildTables() {
    CameraVectors = {-1, -1.5f, -2, -2.5f, 1, 1.5f, 2, 2.5f};
    CameraVectorsY = {1, 1.5f, 2, 2.5f, 3};
}

// Draws x, height and z in that order; changing it would change the view a given random stream
// produces. Draws of 5, 2 and 3 give (1.5, 2, -2.5).
void RunCameraRig::drawFirstView(RandomStream& rnd) {
    const int a = rnd.range(0, 8);
    const int b = rnd.range(0, 5);
    const int c = rnd.range(0, 4);
    ChosenCameraVectors = {at(CameraVectors, a), at(CameraVectorsY, b), at(CameraVectors, c)};
}

// Here the height is drawn before x and z. CameraYAdjust is an index into CameraVectorsY and not a
// height: 4 stands for 3.
void RunCameraRig::changeView(RandomStream& rnd) {
    drawYAdjust(rnd);
    const int a = rnd.range(0, 8);
    const int c = rnd.range(0, 4);
    ChosenCameraVectors = {at(CameraVectors, a), at(CameraVectorsY, CameraYAdjust),
                           at(CameraVectors, c)};
}

// Only the goal changes here; easeCamera carries the camera there over the following ticks. The
// draw may repeat the position already in use.
void RunCameraRig::changeAngle(RandomStream& rnd) {
    ChosenPlayerCameraAngle = at(PlayerCameraVectors, rnd.range(0, int(PlayerCameraVectors.size())),
                                 "PlayerCameraVectors");
}

void PlayerScriptPlatformer::aimCamera() {
    SceneObject& eye = *camera.MainCamera;
    SceneObject& target = *camera.LookAtTarget;
    eye.lookAt(target.position(), kUp);
    // The camera keeps its own pitch and heading and takes the target's roll.
    const EulerAngles own(eye.rotation());
    // Read after lookAt, which replaces the whole rotation. Taking the target's roll is what makes
    // the picture tilt when leanAndDrop rolls the target.
    const EulerAngles targetAngles(target.rotation());
    eye.setRotation(quatFromEuler({own.x(), own.y(), targetAngles.z()}));
}

void PlayerScriptPlatformer::easeCameraToward(Vec3 target, float rate) {
    SceneObject& eye = *camera.MainCamera;
    eye.setLocalPosition(easePosition(eye.localPosition(), target, rate));
}

void PlayerScriptPlatformer::easeCamera() {
    easeCameraToward(camera.ChosenPlayerCameraAngle, 1 * frameTime());
}

// The camera shifts against the steering: an inputX of -1 eases it toward 1.5 on local x and rolls
// the target toward -20 degrees. These pulls come on top of easeCamera's pull to the plain angle
// in the same tick, so the camera settles between the two goals.
void PlayerScriptPlatformer::leanAndDrop() {
    const float dt = frameTime();
    const Vec3 angle = camera.ChosenPlayerCameraAngle;
    if (motion.inputX <= -0.1f) {
        SceneObject& target = *camera.LookAtTarget;
        target.setLocalRotation(
            easeRotation(target.localRotation(), quatFromEuler({0, 0, -20}), dt));
        easeCameraToward(angle + Vec3(1.5f, 0, 0), dt);
    }
    if (motion.inputX >= 0.1f) {
        SceneObject& target = *camera.LookAtTarget;
        target.setLocalRotation(
            easeRotation(target.localRotation(), quatFromEuler({0, 0, 20}), dt));
        easeCameraToward(angle + Vec3(-1.5f, 0, 0), dt);
    }
    if (motion.inputZ >= 0.1f) easeCameraToward(angle + Vec3(0, -2, 0), 2 * dt);
}

void PlayerScriptPlatformer::stateEffects() {
    const float dt = frameTime();
    // Looked up through a call so that the component is fetched only in a tick whose animation
    // state uses it.
    auto distortion = [&]() -> LensDistortion& { return camera.MainCamera->get<LensDistortion>(); };
    if (anim->currentStateHasTag("RUN")) {
        LensDistortion& lens = distortion();
        lens.amount = easeValue(lens.amount, 0.3f, 5 * dt);
    }
    if (anim->currentStateHasTag("HURT")) {
        LensDistortion& lens = distortion();
        lens.amount = easeValue(lens.amount, 2.0f, 10 * dt);
        easeCameraToward(camera.ChosenPlayerCameraAngle + Vec3(0, -2, 0), 2 * dt);
    }
    if (anim->currentStateHasTag("JUMP")) {
        LensDistortion& lens = distortion();
        lens.amount = easeValue(lens.amount, 1.0f, 5 * dt);
        easeCameraToward(camera.ChosenPlayerCameraAngle + Vec3(0, 2, 0), 2 * dt);
    }
}

void PlayerScriptPlatformer::ChangePlayerCameraAngle() {
    camera.changeAngle(random());
}

void PlayerScriptPlatformer::ChangetheView() {
    camera.changeView(random());
}

}  // namespace vr
