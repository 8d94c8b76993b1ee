#pragma once
// The title scene's camera: drifts about its parent's origin towards a viewpoint drawn at random
// every ChangeRate seconds, keeps looking just above the character, and caps the resolution on
// wide screens.
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Schema.h"

namespace vr {

class RotatingCamera : public BehaviourOf<RotatingCamera> {
public:
    static constexpr const char* kTypeName = "RotatingCamera";
    static const BehaviourType* registeredType;

    std::vector<float> CameraVectors;   // filled at creation: x and z offsets
    std::vector<float> CameraVectorsY;  // filled at creation: heights
    Vec3 ChosenCameraVectors{0};        // the target, relative to the camera's parent
    ObjectRef ThePlayer;
    float ChangeRate = 2;  // seconds between re-draws, read once at creation

    // Draws a new target; the repeating call set up at creation reaches it by name.
    void ChangetheView();

    void whenCreated() override;
    void frameTick() override;
};

}  // namespace vr
