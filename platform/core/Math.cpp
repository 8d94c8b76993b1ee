#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace vr {

namespace {
// A turn about an axis; no sine or cosine for no turn, with the same result to the bit
// (the sign of a zero included), since most turns in the game are about one axis only.
Quat turn(float radians, Vec3 axis) {
    return radians == 0 ? Quat(1.0f, axis * radians) : glm::angleAxis(radians, axis);
}
}  // namespace

Quat quatFromEuler(Vec3 degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = turn(r.x, kRight);
    const Quat qy = turn(r.y, kUp);
    const Quat qz = turn(r.z, kForward);
    // Applied right to left: z, then x, then y.
    return qy * qx * qz;
}

namespace {
float wrapDegrees(float d) {
    // Within a turn either way fmod gives the angle back as it is, and it costs a call.
    float w = d > -360.0f && d < 360.0f ? d : std::fmod(d, 360.0f);
    if (w < 0) w += 360.0f;
    if (w >= 360.0f) w -= 360.0f;
    return w;
}

// Near x = +-90 degrees y and z turn about the same axis, and z is folded into y.
bool gimbalLocked(float sx) {
    return !(std::abs(sx) < 0.9999f);
}
}  // namespace

EulerAngles::EulerAngles(const Quat& q) : m(glm::mat3_cast(glm::normalize(q))) {
    // For R = Ry * Rx * Rz, in column-major GLM m[col][row], R[1][2] (row 1, col 2) = -sin(x).
    sx = std::clamp(-m[2][1], -1.0f, 1.0f);
}

float EulerAngles::x() const {
    return wrapDegrees(glm::degrees(std::asin(sx)));
}

float EulerAngles::y() const {
    const float y = gimbalLocked(sx) ? std::atan2(-m[0][2], m[0][0]) : std::atan2(m[2][0], m[2][2]);
    return wrapDegrees(glm::degrees(y));
}

float EulerAngles::z() const {
    const float z = gimbalLocked(sx) ? 0.0f : std::atan2(m[0][1], m[1][1]);
    return wrapDegrees(glm::degrees(z));
}

Vec3 eulerFromQuat(const Quat& q) {
    const EulerAngles e(q);
    return {e.x(), e.y(), e.z()};
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    const float len = glm::length(forward);
    if (!(len > 1e-7f)) return Quat(1, 0, 0, 0);
    const Vec3 f = forward / len;
    Vec3 right = glm::cross(up, f);
    if (glm::length(right) < 1e-6f) right = glm::cross(kForward, f);
    if (glm::length(right) < 1e-6f) right = kRight;
    right = glm::normalize(right);
    const Vec3 u = glm::cross(f, right);
    glm::mat3 m(right, u, f);  // columns: own x, y, z in world space
    return glm::normalize(glm::quat_cast(m));
}

float clamp01(float t) {
    if (!(t > 0.0f)) return 0.0f;
    return t > 1.0f ? 1.0f : t;
}

float easeValue(float value, float b, float t) {
    return value + (b - value) * clamp01(t);
}

Vec3 easePosition(Vec3 from, Vec3 to, float t) {
    t = clamp01(t);
    const float la = glm::length(from);
    const float lb = glm::length(to);
    const float len = la + (lb - la) * t;
    if (la < 1e-7f || lb < 1e-7f) return from + (to - from) * t;
    const Vec3 a = from / la;
    const Vec3 b = to / lb;
    const float cosAngle = std::clamp(glm::dot(a, b), -1.0f, 1.0f);
    const float angle = std::acos(cosAngle);
    if (angle < 1e-5f) return a * len;
    Vec3 dir;
    if (std::abs(angle - glm::pi<float>()) < 1e-4f) {
        // Opposite directions: any great circle will do; pick one through a perpendicular.
        Vec3 axis = glm::cross(a, kUp);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(a, kRight);
        dir = glm::angleAxis(angle * t, glm::normalize(axis)) * a;
    } else {
        const float s = std::sin(angle);
        dir = a * (std::sin((1 - t) * angle) / s) + b * (std::sin(t * angle) / s);
    }
    return glm::normalize(dir) * len;
}

Quat easeRotation(const Quat& from, const Quat& to, float t) {
    t = clamp01(t);
    Quat b = to;
    if (glm::dot(from, b) < 0) b = -b;
    return glm::normalize(glm::slerp(from, b, t));
}

Color colorFromHsv(float h, float s, float v) {
    h = h - std::floor(h);
    const float c = v * s;
    const float hp = h * 6.0f;
    const float x = c * (1 - std::abs(std::fmod(hp, 2.0f) - 1));
    Vec3 rgb;
    if (hp < 1)
        rgb = {c, x, 0};
    else if (hp < 2)
        rgb = {x, c, 0};
    else if (hp < 3)
        rgb = {0, c, x};
    else if (hp < 4)
        rgb = {0, x, c};
    else if (hp < 5)
        rgb = {x, 0, c};
    else
        rgb = {c, 0, x};
    const float m = v - c;
    return {rgb.x + m, rgb.y + m, rgb.z + m, 1.0f};
}

Mat4 composeTransform(Vec3 position, const Quat& rotation, Vec3 scale) {
    Mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(position, 1.0f);
    return m;
}

}  // namespace vr
