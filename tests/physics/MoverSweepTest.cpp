// A mover's sweep that finds no solid near its path is answered without Bullet's sweep: the
// answer must be Bullet's own, sweep by sweep and over a whole walk, to the bit.
#include <cmath>
#include <string>
#include <vector>

#include "tests/physics/PhysicsFixture.h"

namespace vr::testing_support {
namespace {

// Level tiles meeting at seams, a wall, a thin plate, a turned crate, a low step, a ball with a
// solid shape, and a trigger box the mover passes through.
class SweepYard : public PhysicsTest {
public:
    explicit SweepYard(bool sparing) {
        world().setSparingSweeps(sparing);
        for (int i = 0; i < 4; ++i)
            start(box("Tile" + std::to_string(i), {0, -0.5f, 4.0f * i}, {6, 1, 4}));
        start(box("Wall", {3.5f, 1, 6}, {1, 2, 12}));
        start(box("Plate", {-1, 1, 11}, {3, 2, 0.05f}));
        SceneObject& crate = box("Crate", {-1.5f, 0.5f, 4}, {1, 1, 1});
        crate.setRotation(glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0)));
        start(crate);
        start(box("Step", {1.5f, 0.1f, 3}, {2, 0.2f, 1}));
        start(box("Gate", {0, 1, 8}, {4, 2, 0.5f}, true));
        start(ball("Ball", {-2, 0.5f, 1}, 0.5f, false).object());
        runner = &mover({0, 0.04f, 0});
        start(runner->object());
    }
    void TestBody() override {}
    using PhysicsTest::frames;
    using PhysicsTest::world;

    CharacterMover* runner = nullptr;
};

void expectSame(const MoverSweep& got, const MoverSweep& want) {
    EXPECT_EQ(got.hit, want.hit);
    EXPECT_EQ(got.fraction, want.fraction);
    EXPECT_EQ(got.normal, want.normal);
    EXPECT_EQ(got.point, want.point);
}

TEST(SparingSweepTest, AnswersEachSweepAsBulletsOwn) {
    // Capsule centers: radius 0.4, segment 1.0, so a center 0.9 up rests its bottom on y = 0.
    struct Case {
        const char* name;
        Vec3 from, to;
        bool hits;
    };
    const Case cases[] = {
        {"along the tiles a skin above", {0, 0.98f, 0.5f}, {0, 0.98f, 2.5f}, false},
        {"along the tiles a hair above", {0, 0.9005f, 0.5f}, {0.3f, 0.9005f, 9.5f}, false},
        {"over a seam, low", {0.2f, 0.91f, 3.6f}, {0.2f, 0.91f, 4.4f}, false},
        {"down onto a tile", {0, 1.2f, 6}, {0, 0.8f, 6}, true},
        {"down, stopping a hair short", {0, 1.2f, 6}, {0, 0.9008f, 6}, false},
        {"into the wall", {1.5f, 1.2f, 6}, {3.5f, 1.2f, 6}, true},
        {"to a hair short of the wall", {1.5f, 1.2f, 6}, {2.5995f, 1.2f, 6}, false},
        {"to just past the wall's face", {1.5f, 1.2f, 6}, {2.6005f, 1.2f, 6}, true},
        {"along the wall", {2.55f, 1.2f, 1}, {2.55f, 1.2f, 11}, false},
        {"through the thin plate", {-1, 1.2f, 9}, {-1, 1.2f, 40}, true},
        {"past the plate's end", {2.0f, 1.2f, 9}, {2.0f, 1.2f, 13}, false},
        {"into the turned crate's corner", {-0.2f, 1.2f, 3}, {-1.0f, 1.2f, 3.6f}, true},
        {"beside the turned crate", {0.2f, 1.2f, 2}, {0.2f, 1.2f, 6}, false},
        {"into the step", {1.5f, 0.95f, 1.5f}, {1.5f, 0.95f, 3}, true},
        {"over the step", {1.5f, 1.35f, 1.5f}, {1.5f, 1.35f, 4.5f}, false},
        {"into the ball", {0, 1.0f, 1}, {-2, 1.0f, 1}, true},
        {"through the gate trigger", {0, 1.2f, 6.5f}, {0, 1.2f, 9.5f}, false},
        {"away off the yard's end", {0, 1.2f, 15}, {0, -3, 17}, false},
        {"down past the last tile's edge", {0, 1.2f, 14.2f}, {0, -3, 14.6f}, true},
    };
    SweepYard sparing(true), bullet(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MoverSweep got = sparing.world().sweepMover(*sparing.runner, c.from, c.to);
        const MoverSweep want = bullet.world().sweepMover(*bullet.runner, c.from, c.to);
        EXPECT_EQ(want.hit, c.hits);
        expectSame(got, want);
        // The same world asked both ways.
        sparing.world().setSparingSweeps(false);
        expectSame(sparing.world().sweepMover(*sparing.runner, c.from, c.to), want);
        sparing.world().setSparingSweeps(true);
    }
}

TEST(SparingSweepTest, WalksTheYardExactlyAsWithBulletsOwnSweeps) {
    SweepYard sparing(true), bullet(false);
    float fall[2] = {0, 0};
    SweepYard* yards[2] = {&sparing, &bullet};
    // Across the tiles and their seams, up the step, along the wall, jumping and dashing into
    // the wall and the crate now and then, through the gate, along the plate and off the end.
    const auto heading = [](int i) {
        const float t = 0.03f * float(i);
        return Vec3(0.6f * std::sin(t), 0, 0.45f + 0.1f * std::cos(1.7f * t));
    };
    bool steppedUp = false, fell = false, dashedToTheWall = false;
    for (int i = 0; i < 400; ++i) {
        for (int k = 0; k < 2; ++k) {
            CharacterMover& m = *yards[k]->runner;
            if (m.isGrounded() && fall[k] < 0) fall[k] = 0;
            m.move(heading(i) * 0.1f);
            // Now and then a dash sideways, farther than the mover looks around itself.
            if (i % 37 == 5) m.move({i % 74 == 5 ? 2.5f : -2.5f, 0, 0});
            fall[k] -= 0.2f;
            if (i % 50 == 10 && m.isGrounded()) fall[k] = 2;  // a jump
            m.move({0, fall[k] * 0.02f, 0});
        }
        const SceneObject& got = sparing.runner->object();
        const SceneObject& want = bullet.runner->object();
        ASSERT_EQ(got.position(), want.position()) << "frame " << i;
        ASSERT_EQ(sparing.runner->isGrounded(), bullet.runner->isGrounded()) << "frame " << i;
        steppedUp |= got.position().y > 0.15f && sparing.runner->isGrounded();
        fell |= got.position().y < -1;
        dashedToTheWall |= got.position().x > 2.5f && got.position().x < 2.6f;
        sparing.frames(1);
        bullet.frames(1);
    }
    // The walk met what it was meant to.
    EXPECT_TRUE(steppedUp);
    EXPECT_TRUE(fell);
    EXPECT_TRUE(dashedToTheWall);
}

}  // namespace
}  // namespace vr::testing_support
