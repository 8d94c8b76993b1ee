// The exact capsule-and-box contact and ray-and-box hit against Bullet's own answers for the
// same shapes.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/CapsuleBox.h"
#include "tests/physics/PhysicsFixture.h"

namespace vr::testing_support {
namespace {

// The mover's probe: a capsule of radius 0.4 grown by a reach of 0.08, its segment 1 long.
constexpr float kRadius = 0.48f;
constexpr float kHalfSegment = 0.5f;

struct Found {
    Vec3 normal{0};
    float distance = 0;
    Vec3 point{0};
};

// Every contact Bullet's pair test reports, turned to face the capsule.
struct Collect : btCollisionWorld::ContactResultCallback {
    explicit Collect(const btCollisionObject* capsule) : capsule(capsule) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const bool capsuleIsA = a->getCollisionObject() == capsule;
        const btVector3 n = capsuleIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        const btVector3 p = capsuleIsA ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
        found.push_back({{n.x(), n.y(), n.z()}, cp.getDistance(), {p.x(), p.y(), p.z()}});
        return 0;
    }
    const btCollisionObject* capsule;
    std::vector<Found> found;
};

// Bullet's contact of a capsule at `center`, turned by `turn`, with a box; none when it
// reports nothing.
std::optional<Found> bulletContact(Vec3 center, const Quat& turn, float radius, float halfSegment,
                                   const RoundedBox& box) {
    static btDefaultCollisionConfiguration configuration;
    static btCollisionDispatcher dispatcher(&configuration);
    static btDbvtBroadphase broadphase;
    static btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btCapsuleShape capsule(radius, 2 * halfSegment);
    btBoxShape shape(btVector3(box.halfExtents.x, box.halfExtents.y, box.halfExtents.z));
    shape.setMargin(box.rounding);
    btCollisionObject a, b;
    a.setCollisionShape(&capsule);
    a.setWorldTransform(btTransform(btQuaternion(turn.x, turn.y, turn.z, turn.w),
                                    btVector3(center.x, center.y, center.z)));
    b.setCollisionShape(&shape);
    btMatrix3x3 basis;
    for (int r = 0; r < 3; ++r)
        basis[r] = btVector3(box.axes[0][r], box.axes[1][r], box.axes[2][r]);
    b.setWorldTransform(btTransform(basis, btVector3(box.center.x, box.center.y, box.center.z)));
    Collect collect(&a);
    world.contactPairTest(&a, &b, collect);
    if (collect.found.empty()) return std::nullopt;
    EXPECT_EQ(collect.found.size(), 1u);
    return collect.found.front();
}

std::optional<Found> bullet(Vec3 center, const Quat& turn, const RoundedBox& box) {
    return bulletContact(center, turn, kRadius, kHalfSegment, box);
}

std::optional<CapsuleBoxContact> exact(Vec3 center, const RoundedBox& box,
                                       const Quat& turn = Quat(1, 0, 0, 0)) {
    const Vec3 axis = turn * Vec3(0, kHalfSegment, 0);
    return capsuleBoxContact(center - axis, center + axis, kRadius, box);
}

Quat turned(float degrees, Vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

// The probe's center when the capsule's lowest point is at `bottom`.
constexpr float kUp = kHalfSegment + kRadius;

TEST(CapsuleBox, GivesBulletsContactForEveryWayTheyMeet) {
    const Vec3 ground(20, 0.5f, 100);  // a floor whose top is at y = 0.5
    struct Case {
        const char* what;
        Vec3 center;
        RoundedBox box;
        // Whether the nearest point of the box is one point (not a stretch of a face).
        bool onePoint = true;
        Quat capsule = Quat(1, 0, 0, 0);
    } cases[] = {
        {"resting just inside the top", {0.3f, 0.5f + kUp - 0.01f, 2}, boxAt({0, 0, 0}, ground)},
        {"sunk into the top", {0, 0.5f + kUp - 0.3f, 0}, boxAt({0, 0, 0}, ground)},
        {"far out along a long floor", {3, 0.5f + kUp - 0.02f, 480}, boxAt({0, 0, 400}, ground)},
        {"over a top edge, on its rounding",
         {20.2f, 0.5f + kUp - 0.2f, 0},
         boxAt({0, 0, 0}, ground)},
        {"over a top corner", {20.2f, 0.5f + kUp - 0.2f, 100.25f}, boxAt({0, 0, 0}, ground)},
        {"under a bottom corner", {1.3f, -1 - kUp + 0.3f, 1.2f}, boxAt({0, 0, 0}, Vec3(1))},
        {"on a slope", {0.2f, 1.42f, 0.1f}, boxAt({0, 0, 0}, {3, 0.5f, 3}, turned(20, {0, 0, 1}))},
        {"on a box turned every way",
         {0.4f, 1.8f, -0.3f},
         boxAt({0, 0, 0}, Vec3(1), turned(37, {1, 2, 0.5f}))},
        {"on the rounding of a small thin box",
         {0.8f, 0.92f, 0},
         boxAt({0, 0.3f, 0}, {0.5f, 0.02f, 0.5f})},
        {"pressed against a wall it stands beside",
         {2 - kRadius + 0.05f, 1, 0},
         boxAt({2.5f, 2, 0}, {0.5f, 2, 50}),
         false},
        {"against a wall turned about the vertical",
         {-0.6f, 1, 0.3f},
         boxAt({0, 1, 0}, {0.5f, 3, 2}, turned(30, {0, 1, 0})),
         false},
        {"lying along the top of a box",
         {0.5f, 0.5f + kRadius - 0.05f, 0.2f},
         boxAt({0, 0, 0}, {2, 0.5f, 1}),
         false,
         turned(90, {0, 0, 1})},
        {"tilted over the top of a turned box",
         {0.3f, 0.75f, 0.4f},
         boxAt({0, 0, 0}, {1, 0.5f, 1}, turned(25, {0, 1, 0})),
         true,
         turned(80, {1, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto want = bullet(c.center, c.capsule, c.box);
        const auto got = exact(c.center, c.box, c.capsule);
        ASSERT_TRUE(want.has_value());
        ASSERT_TRUE(got.has_value());
        ASSERT_LE(got->distance, 0.0f);  // every case touches
        EXPECT_NEAR(got->distance, want->distance, 1e-4f);
        EXPECT_NEAR(glm::length(got->normal - want->normal), 0, 1e-3f);
        if (c.onePoint) {
            EXPECT_NEAR(glm::length(got->point - want->point), 0, 1e-3f);
        } else {
            // Any point of the face the capsule lies along is nearest: both lie in that face.
            EXPECT_NEAR(glm::dot(got->point - want->point, want->normal), 0, 1e-4f);
        }
    }
}

TEST(CapsuleBox, LeavesASegmentInsideTheInnerBoxToTheGeneralSearch) {
    const RoundedBox box = boxAt({0, 0, 0}, Vec3(1));
    EXPECT_FALSE(exact({0, 0, 0}, box).has_value());
    EXPECT_FALSE(exact({0.9f, 1.2f, 0}, box).has_value());  // its lower end in a corner region
    EXPECT_TRUE(exact({0, 1.2f + kHalfSegment, 0}, box).has_value());
}

// Bullet's ray test against one box; its hit fraction, point and normal, or none.
std::optional<RayBoxHit> bulletRay(Vec3 from, Vec3 to, const RoundedBox& box) {
    btBoxShape shape(btVector3(box.halfExtents.x, box.halfExtents.y, box.halfExtents.z));
    shape.setMargin(box.rounding);
    btCollisionObject o;
    o.setCollisionShape(&shape);
    btMatrix3x3 basis;
    for (int r = 0; r < 3; ++r)
        basis[r] = btVector3(box.axes[0][r], box.axes[1][r], box.axes[2][r]);
    o.setWorldTransform(btTransform(basis, btVector3(box.center.x, box.center.y, box.center.z)));
    const btVector3 a(from.x, from.y, from.z), b(to.x, to.y, to.z);
    btCollisionWorld::ClosestRayResultCallback cb(a, b);
    btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), a),
                                    btTransform(btMatrix3x3::getIdentity(), b), &o, &shape,
                                    o.getWorldTransform(), cb);
    if (!cb.hasHit()) return std::nullopt;
    const btVector3 p = cb.m_hitPointWorld, n = cb.m_hitNormalWorld.normalized();
    return RayBoxHit{float(cb.m_closestHitFraction), {p.x(), p.y(), p.z()}, {n.x(), n.y(), n.z()}};
}

TEST(RayBox, MeetsABoxByItsSquareFacesWhereBulletDoes) {
    const RoundedBox ground = boxAt({0, -3, 0}, {35, 3, 50});
    const RoundedBox block = boxAt({0.5f, 0.5f, 2}, Vec3(0.5f), turned(30, {0, 1, 0.3f}));
    struct Case {
        const char* what;
        Vec3 from, to;
        RoundedBox box;
        Vec3 face;  // the normal of the face it enters by
    } cases[] = {
        {"straight down onto a top", {3, 0.1f, 7}, {3, -0.1f, 7}, ground, {0, 1, 0}},
        {"slanting onto a top", {-2, 1, 4}, {1, -1, 5}, ground, {0, 1, 0}},
        {"onto an edge's rounding", {0, 0.1f, 49.99f}, {0, -0.1f, 49.99f}, ground, {0, 1, 0}},
        {"onto a corner's rounding",
         {34.99f, 0.1f, -49.985f},
         {34.99f, -0.1f, -49.985f},
         ground,
         {0, 1, 0}},
        {"into a side", {40, -1, 3}, {30, -1.5f, 3}, ground, {1, 0, 0}},
        {"into a box turned every way",
         {0.5f, 3, 2},
         {0.5f, 0.5f, 2},
         block,
         turned(30, {0, 1, 0.3f}) * Vec3(0, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = rayBoxHit(c.from, c.to, c.box);
        ASSERT_TRUE(got.has_value());
        EXPECT_NEAR(glm::length(got->normal - c.face), 0, 1e-5f);
        EXPECT_NEAR(glm::length(got->point - (c.from + got->fraction * (c.to - c.from))), 0, 1e-5f);
        // On the face's plane.
        const Vec3 localFace = glm::transpose(c.box.axes) * c.face;
        EXPECT_NEAR(glm::dot(c.face, got->point - c.box.center),
                    std::fabs(glm::dot(localFace, c.box.halfExtents)), 1e-5f);
        // Bullet's convex ray cast finds the same place, only roughly.
        const auto bullet = bulletRay(c.from, c.to, c.box);
        ASSERT_TRUE(bullet.has_value());
        EXPECT_NEAR(glm::length(got->point - bullet->point), 0, 3e-3f);
    }
}

TEST(RayBox, MissesABoxBesideItShortOfItOrThatItStartsIn) {
    const RoundedBox ground = boxAt({0, -3, 0}, {35, 3, 50});
    struct Case {
        const char* what;
        Vec3 from, to;
    } cases[] = {
        {"past its end", {0, 0.1f, 50.05f}, {0, -0.1f, 50.05f}},
        {"stopping short", {0, 1, 0}, {0, 0.01f, 0}},
        {"leaving it", {0, -1, 0}, {0, 1, 0}},
        {"beside it", {36, 1, 0}, {36, -7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(rayBoxHit(c.from, c.to, ground).has_value());
        EXPECT_FALSE(bulletRay(c.from, c.to, ground).has_value());
    }
}

// The mover's own query meets a box in a world as Bullet does, however the box is turned.
class MoverProbeTest : public PhysicsTest {};

TEST_F(MoverProbeTest, MeetsABoxAsBulletDoes) {
    const Vec3 size(2, 1, 3);
    const Quat turns[] = {Quat(1, 0, 0, 0), turned(25, {0, 1, 0}), turned(37, {1, 2, 0.5f})};
    for (const Quat& turn : turns) {
        SCOPED_TRACE(glm::degrees(glm::angle(turn)));
        scene = &rt.replaceScene(rt.makeScene("fresh"));
        SceneObject& block = box("Block", {0, 0, 0}, size);
        block.setRotation(turn);
        start(block);
        CharacterMover& m = mover({0, 0, 0});
        start(m.object());
        const Vec3 center(0.3f, 1.2f, -0.2f);
        const float reach = 0.08f;
        std::vector<MoverContact> found;
        world().moverContacts(m, center, reach, found);
        const RoundedBox shape = boxAt({0, 0, 0}, 0.5f * size, turn);
        const float halfSegment = 0.5f * m.height - m.radius;
        const auto want =
            bulletContact(center, Quat(1, 0, 0, 0), m.radius + reach, halfSegment, shape);
        ASSERT_TRUE(want.has_value());
        // A contact the exact query answers, not one it hands back to Bullet.
        const Vec3 axis(0, halfSegment, 0);
        const auto exact = capsuleBoxContact(center - axis, center + axis, m.radius + reach, shape);
        ASSERT_TRUE(exact && exact->distance <= 0);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NEAR(found[0].separation, want->distance + reach, 1e-4f);
        EXPECT_NEAR(glm::length(found[0].normal - want->normal), 0, 1e-3f);
        EXPECT_NEAR(glm::length(found[0].point - want->point), 0, 1e-3f);
    }
}

// The mover looks for the ground past a join's edge with a short ray straight down; far along
// the track it must find it wherever it looks, as it does near the start.
TEST_F(MoverProbeTest, ARayMeetsLongGroundFarFromTheOriginWhereverItComesDown) {
    for (const float join : {50.0f, 1450.0f, 3050.0f}) {
        SCOPED_TRACE(join);
        scene = &rt.replaceScene(rt.makeScene("fresh"));
        start(box("Ground", {0, -3, join + 50}, {70, 6, 100}));
        CharacterMover& m = mover({0, 5, join});
        start(m.object());
        int missed = 0, off = 0;
        for (int i = 0; i < 40; ++i) {
            for (int k = 0; k < 15; ++k) {
                const Vec3 at(0.05f * float(i), -0.0025f, join + 0.1f + 0.007f * float(k));
                const MoverSweep hit =
                    world().rayForMover(m, at + Vec3(0, 0.1f, 0), at - Vec3(0, 0.1f, 0));
                if (!hit.hit) {
                    ++missed;
                    continue;
                }
                if (std::fabs(hit.point.y) > 1e-5f || std::fabs(hit.fraction - 0.4875f) > 1e-4f ||
                    glm::length(hit.normal - Vec3(0, 1, 0)) > 1e-5f)
                    ++off;
            }
        }
        EXPECT_EQ(missed, 0);
        EXPECT_EQ(off, 0);
    }
}

// Whether the runner touches a box trigger, decided as Bullet decides it, as it passes by the
// box's rounded edge and corner and through its face.
TEST_F(MoverProbeTest, TouchesABoxTriggerWhereBulletSaysItDoes) {
    const Vec3 size(2, 1, 2);
    const Quat turn = turned(30, {0, 1, 0.2f});
    SceneObject& gate = box("Gate", {0, 1, 0}, size, true);
    gate.setRotation(turn);
    start(gate);
    // From well clear of the box, past its corner and edge, into its side.
    const Vec3 step(-0.04f, -0.02f, -0.03f);
    CharacterMover& m = mover({2.2f, 1.1f, 1.6f});
    start(m.object());
    const RoundedBox shape = boxAt({0, 1, 0}, 0.5f * size, turn);
    const float halfSegment = 0.5f * m.height - m.radius;
    bool seen[2] = {false, false};
    for (int i = 0; i <= 40; ++i) {
        SCOPED_TRACE(i);
        if (i > 0) m.move(step);  // nothing solid in the way
        rt.reportTriggers();
        const Vec3 feet = m.object().position();
        const auto want =
            bulletContact(feet + m.center, Quat(1, 0, 0, 0), m.radius, halfSegment, shape);
        const bool touches = want && want->distance <= 0;
        seen[touches] = true;
        EXPECT_EQ(world().touching(m, gate.get<Collider>()), touches);
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

}  // namespace
}  // namespace vr::testing_support
