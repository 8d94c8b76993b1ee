#pragma once
// What one camera sees: its view and projection for our left-handed world (x right, y up, the
// camera looking along its own +z), the frustum for culling, and the curved-world bend as the
// vertex stage applies it.
#include <array>

#include "platform/core/Math.h"

namespace vr {

class Scene;
class SceneObject;
class Camera;

class CameraView {
public:
    CameraView() = default;
    // `aspect` is width / height of the picture. The camera's field of view spans the picture's
    // shorter side: the height on a landscape picture, so wider screens see more at the sides;
    // the width on a portrait one, so a phone held upright still sees the track's breadth and
    // the runner, smaller, keeps clear of the controls below it. `rollScale` below 1 draws the
    // camera's roll about its view direction only partly.
    CameraView(const SceneObject& cameraObject, const Camera& camera, float aspect,
               float rollScale = 1);
    // The vertical angle, in radians, that a field of view of `degrees` gives at `aspect`.
    static float verticalFieldOfView(float degrees, float aspect);

    Vec3 position{0};
    Vec3 forward{0, 0, 1};
    Mat4 view{1};
    Mat4 projection{1};
    Mat4 viewProjection{1};
    // The lens bend as the vertex stage applies it (uLens): its strength k, 0 for none, then
    // the weights that put the picture's corners at 1 (see lensFor).
    Vec3 lens{0};

    // Where a world point lands in normalised device coordinates (-1..1, +x right, +y up).
    Vec3 project(Vec3 world) const;
    // Distance of a point along the view direction, which fog and the bend use.
    float depth(Vec3 world) const { return glm::dot(world - position, forward); }
    // The curved-world bend of a world position; the shaders apply the same.
    Vec3 bend(Vec3 world, Vec2 curvature) const;

    // False only when a sphere lies wholly outside the frustum. With a curvature the sphere is
    // tested where the bend puts it, grown by how much the bend varies across it.
    bool sphereVisible(Vec3 center, float radius, Vec2 curvature = Vec2(0)) const;

private:
    std::array<Vec4, 6> planes{};  // inside where dot(plane, (p, 1)) >= 0
};

// The uLens of a lens distortion of `amount` on a picture of `aspect` (width / height): the
// middle is magnified by 1 + amount / 2 and the corners stay where they are.
Vec3 lensFor(float amount, float aspect);

// The object tagged "MainCamera" that carries a camera (the first active one); failing that,
// the first active object with a camera; nullptr when there is none.
SceneObject* findMainCamera(const Scene& scene);

}  // namespace vr
