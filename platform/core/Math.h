#pragma once
// The math types and conventions every behaviour uses. World axes: x right, y up, z forward.
// Angles are degrees at this boundary; GLM works in radians underneath.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace vr {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
// Colours are linear RGBA; components above 1 are allowed (bright lights, drawn fog values).
using Color = glm::vec4;

inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};

// A rotation from Euler angles in degrees: z about the z axis first, then x about the x axis,
// then y about the y axis, all about the fixed axes of the parent frame.
Quat quatFromEuler(Vec3 degrees);
// The inverse of quatFromEuler, each angle in [0, 360).
Vec3 eulerFromQuat(const Quat& q);
// The angles of eulerFromQuat one by one, each the same to the bit, for a caller that needs only
// some of them: every angle costs an inverse sine or tangent.
class EulerAngles {
public:
    explicit EulerAngles(const Quat& q);
    float x() const;
    float y() const;
    float z() const;

private:
    glm::mat3 m;  // of the normalised rotation
    float sx;     // minus the sine of x
};

// The rotation whose forward axis points along `forward`, with up as close to `up` as possible.
// A zero or vertical forward keeps what can be kept: zero gives identity, vertical picks +z as up.
Quat lookRotation(Vec3 forward, Vec3 up = kUp);

float clamp01(float t);
// value + (b - value) * t, t clamped to 0..1.
float easeValue(float value, float b, float t);
// Spherical interpolation of two position vectors: the direction turns along the great circle by
// the fraction t of the angle between them and the length moves linearly by t.
Vec3 easePosition(Vec3 from, Vec3 to, float t);
// Spherical interpolation along the shorter arc, t clamped to 0..1.
Quat easeRotation(const Quat& from, const Quat& to, float t);

// Hue, saturation and value each in 0..1 (hue wraps); alpha 1.
Color colorFromHsv(float h, float s, float v);

Mat4 composeTransform(Vec3 position, const Quat& rotation, Vec3 scale);

}  // namespace vr
