#pragma once
// The chase camera's state: the camera and the target it aims at, the offset tables built at
// set-up, and the viewpoints drawn from them and from the scene's camera positions.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/RandomStream.h"
#include "platform/scene/ObjectRef.h"

namespace vr {

struct RunCameraRig {
    ObjectRef MainCamera;                   // found
    std::vector<float> CameraVectors;       // built at set-up
    std::vector<float> CameraVectorsY;      // built at set-up
    Vec3 ChosenCameraVectors{0};            // drawn at set-up
    std::vector<Vec3> PlayerCameraVectors;  // at least 1
    Vec3 ChosenPlayerCameraAngle{0};        // drawn at set-up
    int CameraYAdjust = 0;                  // drawn at set-up
    float CameraFloatYAdjust = 0;
    ObjectRef LookAtTarget;

    void drawYAdjust(RandomStream& rnd);
    void buildTables();
    // The first offset: its height is a draw of its own, not CameraYAdjust.
    void drawFirstView(RandomStream& rnd);
    // A damaging contact's new offset, at a new CameraYAdjust.
    void changeView(RandomStream& rnd);
    // One of the scene's camera positions, which the camera eases toward.
    void changeAngle(RandomStream& rnd);
};

}  // namespace vr
