#include "platform/render/CameraView.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace vr {

CameraView::CameraView(const SceneObject& cameraObject, const Camera& camera, float aspect,
                       float rollScale) {
    position = cameraObject.position();
    const Quat rot = cameraObject.rotation();
    forward = glm::normalize(rot * kForward);
    Vec3 up = glm::normalize(rot * kUp);
    // The up of the same view without roll is the world's up made square to the view; looking
    // straight up or down there is none, and the roll is left as it is.
    const Vec3 right = glm::cross(kUp, forward);
    if (rollScale != 1 && glm::length(right) > 1e-4f) {
        const Vec3 level = glm::normalize(glm::cross(forward, glm::normalize(right)));
        up = glm::normalize(glm::mix(level, up, std::clamp(rollScale, 0.0f, 1.0f)));
    }
    // The left-handed look-at and projection keep +x on the right of the screen; a
    // right-handed pair would mirror the world.
    view = glm::lookAtLH(position, position + forward, up);
    const float nearPlane = std::max(camera.nearPlane, 1e-4f);
    const float farPlane = std::max(camera.farPlane, nearPlane * 1.001f);
    aspect = std::max(aspect, 1e-4f);
    projection = glm::perspectiveLH_NO(verticalFieldOfView(camera.fieldOfView, aspect), aspect,
                                       nearPlane, farPlane);
    viewProjection = projection * view;
    // Gribb and Hartmann: the clip volume's planes read straight off the matrix rows.
    const Mat4 t = glm::transpose(viewProjection);
    planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (Vec4& p : planes) p /= glm::length(Vec3(p));
}

float CameraView::verticalFieldOfView(float degrees, float aspect) {
    const float angle = glm::radians(degrees);
    if (aspect >= 1) return angle;
    // Opened up so that the narrower side, the width, spans the camera's angle.
    return 2 * std::atan(std::tan(angle * 0.5f) / aspect);
}

Vec3 CameraView::project(Vec3 world) const {
    const Vec4 c = viewProjection * Vec4(world, 1);
    return Vec3(c) / c.w;
}

Vec3 CameraView::bend(Vec3 world, Vec2 curvature) const {
    const float d = depth(world);
    world.x -= curvature.x * d * d;
    world.y -= curvature.y * d * d;
    return world;
}

bool CameraView::sphereVisible(Vec3 center, float radius, Vec2 curvature) const {
    if (curvature != Vec2(0)) {
        const float d = std::abs(depth(center));
        radius += glm::length(curvature) * (2 * d * radius + radius * radius);
        center = bend(center, curvature);
    }
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), center) + p.w < -radius) return false;
    return true;
}

SceneObject* findMainCamera(const Scene& scene) {
    SceneObject* tagged = nullptr;
    SceneObject* any = nullptr;
    scene.forEachObject([&](SceneObject& o) {
        if (tagged || !o.activeInHierarchy() || !o.find<Camera>()) return;
        if (o.tag() == "MainCamera")
            tagged = &o;
        else if (!any)
            any = &o;
    });
    return tagged ? tagged : any;
}

Vec3 lensFor(float amount, float aspect) {
    if (amount == 0 || !(aspect > 0)) return Vec3(0);
    const float weight = 1.0f / (aspect * aspect + 1.0f);
    return Vec3(std::max(amount * 0.5f, -0.9f), aspect * aspect * weight, weight);
}

}  // namespace vr
