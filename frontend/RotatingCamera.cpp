#include "frontend/RotatingCamera.h"

#include "platform/core/Reports.h"
#include "platform/core/Screen.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/store/OptionsFile.h"

namespace vr {

VR_BEHAVIOUR(RotatingCamera, s) {
    using R = RotatingCamera;
    s.internal("CameraVectors", &R::CameraVectors)
        .internal("CameraVectorsY", &R::CameraVectorsY)
        .internal("ChosenCameraVectors", &R::ChosenCameraVectors)
        .field("ThePlayer", &R::ThePlayer)
        .field("ChangeRate", &R::ChangeRate);
    s.op("ChangetheView", &R::ChangetheView);
}

namespace {
constexpr int kMaxResolutionWidth = 960;
constexpr float kEaseRate = 2.5f;
// The player who asked for reduced motion sees the drift between viewpoints eased this much
// slower.
constexpr float kReducedMotionEase = 0.35f;
// How far above ThePlayer's origin the camera aims, on the world vertical.
constexpr float kAimHeight = 1;
}  // namespace

void RotatingCamera::whenCreated() {
    scheduleRepeating("ChangetheView", 0, ChangeRate);
    CameraVectors = {-1.25f, -1, -0.75f, -0.5f, 1.25f, 1, 0.75f, 0.5f};
    CameraVectorsY = {-0.5f, 0, 0.5f, 1, 1.25f, 1.5f, 1.75f, 2};
    ChangetheView();

    // Cap the render resolution at 960 wide, keeping the main camera's aspect ratio.
    ObjectRef mainCamera = findWithTag("MainCamera");
    if (!mainCamera) failContent("no active object tagged \"MainCamera\"");
    service<Screen>().capResolution(kMaxResolutionWidth, mainCamera->get<Camera>().aspect);
}

void RotatingCamera::ChangetheView() {
    RandomStream& rnd = random();
    const int x = rnd.range(0, 8);
    const int y = rnd.range(0, 8);
    const int z = rnd.range(0, 8);
    ChosenCameraVectors = {at(CameraVectors, x, "CameraVectors"),
                           at(CameraVectorsY, y, "CameraVectorsY"),
                           at(CameraVectors, z, "CameraVectors")};
}

void RotatingCamera::frameTick() {
    SceneObject& camera = object();
    const OptionsFile* options = scene().services().find<OptionsFile>();
    const float calm = options && options->values.reducedMotion ? kReducedMotionEase : 1.0f;
    camera.setLocalPosition(easePosition(camera.localPosition(), ChosenCameraVectors,
                                         clamp01(frameTime() * kEaseRate * calm)));
    camera.lookAt(ThePlayer->position() + Vec3(0, kAimHeight, 0), kUp);
}

}  // namespace vr
