/*
 * Turns trail points and live particles into plain triangles, appended to one vertex list that
 * grows until clear() empties it. Both kinds go through quad(), so they can be added in any order
 * and drawn in one go. Each shape is turned to the eye of the given view at the moment it is
 * added, so the list has to be built again once the camera moves.
 */
#include "platform/render/EffectBuffer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/CameraView.h"

namespace vr {

namespace {
void quad(std::vector<EffectVertex>& out, const EffectVertex& a, const EffectVertex& b,
          const EffectVertex& c, const EffectVertex& d) {
    // a-b on one edge, d-c on the other: two triangles.
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    out.push_back(a);
    out.push_back(c);
    out.push_back(d);
}
}  // namespace

void EffectBuffer::addTrail(const Trail& trail, float now, const CameraView& view) {
    const auto& pts = trail.points;
    if (pts.size() < 2 || trail.width <= 0) return;
    const float life = std::max(trail.time, 1e-4f);
    auto colorAt = [&](float t) {
        return glm::mix(trail.startColor, trail.endColor, std::clamp((now - t) / life, 0.0f, 1.0f));
    };
    // Points are offset by half the width to either side, so the ribbon is trail.width across.
    const float half = trail.width * 0.5f;
    Vec3 lastSide{0};
    bool haveSide = false;
    std::vector<Vec3> sides(pts.size());
    // The side vector of each point: across the ribbon and across the line of sight.
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vec3 prev = pts[i > 0 ? i - 1 : i].position;
        const Vec3 next = pts[i + 1 < pts.size() ? i + 1 : i].position;
        const Vec3 along = next - prev;
        const Vec3 toEye = view.position - pts[i].position;
        Vec3 side = glm::cross(along, toEye);
        const float len = glm::length(side);
        if (len > 1e-6f) {
            side = side / len * half;
            // The cross product flips sign when the path turns back relative to the eye. Keeping
            // each side within 90 degrees of the last stops the ribbon from twisting into a bow
            // tie.
            if (haveSide && glm::dot(side, lastSide) < 0) side = -side;
            lastSide = side;
            haveSide = true;
        } else {
            // Coinciding points, or a path straight at the eye, give no side of their own and take
            // the previous one.
            side = lastSide;
        }
        sides[i] = side;
    }
    if (!haveSide) return;
    // Points before the first usable side still hold zero, which would pinch the ribbon to a line
    // there.
    for (size_t i = 0; i < pts.size(); ++i)
        if (sides[i] == Vec3(0)) sides[i] = lastSide;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const Color c0 = colorAt(pts[i].time), c1 = colorAt(pts[i + 1].time);
        quad(vertices, {pts[i].position - sides[i], c0, {0, 0.5f}},
             {pts[i + 1].position - sides[i + 1], c1, {0, 0.5f}},
             {pts[i + 1].position + sides[i + 1], c1, {1, 0.5f}},
             {pts[i].position + sides[i], c0, {1, 0.5f}});
    }
}

float EffectBuffer::nearFade(float halfSize, float depth, const CameraView& view) {
    if (depth <= 0) return 0;  // a camera-facing quad behind the eye is never seen
    // The particle's half size as a share of the picture's half height or width, whichever
    // it fills more of.
    const float cover = halfSize * std::max(view.projection[0][0], view.projection[1][1]) / depth;
    // A cover of 0.3 gives (0.4 - 0.3) / 0.2 = 0.5, half the particle's alpha.
    return std::clamp((kNearFadeEnd - cover) / (kNearFadeEnd - kNearFadeStart), 0.0f, 1.0f);
}

void EffectBuffer::addParticles(const Particles& particles, const CameraView& view) {
    // The inverse view takes the camera's axes into the world; w = 0 leaves its position out.
    const Vec3 right = glm::normalize(Vec3(glm::inverse(view.view) * Vec4(1, 0, 0, 0)));
    const Vec3 up = glm::normalize(Vec3(glm::inverse(view.view) * Vec4(0, 1, 0, 0)));
    for (const auto& q : particles.live) {
        const float t = std::clamp(q.age / q.lifetime, 0.0f, 1.0f);
        Color c = glm::mix(particles.startColor, particles.endColor, t);
        const float h = 0.5f * glm::mix(particles.startSize, particles.endSize, t);
        const float fade = nearFade(h, view.depth(q.position), view);
        if (fade <= 0) continue;
        c.w *= fade;
        const Vec3 r = right * h, u = up * h;
        quad(vertices, {q.position - r - u, c, {0, 0}}, {q.position + r - u, c, {1, 0}},
             {q.position + r + u, c, {1, 1}}, {q.position - r + u, c, {0, 1}});
    }
}

}  // namespace vr
