// The character mover's collide-and-slide against real colliders.
#include <algorithm>
#include <cmath>
#include <string>

#include "tests/physics/PhysicsFixture.h"

namespace vr::testing_support {
namespace {

constexpr float kMoverDt = 1.0f / 60.0f;
constexpr float kGravity = -10.0f;

class MoverTest : public PhysicsTest {
protected:
    // The runner's pattern each tick: a horizontal move, then a move by the falling speed,
    // which stops when it is grounded. Returns the number of ticks that ended grounded.
    int walk(CharacterMover& m, Vec3 velocity, int ticks) {
        int grounded = 0;
        for (int i = 0; i < ticks; ++i) {
            if (m.isGrounded() && fallSpeed < 0) fallSpeed = 0;
            m.move(velocity * kMoverDt);
            fallSpeed += kGravity * kMoverDt;
            m.move(Vec3(0, fallSpeed * kMoverDt, 0));
            grounded += m.isGrounded() ? 1 : 0;
        }
        return grounded;
    }
    Vec3 feet(const CharacterMover& m) const { return m.object().position(); }
    float fallSpeed = 0;
};

TEST_F(MoverTest, RunsAlongAFloorAndStaysGrounded) {
    start(floor());
    CharacterMover& m = mover({0, 0.3f, 0});
    start(m.object());
    walk(m, {0, 0, 0}, 30);  // lands
    ASSERT_TRUE(m.isGrounded());
    EXPECT_EQ(walk(m, {0, 0, 10}, 120), 120);
    EXPECT_NEAR(feet(m).z, 20, 0.01f);
    EXPECT_NEAR(feet(m).x, 0, 1e-4f);
    // Resting on its skin: never in the floor, never far above it.
    EXPECT_GE(feet(m).y, 0.0f);
    EXPECT_LE(feet(m).y, 2 * m.skinWidth);
}

TEST_F(MoverTest, WalksOffAnEdgeAndFalls) {
    start(floor(5));  // ends at z = 5
    CharacterMover& m = mover({0, 0.02f, 0});
    start(m.object());
    EXPECT_EQ(walk(m, {0, 0, 10}, 20), 20);  // z 3.3, still on the floor
    walk(m, {0, 0, 10}, 40);
    EXPECT_FALSE(m.isGrounded());
    EXPECT_NEAR(feet(m).z, 10, 0.01f);
    EXPECT_LT(feet(m).y, -1.0f);
}

TEST_F(MoverTest, SlidesAlongAWallMetAtAnAngle) {
    start(floor());
    start(box("Wall", {2.5f, 2, 0}, {1, 4, 100}));  // face at x = 2
    CharacterMover& m = mover({0, 0.02f, 0});
    start(m.object());
    walk(m, {5, 0, 5}, 60);
    EXPECT_LE(feet(m).x, 2 - m.radius);
    EXPECT_GE(feet(m).x, 2 - m.radius - 2 * m.skinWidth);
    EXPECT_NEAR(feet(m).z, 5, 0.05f);  // the part along the wall is kept
    EXPECT_TRUE(m.isGrounded());
}

TEST_F(MoverTest, DoesNotPassThroughAThinWallHoweverFastItMoves) {
    const Vec3 moves[] = {{0, 0, 30}, {0, 0, 1000}, {8, 0, 60}, {0, -3, 50}};
    for (Vec3 d : moves) {
        SCOPED_TRACE(d.z);
        scene = &rt.replaceScene(rt.makeScene("fresh"));
        start(floor());
        start(box("Thin", {0, 2, 10}, {40, 4, 0.05f}));
        CharacterMover& m = mover({0, 0.02f, 0});
        start(m.object());
        m.move(d);
        EXPECT_LE(feet(m).z, 10 - 0.025f - m.radius);
        EXPECT_GE(feet(m).y, 0.0f);
    }
}

TEST_F(MoverTest, TriggersNeverBlockIt) {
    start(floor());
    start(box("Pickup", {0, 1, 5}, {40, 4, 2}, true));
    CharacterMover& m = mover({0, 0.02f, 0});
    start(m.object());
    walk(m, {0, 0, 10}, 60);
    EXPECT_NEAR(feet(m).z, 10, 0.01f);
}

TEST_F(MoverTest, StepsOntoLedgesNoHigherThanItsStepOffset) {
    struct Case {
        float ledge;
        bool climbed;
    } cases[] = {{0.1f, true}, {0.25f, true}, {0.5f, false}, {1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ledge);
        scene = &rt.replaceScene(rt.makeScene("fresh"));
        fallSpeed = 0;
        start(floor());
        start(box("Ledge", {0, c.ledge / 2, 53}, {40, c.ledge, 100}));  // front face at z = 3
        CharacterMover& m = mover({0, 0.02f, 0});
        m.stepOffset = 0.3f;
        start(m.object());
        walk(m, {0, 0, 5}, 60);
        if (c.climbed) {
            // Riding up over the edge slows it for a few ticks.
            EXPECT_GT(feet(m).z, 4.5f);
            EXPECT_NEAR(feet(m).y, c.ledge, 2 * m.skinWidth);
            EXPECT_TRUE(m.isGrounded());
        } else {
            EXPECT_LE(feet(m).z, 3 - m.radius);
            EXPECT_LT(feet(m).y, 0.1f);
        }
    }
}

TEST_F(MoverTest, CrossesSeamsBetweenTouchingLevelBoxesWithoutABump) {
    // Track segments: ground boxes 100 long and 6 deep, end to end, tops at y = 0.
    struct Case {
        int boxes;
        float speed;
        float x;
    } cases[] = {{2, 10, 0}, {3, 10, 0}, {3, 17, 0}, {3, 10, 33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.boxes << " boxes at " << c.speed << " x " << c.x);
        scene = &rt.replaceScene(rt.makeScene("fresh"));
        fallSpeed = 0;
        for (int i = 0; i < c.boxes; ++i)
            start(box("Ground" + std::to_string(i), {0, -3, 100.0f * float(i)}, {70, 6, 100}));
        const float lastJoin = 50 + 100.0f * float(c.boxes - 2);
        CharacterMover& m = mover({c.x, 0.02f, 40});
        start(m.object());
        walk(m, {0, 0, 0}, 30);  // lands
        ASSERT_TRUE(m.isGrounded());
        const float restY = feet(m).y;
        const float step = c.speed * kMoverDt;
        int joinsCrossed = 0;
        while (feet(m).z < lastJoin + 5) {
            const Vec3 before = feet(m);
            ASSERT_EQ(walk(m, {0, 0, c.speed}, 1), 1) << "at z " << before.z;
            const Vec3 after = feet(m);
            EXPECT_NEAR(after.z - before.z, step, 1e-4f) << "at z " << before.z;
            EXPECT_LE(after.y, restY + 1e-4f) << "at z " << before.z;
            EXPECT_GE(after.y, 0.0f) << "at z " << before.z;
            if (std::floor((after.z - 50) / 100) > std::floor((before.z - 50) / 100))
                ++joinsCrossed;
        }
        EXPECT_EQ(joinsCrossed, c.boxes - 1);
    }
}

TEST_F(MoverTest, CrossesAJoinFarAlongTheTrackOrAHairOffLevelAtFullStride) {
    // Two ground boxes of the track meeting at `join`, the second one's top `rise` higher.
    struct Seam {
        float join;
        float rise;
    } seams[] = {{50, 0},       {1050, 0},      {1150, 0},     {1450, 0},     {3050, 0},
                 {1050, 1e-4f}, {1050, -1e-4f}, {3050, 1e-4f}, {3050, -1e-4f}};
    const float step = 10 * kMoverDt;
    for (const Seam& s : seams) {
        // Positions there are floats a few ten-thousandths apart.
        const float spacing = std::nextafter(s.join + 2, INFINITY) - (s.join + 2);
        // Where the join falls in a stride, and running straight or steering too.
        for (int phase = 0; phase < 16; ++phase) {
            for (const float side : {0.0f, 10.0f}) {
                SCOPED_TRACE(::testing::Message() << "join " << s.join << " rise " << s.rise
                                                  << " phase " << phase << " side " << side);
                scene = &rt.replaceScene(rt.makeScene("fresh"));
                fallSpeed = 0;
                start(box("Before", {0, -3, s.join - 50}, {70, 6, 100}));
                start(box("After", {0, -3 + s.rise, s.join + 50}, {70, 6, 100}));
                CharacterMover& m = mover({0, 0.02f, s.join - 1 + step * float(phase) / 16});
                start(m.object());
                walk(m, {0, 0, 0}, 30);  // lands
                ASSERT_TRUE(m.isGrounded());
                const float restY = feet(m).y;
                while (feet(m).z < s.join + 1) {
                    const Vec3 before = feet(m);
                    ASSERT_EQ(walk(m, {side, 0, 10}, 1), 1) << "at z " << before.z;
                    const Vec3 after = feet(m);
                    EXPECT_NEAR(after.z - before.z, step, 2 * spacing) << "at z " << before.z;
                    EXPECT_NEAR(after.x - before.x, side * kMoverDt, 2 * spacing) << "at z " << before.z;
                    EXPECT_GE(after.y, restY + std::min(s.rise, 0.0f) - 2e-5f)
                        << "at z " << before.z;
                    EXPECT_LE(after.y, restY + std::max(s.rise, 0.0f) + 2e-5f)
                        << "at z " << before.z;
                }
                EXPECT_NEAR(feet(m).y, restY + s.rise, 2e-5f);
            }
        }
    }
}

TEST_F(MoverTest, MeetsAStaticColliderWhereCodeHasMovedIt) {
    // The wall itself moved, or the segment it sits on; then moved once more after the mover
    // has met it, so the second move comes after a look that found the first.
    for (bool moveParent : {false, true}) {
        SCOPED_TRACE(moveParent);
        scene = &rt.replaceScene(rt.makeScene("fresh"));
        start(floor());
        SceneObject& segment = scene->create("Segment");
        segment.setPosition({0, 0, 100});
        SceneObject& wall = box("Wall", {0, 2, 100}, {40, 4, 1});
        wall.setParent(&segment);
        start(segment);
        CharacterMover& m = mover({0, 0.02f, 0});
        start(m.object());
        walk(m, {0, 0, 10}, 1);
        for (float z : {5.0f, 8.0f}) {
            SCOPED_TRACE(z);
            if (moveParent)
                segment.setPosition({0, 0, z});
            else
                wall.setPosition({0, 2, z});
            walk(m, {0, 0, 10}, 60);
            const float face = z - 0.5f;
            EXPECT_LE(feet(m).z, face - m.radius);
            EXPECT_GE(feet(m).z, face - m.radius - 2 * m.skinWidth);
        }
    }
}

TEST_F(MoverTest, AnInactiveMoverStaysWhereItIs) {
    start(floor());
    CharacterMover& m = mover({0, 0.02f, 0});
    start(m.object());
    m.object().setActive(false);
    m.move({0, 0, 5});
    EXPECT_EQ(feet(m), Vec3(0, 0.02f, 0));
    EXPECT_FALSE(m.isGrounded());
}

}  // namespace
}  // namespace vr::testing_support
