// The chase camera: frame-tick steps that aim, ease, lean and bend the run's camera, and the
// two operations that change its viewpoint.
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {

// Last tick's lean shows here: leanAndDrop runs later in the tick and rolls the target, and this
// step copies that roll to the camera.
void PlayerScriptPlatformer::aimCamera() {
    SceneObject& camera = *MainCamera;
    SceneObject& target = *LookAtTarget;
    // Must come before the angles are read, or the camera would keep the pitch and heading of its
    // old aim.
    camera.lookAt(target.position(), kUp);
    // The camera keeps its own pitch and heading and takes the target's roll.
    const EulerAngles own(camera.rotation());
    const EulerAngles targetAngles(target.rotation());
    camera.setRotation(quatFromEuler({own.x(), own.y(), targetAngles.z()}));
}

// Starts from wherever the previous call left the camera, so several calls in one tick add up.
void PlayerScriptPlatformer::easeCameraToward(Vec3 target, float rate) {
    SceneObject& camera = *MainCamera;
    camera.setLocalPosition(easePosition(camera.localPosition(), target, rate));
}

void PlayerScriptPlatformer::easeCamera() {
    easeCameraToward(ChosenPlayerCameraAngle, 1 * frameTime());
}

// Between -0.1 and 0.1 neither side branch runs and the target keeps its roll. With a base of (0,
// 5, -8), an inputX of -0.5 eases the camera toward (1.5, 5, -8) and the roll toward -20.
void PlayerScriptPlatformer::leanAndDrop() {
    const float dt = frameTime();
    if (inputX <= -0.1f) {
        SceneObject& target = *LookAtTarget;
        target.setLocalRotation(
            easeRotation(target.localRotation(), quatFromEuler({0, 0, -20}), dt));
        easeCameraToward(ChosenPlayerCameraAngle + Vec3(1.5f, 0, 0), dt);
    }
    if (inputX >= 0.1f) {
        SceneObject& target = *LookAtTarget;
        target.setLocalRotation(
            easeRotation(target.localRotation(), quatFromEuler({0, 0, 20}), dt));
        easeCameraToward(ChosenPlayerCameraAngle + Vec3(-1.5f, 0, 0), dt);
    }
    // This goal has the base x, so during a lean it also pulls back some of the sideways shift.
    if (inputZ >= 0.1f) easeCameraToward(ChosenPlayerCameraAngle + Vec3(0, -2, 0), 2 * dt);
}

// In a state with none of these three tags the lens amount stays as it was last eased.
void PlayerScriptPlatformer::stateEffects() {
    const float dt = frameTime();
    auto distortion = [&]() -> LensDistortion& { return MainCamera->get<LensDistortion>(); };
    if (anim->currentStateHasTag("RUN")) {
        LensDistortion& lens = distortion();
        lens.amount = easeValue(lens.amount, 0.3f, 5 * dt);
    }
    if (anim->currentStateHasTag("HURT")) {
        LensDistortion& lens = distortion();
        lens.amount = easeValue(lens.amount, 2.0f, 10 * dt);
        easeCameraToward(ChosenPlayerCameraAngle + Vec3(0, -2, 0), 2 * dt);
    }
    if (anim->currentStateHasTag("JUMP")) {
        LensDistortion& lens = distortion();
        lens.amount = easeValue(lens.amount, 1.0f, 5 * dt);
        easeCameraToward(ChosenPlayerCameraAngle + Vec3(0, 2, 0), 2 * dt);
    }
}

// Sets only the goal; easeCamera then glides the camera there over the following ticks.
void PlayerScriptPlatformer::ChangePlayerCameraAngle() {
    ChosenPlayerCameraAngle =
        at(PlayerCameraVectors, random().range(0, int(PlayerCameraVectors.size())),
           "PlayerCameraVectors");
}

// Draws of 2, 5 and 3 give CameraVectors[5], CameraVectorsY[2] and CameraVectors[3]. Reordering
// the draws would change the view that a given random sequence produces.
void PlayerScriptPlatformer::ChangetheView() {
    RandomStream& rnd = random();
    CameraYAdjust = rnd.range(0, 5);
    const int a = rnd.range(0, 8);
    const int c = rnd.range(0, 4);
    ChosenCameraVectors = {at(CameraVectors, a), at(CameraVectorsY, CameraYAdjust),
                           at(CameraVectors, c)};
}

}  // namespace vr
