// The exact sphere contacts (with a box, a sphere, a capsule) against Bullet's own answer for
// the same pair of shapes, and a flying ball's trigger contacts in a world.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "platform/physics/CapsuleBox.h"
#include "platform/physics/SphereGap.h"
#include "tests/physics/PhysicsFixture.h"

namespace vr::testing_support {
namespace {

// Nearer to touching than this, the world leaves the question to Bullet.
constexpr float kClear = 1e-4f;

btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}

// What Bullet's pair test says of two shapes: the least distance it reports, if any.
std::optional<float> bulletDistance(btCollisionObject& a, btCollisionObject& b) {
    static btDefaultCollisionConfiguration configuration;
    static btCollisionDispatcher dispatcher(&configuration);
    static btDbvtBroadphase broadphase;
    static btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    struct Least : btCollisionWorld::ContactResultCallback {
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            least = std::min(least.value_or(cp.getDistance()), float(cp.getDistance()));
            return 0;
        }
        std::optional<float> least;
    } least;
    world.contactPairTest(&a, &b, least);
    return least.least;
}

// A shape placed for Bullet: the shape itself and the object holding it.
struct Placed {
    std::unique_ptr<btConvexShape> shape;
    btCollisionObject object;
    Placed(std::unique_ptr<btConvexShape> s, Vec3 center, const Quat& turn = Quat(1, 0, 0, 0))
        : shape(std::move(s)) {
        object.setCollisionShape(shape.get());
        object.setWorldTransform(
            btTransform(btQuaternion(turn.x, turn.y, turn.z, turn.w), toBt(center)));
    }
};

struct Sphere {
    Vec3 center{0};
    float radius = 0.45f;
};
struct Capsule {
    Vec3 center{0};
    float radius = 0.4f;
    float halfSegment = 0.5f;
    Quat turn{1, 0, 0, 0};
    Vec3 a() const { return center - turn * Vec3(0, halfSegment, 0); }
    Vec3 b() const { return center + turn * Vec3(0, halfSegment, 0); }
};
struct Box {
    Vec3 center{0};
    Vec3 half{0.5f};
    Quat turn{1, 0, 0, 0};
    RoundedBox rounded() const { return boxAt(center, half, turn); }
};

Placed placed(const Sphere& s) {
    return {std::make_unique<btSphereShape>(s.radius), s.center};
}
Placed placed(const Capsule& c) {
    return {std::make_unique<btCapsuleShape>(c.radius, 2 * c.halfSegment), c.center, c.turn};
}
Placed placed(const Box& b) {
    auto shape = std::make_unique<btBoxShape>(toBt(b.half));
    shape->setMargin(b.rounded().rounding);
    return {std::move(shape), b.center, b.turn};
}

// The exact gap and Bullet's answer must agree: the gap within a hair of Bullet's distance,
// and clear of touching only on the side Bullet puts it.
void expectAsBullet(float gap, Placed source, Placed other) {
    const auto want = bulletDistance(source.object, other.object);
    const bool touches = want && *want <= 0;
    if (want) {
        EXPECT_NEAR(gap, *want, 2e-5f);
    }
    if (std::fabs(gap) > kClear) {
        EXPECT_EQ(gap < 0, touches) << "gap " << gap;
    }
}

