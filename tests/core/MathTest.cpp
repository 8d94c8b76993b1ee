#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/core/Math.h"

namespace vr {
namespace {

void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol) << "x";
    EXPECT_NEAR(a.y, b.y, tol) << "y";
    EXPECT_NEAR(a.z, b.z, tol) << "z";
}

// Same rotation, whichever sign the quaternion has.
void expectSameRotation(const Quat& a, const Quat& b) {
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f);
}

float angleDiff(float a, float b) {
    float d = std::fmod(std::abs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

struct EulerCase {
    Vec3 euler;
    Vec3 axis;      // an own axis before the turn
    Vec3 expected;  // where z-then-x-then-y takes it
};

TEST(Euler, TurnsByZThenXThenYAboutFixedAxes) {
    // Each case comes out differently under any other order of the same three turns.
    const EulerCase cases[] = {
        {{90, 90, 0}, kForward, {0, -1, 0}},  // y then x would give (1, 0, 0)
        {{0, 90, 90}, kRight, {0, 1, 0}},     // y then z would give (0, 0, -1)
        {{90, 0, 90}, kRight, {0, 0, 1}},     // x then z would give (0, 1, 0)
        {{0, 90, 0}, kForward, {1, 0, 0}},   {{90, 0, 0}, kForward, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        expectNear(quatFromEuler(c.euler) * c.axis, c.expected);
    }
}

TEST(Euler, TurnsAboutOneAxisMatchTheFullProductToTheBit) {
    // Runs replay exactly, so skipping the work for axes with no turn must not move a bit.
    for (const Vec3 e : {Vec3(0, 37.5f, 0), Vec3(-0.0f, 90, 0), Vec3(12, 0, -0.0f), Vec3(0),
                         Vec3(-0.0f), Vec3(0, 0, 181), Vec3(10, 20, 30)}) {
        const Vec3 r = glm::radians(e);
        const Quat full =
            glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
        const Quat q = quatFromEuler(e);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(std::signbit(q[i]), std::signbit(full[i])) << e.x << " " << e.y << " " << i;
            EXPECT_EQ(q[i], full[i]) << e.x << " " << e.y << " " << e.z << " component " << i;
        }
    }
}

TEST(Euler, ExtractionRoundTripsInto0To360) {
    const float xs[] = {0, 10, 45, 80, 100, 179, 200, 275, 350, -30};
    const float ys[] = {0, 30, 90, 135, 181, 270, 359, -90, 400};
    const float zs[] = {0, 15, 90, 170, 250, 330, -10};
    for (float x : xs)
        for (float y : ys)
            for (float z : zs) {
                const Quat q = quatFromEuler({x, y, z});
                const Vec3 e = eulerFromQuat(q);
                SCOPED_TRACE(::testing::Message() << x << "," << y << "," << z << " -> " << e.x
                                                  << "," << e.y << "," << e.z);
                for (int i = 0; i < 3; ++i) {
                    EXPECT_GE(e[i], 0.0f);
                    EXPECT_LT(e[i], 360.0f);
                }
                expectSameRotation(quatFromEuler(e), q);
                // Away from x = +-90 the angles themselves come back (up to whole turns), except
                // that x beyond 90 has an equivalent triple with x in the other half.
                if (std::abs(std::sin(glm::radians(x))) < 0.99f && std::cos(glm::radians(x)) > 0) {
                    EXPECT_LT(angleDiff(e.x, x), 0.01f);
                    EXPECT_LT(angleDiff(e.y, y), 0.01f);
                    EXPECT_LT(angleDiff(e.z, z), 0.01f);
                }
            }
}

TEST(Euler, StraightUpOrDownStillRoundTrips) {
    for (float x : {90.0f, -90.0f, 270.0f})
        for (float y : {0.0f, 40.0f, 200.0f}) {
            const Quat q = quatFromEuler({x, y, 25.0f});
            expectSameRotation(quatFromEuler(eulerFromQuat(q)), q);
        }
}

// The extraction written out plainly, every angle worked out and wrapped by fmod.
Vec3 plainEuler(const Quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    const bool level = std::abs(sx) < 0.9999f;
    const float x = std::asin(sx);
    const float y = level ? std::atan2(m[2][0], m[2][2]) : std::atan2(-m[0][2], m[0][0]);
    const float z = level ? std::atan2(m[0][1], m[1][1]) : 0.0f;
    auto wrap = [](float d) {
        float w = std::fmod(d, 360.0f);
        if (w < 0) w += 360.0f;
        if (w >= 360.0f) w -= 360.0f;
        return w;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

TEST(Euler, AnglesTakenOneByOneAreThePlainExtractionToTheBit) {
    // Level, tipped over, straight up and down (z folded into y), nearly so, an unnormalised
    // quaternion and one with negative zeros.
    const Quat quats[] = {quatFromEuler({10, 20, 30}),   quatFromEuler({-30, 200, -10}),
                          quatFromEuler({135, 45, 300}), quatFromEuler({90, 40, 25}),
                          quatFromEuler({-90, 200, 25}), quatFromEuler({89.5f, 10, 80}),
                          quatFromEuler({89, 10, 80}),   2.0f * quatFromEuler({5, 6, 7}),
                          Quat(1, -0.0f, 0, -0.0f),      Quat(-0.3f, 0.1f, -0.9f, 0.2f)};
    for (const Quat& q : quats) {
        SCOPED_TRACE(::testing::Message() << q.w << "," << q.x << "," << q.y << "," << q.z);
        const Vec3 plain = plainEuler(q);
        const EulerAngles e(q);
        const Vec3 whole = eulerFromQuat(q);
        const float alone[3] = {e.x(), e.y(), e.z()};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(std::signbit(alone[i]), std::signbit(plain[i])) << i;
            EXPECT_EQ(alone[i], plain[i]) << i;
            EXPECT_EQ(whole[i], plain[i]) << i;
        }
    }
}

TEST(Facing, ForwardAtTheTargetUpNearestWorldUp) {
    const Vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -5}, {3, 4, 5}, {-2, -7, 1}, {0.01f, 1, 0}};
    for (Vec3 d : dirs) {
        SCOPED_TRACE(::testing::Message() << d.x << "," << d.y << "," << d.z);
        const Quat q = lookRotation(d);
        expectNear(q * kForward, glm::normalize(d));
        // Up is as close to world up as it can be exactly when right is level and up points up.
        EXPECT_NEAR((q * kRight).y, 0.0f, 1e-4f);
        EXPECT_GT((q * kUp).y, 0.0f);
        expectNear(q * kRight, glm::cross(q * kUp, q * kForward));  // still a rotation
    }
}

TEST(Facing, StraightUpAndZeroDoNotBreak) {
    const Quat up = lookRotation({0, 3, 0});
    expectNear(up * kForward, {0, 1, 0});
    EXPECT_NEAR(glm::length(up), 1.0f, 1e-5f);
    expectSameRotation(lookRotation({0, 0, 0}), Quat(1, 0, 0, 0));
}

TEST(Easing, ValueMovesByTheClampedRate) {
    struct Case {
        float from, to, t, expected;
    } cases[] = {
        {0, 10, 0.25f, 2.5f}, {10, 0, 0.5f, 5}, {0, 10, -1, 0}, {0, 10, 3, 10}, {4, 4, 0.7f, 4}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(easeValue(c.from, c.to, c.t), c.expected) << c.t;
}

TEST(Easing, PositionTurnsAlongTheGreatCircleAndLengthMovesLinearly) {
    const Vec3 a{10, 0, 0}, b{0, 0, 20};
    struct Case {
        float t;
        Vec3 expected;
    } cases[] = {
        {0.5f, Vec3(std::cos(glm::radians(45.0f)), 0, std::sin(glm::radians(45.0f))) * 15.0f},
        {0.25f, Vec3(std::cos(glm::radians(22.5f)), 0, std::sin(glm::radians(22.5f))) * 12.5f},
        {-2.0f, a},
        {7.0f, b},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        expectNear(easePosition(a, b, c.t), c.expected);
    }
    // Not the straight line between the points.
    EXPECT_GT(glm::length(easePosition(a, b, 0.5f) - (a + b) * 0.5f), 1.0f);
    // Opposite directions still turn (through some great circle) rather than pass the origin.
    const Vec3 half = easePosition({5, 0, 0}, {-5, 0, 0}, 0.5f);
    EXPECT_NEAR(glm::length(half), 5.0f, 1e-3f);
    EXPECT_NEAR(half.x, 0.0f, 1e-3f);
}

TEST(Easing, RotationTakesTheShorterArc) {
    const Quat from = quatFromEuler({0, 10, 0});
    const Quat to = quatFromEuler({0, 350, 0});
    for (const Quat& target : {to, -to}) {  // either sign of the same rotation
        const Quat half = easeRotation(from, target, 0.5f);
        EXPECT_LT(angleDiff(eulerFromQuat(half).y, 0.0f), 0.01f);
    }
    expectSameRotation(easeRotation(from, to, 1.5f), to);
    expectSameRotation(easeRotation(from, to, -0.5f), from);
    expectSameRotation(easeRotation(from, to, 0.25f), quatFromEuler({0, 5, 0}));
}

TEST(Colour, FromHueSaturationValue) {
    struct Case {
        float h, s, v;
        Color expected;
    } cases[] = {
        {0, 1, 1, {1, 0, 0, 1}},        {1.0f / 3, 1, 1, {0, 1, 0, 1}},
        {2.0f / 3, 1, 1, {0, 0, 1, 1}}, {0.5f, 0.5f, 0.8f, {0.4f, 0.8f, 0.8f, 1}},
        {1.25f, 1, 1, {0.5f, 1, 0, 1}}, {0.9f, 0, 0.3f, {0.3f, 0.3f, 0.3f, 1}},
    };
    for (const auto& c : cases) {
        const Color got = colorFromHsv(c.h, c.s, c.v);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-5f) << c.h << " " << i;
    }
}

}  // namespace
}  // namespace vr
