// The mover's plane solver on its own: where a wanted move ends among surfaces.
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/MoverSolver.h"

namespace vr {
namespace {

// Normals point out of the solid, so a move heads into a surface when its dot product with the
// normal is negative: (1, -1, 0) against kFloor gives -1.
const Vec3 kFloor{0, 1, 0};
const Vec3 kWallX{-1, 0, 0};  // a wall ahead along +x, facing back
const Vec3 kWallZ{0, 0, -1};

TEST(MoverSolver, EndsAsCloseToTheTargetAsTheSurfacesAllow) {
    // The two slopes form a V. Sliding the target (0, -1, 0) along roofA alone would give (0.5,
    // -0.5, 0), about 0.71 deep in roofB, so both planes must be met together.
    const Vec3 roofA = glm::normalize(Vec3(1, 1, 0));
    const Vec3 roofB = glm::normalize(Vec3(-1, 1, 0));
    struct Case {
        const char* what;
        Vec3 target;
        // A plane's offset is the gap before the move: 0.5 lets a fall of 1 end at -0.5, while
        // -0.2 means 0.2 inside and pushes out even a zero move.
        std::vector<MoverPlane> planes;
        Vec3 expected;
    } cases[] = {
        {"nothing near", {1, -2, 3}, {}, {1, -2, 3}},
        {"down and forward onto a floor keeps the forward part",
         {1, -1, 0},
         {{kFloor, 0}},
         {1, 0, 0}},
        {"falls only as far as the gap", {0, -1, 0}, {{kFloor, 0.5f}}, {0, -0.5f, 0}},
        {"moving away is left alone", {0.5f, 1, 0}, {{kFloor, 0}}, {0.5f, 1, 0}},
        {"already inside is pushed out", {0, 0, 0}, {{kFloor, -0.2f}}, {0, 0.2f, 0}},
        {"at an angle into a wall slides along it", {1, 0, 1}, {{kWallX, 0}}, {0, 0, 1}},
        {"into a corner stops", {1, 0, 1}, {{kWallX, 0}, {kWallZ, 0}}, {0, 0, 0}},
        {"along the crease of floor and wall", {1, -1, 1}, {{kFloor, 0}, {kWallX, 0}}, {0, 0, 1}},
        {"down into a V stops without drifting sideways",
         {0, -1, 0},
         {{roofA, 0}, {roofB, 0}},
         {0, 0, 0}},
        {"the same surface seen twice counts once",
         {1, -1, 0},
         {{kFloor, 0}, {kFloor, 0}},
         {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlaneSolution s = solveMoverPlanes(c.target, c.planes);
        EXPECT_TRUE(s.satisfied);
        EXPECT_NEAR(s.delta.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(s.delta.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(s.delta.z, c.expected.z, 1e-4f);
        // Dot product plus offset is the gap left after the move, which may fall below zero only
        // by rounding.
        for (const MoverPlane& p : c.planes)
            EXPECT_GE(glm::dot(p.normal, s.delta) + p.offset, -1e-4f);
    }
}

TEST(MoverSolver, SaysSoWhenSurfacesContradictEachOther) {
    // Two walls facing each other, each asking to be pushed past the other.
    const std::vector<MoverPlane> squeeze{{{1, 0, 0}, -1}, {{-1, 0, 0}, -1}};
    // The first plane needs x >= 1 and the second x <= -1, so no move meets both; only the flag is
    // checked, not the delta.
    EXPECT_FALSE(solveMoverPlanes({0, 0, 0}, squeeze).satisfied);
}

}  // namespace
}  // namespace vr