Quat turnedAbout(float degrees, Vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

TEST(SphereGap, MeetsABoxAsBulletDoes) {
    const Box floor{{0, -0.5f, 0}, {20, 0.5f, 100}};
    const Box tilted{{1, 1, -1}, {1, 0.5f, 2}, turnedAbout(37, {1, 2, 0.5f})};
    const Box thin{{0, 0.3f, 0}, {0.5f, 0.02f, 0.5f}};
    struct Case {
        const char* what;
        Sphere ball;
        Box box;
    } cases[] = {
        {"sunk into a floor", {{3, 0.3f, 7}}, floor},
        {"just touching a floor", {{3, 0.45f - 3 * kClear, 7}}, floor},
        {"just above a floor", {{3, 0.45f + 3 * kClear, 7}}, floor},
        {"well above a floor", {{3, 0.9f, 7}}, floor},
        {"on a floor's rounded edge", {{20.2f, 0.2f, 0}}, floor},
        {"just off a floor's corner", {{20.3f, 0.3f, 100.3f}, 0.3f}, floor},
        {"against a box turned every way", {{1.8f, 1.9f, -0.4f}, 0.6f}, tilted},
        {"beside a box turned every way", {{2.6f, 2.2f, 0.9f}}, tilted},
        {"on the rounding of a thin plate", {{0.8f, 0.5f, 0}, 0.4f}, thin},
        {"a big ball over a small box", {{0, 2.4f, 0}, 2}, Box{{0, 0, 0}, {0.3f, 0.3f, 0.3f}}},
        {"its center just outside a box's inner part",
         {{0.5f, 0.46f + 2 * kCapsuleBoxDeep, 0}},
         Box{{0, 0, 0}, {0.5f, 0.5f, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got =
            capsuleBoxContact(c.ball.center, c.ball.center, c.ball.radius, c.box.rounded());
        ASSERT_TRUE(got.has_value());
        expectAsBullet(got->distance, placed(c.ball), placed(c.box));
    }
}

// A ball whose center reaches into the box's inner part has no single nearest point; the world
// counts it as touching, as Bullet's penetration search does.
TEST(SphereGap, ABallReachingIntoABoxTouchesIt) {
    const Box box{{0, 1, 0}, {0.65f, 1.25f, 0.65f}, turnedAbout(30, {0, 1, 0.2f})};
    const Sphere balls[] = {
        {{0, 1, 0}},              // at the middle
        {{0.3f, 2.1f, -0.2f}},    // near the top, off center
        {{0.5f, 0.1f, 0.3f}},     // near a bottom corner
        {{0, 1, 0}, 3},           // a ball bigger than the box
        {{0.1f, 1.2f, 0}, 0.1f},  // a small ball
    };
    for (const Sphere& ball : balls) {
        SCOPED_TRACE(ball.center.y);
        const RoundedBox rounded = box.rounded();
        ASSERT_FALSE(capsuleBoxContact(ball.center, ball.center, ball.radius, rounded));
        ASSERT_LT(kCapsuleBoxDeep - ball.radius - rounded.rounding, -kClear);
        Placed a = placed(ball), b = placed(box);
        const auto want = bulletDistance(a.object, b.object);
        ASSERT_TRUE(want.has_value());
        EXPECT_LE(*want, 0);
    }
}

TEST(SphereGap, MeetsASphereOrACapsuleAsBulletDoes) {
    const Capsule runner{{0, 0.9f, 0}};
    const Capsule lying{{2, 1, 3}, 0.3f, 1.2f, turnedAbout(70, {1, 0, 0.4f})};
    const float touch = 0.45f + 0.4f;  // the ball's and the runner's radii
    struct Case {
        const char* what;
        Sphere ball;
        std::optional<Sphere> sphere;  // the other side: this sphere, else the capsule
        Capsule capsule{};
    } cases[] = {
        {"two balls overlapping", {{0, 0, 0}}, Sphere{{0.5f, 0.4f, 0.2f}, 0.3f}},
        {"two balls just touching", {{0, 0, 0}}, Sphere{{0.75f - kClear * 3, 0, 0}, 0.3f}},
        {"two balls just apart", {{0, 0, 0}}, Sphere{{0, 0.75f + kClear * 3, 0}, 0.3f}},
        {"two balls well apart", {{0, 0, 0}, 0.2f}, Sphere{{0.5f, 0.4f, 0.2f}, 0.1f}},
        {"a ball into a runner's side", {{0.7f, 1, 0}}, std::nullopt, runner},
        {"a ball just at a runner's side", {{touch - 3 * kClear, 0.6f, 0}}, std::nullopt, runner},
        {"a ball just off a runner's side", {{0, 1.2f, touch + 3 * kClear}}, std::nullopt, runner},
        {"a ball over a runner's head", {{0.3f, 2.4f, 0.2f}}, std::nullopt, runner},
        {"a ball on a runner's head", {{0.3f, 2.2f, 0.2f}}, std::nullopt, runner},
        {"a ball along a lying capsule", {{2.2f, 1.6f, 2.6f}}, std::nullopt, lying},
        {"a ball beyond a lying capsule's end", {{2, 0.2f, 5.1f}}, std::nullopt, lying},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.sphere) {
            const Sphere& s = *c.sphere;
            expectAsBullet(
                sphereCapsuleGap(c.ball.center, c.ball.radius, s.center, s.center, s.radius),
                placed(c.ball), placed(s));
            continue;
        }
        const Capsule& k = c.capsule;
        const float gap = sphereCapsuleGap(c.ball.center, c.ball.radius, k.a(), k.b(), k.radius);
        // The ball asks about the capsule (a volley meeting the runner), and the capsule asks
        // about the ball (the runner meeting a pickup).
        expectAsBullet(gap, placed(c.ball), placed(k));
        expectAsBullet(gap, placed(k), placed(c.ball));
    }
}

// A ball thrown past a box, through another, past a ball and a runner touches each exactly
// where Bullet says it does.
class FlyingBallTest : public PhysicsTest {};

TEST_F(FlyingBallTest, TouchesWhatItPassesWhereBulletSaysItDoes) {
    const Box crate{{0, 0.5f, 4}, {0.5f, 0.5f, 0.5f}, turnedAbout(30, {0, 1, 0.2f})};
    SceneObject& block = box("Crate", crate.center, 2.0f * crate.half);
    block.setRotation(crate.turn);
    start(block);
    const Box barrel{{0.8f, 1, 6}, {0.6f, 1.2f, 0.6f}, turnedAbout(20, {0, 1, 0})};
    SceneObject& through = box("Barrel", barrel.center, 2.0f * barrel.half, true);
    through.setRotation(barrel.turn);
    start(through);
    const Sphere pickup{{0.2f, 1.3f, 8}, 0.5f};
    SceneObject& gem = scene->create("Gem");
    gem.setPosition(pickup.center);
    addShape(gem, ColliderShape::Sphere, Vec3(pickup.radius), true);
    start(gem);
    CharacterMover& m = mover({-0.2f, 0, 12});
    start(m.object());
    const Capsule runner{m.object().position() + m.center, m.radius, 0.5f * m.height - m.radius};

    // Along z over the crate's rounded top edge, through the barrel, and through the gem's and
    // the runner's sides.
    PhysicsBody& thrown = ball("Volley", {0.6f, 1.2f, 1}, 0.45f, true);
    start(thrown.object());
    world().setBodyVelocity(thrown, {0, 0, 3});
    bool seen[4][2] = {};
    for (int i = 0; i < 240; ++i) {
        SCOPED_TRACE(i);
        frames(1);
        const Sphere at{thrown.object().position(), 0.45f};
        const Collider& volley = thrown.object().get<Collider>();
        auto check = [&](int k, Placed other, const Collider& c) {
            Placed ball = placed(at);
            const auto want = bulletDistance(ball.object, other.object);
            const bool touches = want && *want <= 0;
            seen[k][touches] = true;
            EXPECT_EQ(world().touching(volley, c), touches);
        };
        check(0, placed(crate), block.get<Collider>());
        check(1, placed(pickup), gem.get<Collider>());
        check(2, placed(runner), m);
        check(3, placed(barrel), through.get<Collider>());
    }
    for (const auto& s : seen) EXPECT_TRUE(s[0] && s[1]);
}

}  // namespace
}  // namespace vr::testing_support
