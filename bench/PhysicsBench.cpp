// Physics costs on a run-like scene: four track segments carrying 150 trigger items in all,
// 20 projectiles in flight and the runner on its mover.
#include <btBulletCollisionCommon.h>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/app/Runtime.h"
#include "platform/physics/CapsuleBox.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "tests/support/Headless.h"

namespace vr {
namespace {

// Times the physics layer from a whole tick down to a single capsule and box. RunLikeScene owns
// the Runtime and fills its scene through buildSegment and addCollider, and its tick drives the
// shots and the runner. The tick, clone and contact benchmarks each build one of their own, so no
// state passes between them. The last two need no scene: they put the same CapsuleOnBox figures
// through capsuleBoxContact and through Bullet, so that their times can be set side by side.
constexpr int kSegments = 4;
constexpr int kTriggers = 150;
constexpr int kProjectiles = 20;
constexpr int kItemsPerTemplate = 27;

Collider& addCollider(SceneObject& o, ColliderShape shape, Vec3 size, bool trigger) {
    Collider& c = o.add<Collider>();
    c.shape = shape;
    c.size = size;
    // A size is a full width, so a sphere made from size 0.8 gets a radius of 0.4.
    c.radius = 0.5f * size.x;
    c.isTrigger = trigger;
    return c;
}

// A segment-like tree: a ground box and `items` trigger pickups, some in little groups.
SceneObject& buildSegment(Scene& scene, Vec3 at, int items) {
    SceneObject& root = scene.create("Segment");
    root.setPosition(at);
    SceneObject& ground = scene.create("Ground", &root);
    // The box is 6 high, so centring it at -3 puts its top at y = 0. Its length of 100 equals the
    // spacing of the segments in RunLikeScene, so the grounds meet end to end.
    ground.setLocalPosition({0, -3, 0});
    addCollider(ground, ColliderShape::Box, {70, 6, 100}, false);
    SceneObject* group = nullptr;
    for (int i = 0; i < items; ++i) {
        // True at i = 0, so `group` is set before the first item needs it. Each group takes five
        // items, which makes 6 groups for 27 items. The group made at i = 10 sits at x = 3 * 2 - 6
        // = 0 and z = 35 - 45 = -10.
        if (i % 5 == 0) {
            group = &scene.create("Group", &root);
            group->setLocalPosition({float(i % 7) * 2 - 6, 0, float(i) * 3.5f - 45});
        }
        SceneObject& item = scene.create("Item", group);
        // Tags go by threes and shapes by twos, so both tags occur on boxes and on spheres: item 0
        // is an Obstacle box, item 3 an Obstacle sphere.
        item.setTag(i % 3 == 0 ? "Obstacle" : "Food");
        item.setLocalPosition({float(i % 5) - 2, 1, 0});
        if (i % 2)
            addCollider(item, ColliderShape::Sphere, Vec3(0.8f), true);
        else
            addCollider(item, ColliderShape::Box, {1.5f, 1.5f, 1.5f}, true);
    }
    return root;
}

struct RunLikeScene {
    // Owns the scene that the raw pointers below lead into; they hold only while that scene and
    // its objects live.
    Runtime rt;
    Scene* scene = nullptr;
    CharacterMover* mover = nullptr;
    std::vector<PhysicsBody*> shots;

    RunLikeScene() {
        testing_support::setUpHeadless(rt, {.emptyScene = "bench"});
        scene = &rt.scene();
        int placed = 0;
        for (int s = 0; s < kSegments; ++s) {
            // Shares what is left among the segments still to come, so rounding loses no item: 150
            // over 4 gives 37, 37, 38 and 38.
            const int items = (kTriggers - placed) / (kSegments - s);
            scene->start(buildSegment(*scene, {0, 0, 100.0f * s}, items));
            placed += items;
        }
        SceneObject& player = scene->create("Player");
        player.setTag("Player");
        player.setPosition({0, 0.05f, 10});
        mover = &player.add<CharacterMover>();
        mover->radius = 0.4f;
        mover->height = 1.8f;
        // Half the height, so the capsule's foot is at the player's own position.
        mover->center = {0, 0.9f, 0};
        mover->skinWidth = 0.04f;
        player.add<PhysicsBody>().isKinematic = true;
        scene->start(player);
        for (int i = 0; i < kProjectiles; ++i) {
            SceneObject& shot = scene->create("Bullet");
            shot.setPosition({float(i % 5) - 2, 1.5f, 12.0f + float(i)});
            PhysicsBody& b = shot.add<PhysicsBody>();
            b.mass = 0.25f;
            // Without gravity the shots keep their height, and only the velocities set in tick
            // drive them.
            b.useGravity = false;
            addCollider(shot, ColliderShape::Sphere, Vec3(0.9f), true);
            scene->start(shot);
            shots.push_back(&b);
        }
    }

    // One physics tick and the runner's two moves of a frame, with their reports.
    void tick(int n) {
        PhysicsWorld& world = rt.physics();
        // Projectiles fly back and forth over the items; the runner jogs along.
        if (n % 50 == 0)
            for (size_t i = 0; i < shots.size(); ++i)
                shots[i]->setVelocity({0, 0, (n / 50) % 2 ? -20.0f : 20.0f});
        world.step();
        rt.reportTriggers();
        const float dir = (n / 200) % 2 ? -1.0f : 1.0f;
        // The forward part is a speed of 10 units a second turned into one step's distance; it
        // changes direction every 200 ticks.
        mover->move({0.3f * dir, 0, 10 * dir * world.fixedStep()});
        mover->move({0, -0.01f, 0});
        rt.reportTriggers();
    }
};

void BM_PhysicsTick(benchmark::State& state) {
    RunLikeScene run;
    int n = 0;
    for (int i = 0; i < 100; ++i) run.tick(n++);
    // `n` runs on from the warm-up, so the first timed tick is number 100, the start of a new
    // forward leg.
    for (auto _ : state) run.tick(n++);
    state.counters["colliders"] = double(run.rt.physics().colliderCount());
}
BENCHMARK(BM_PhysicsTick)->Unit(benchmark::kMicrosecond);

void BM_CloneAndDestroySegment(benchmark::State& state) {
    RunLikeScene run;
    // Declared after `run`, so it is destroyed before the Runtime whose services it uses. The
    // segment in it is never started; it is only copied from.
    Scene prototypes(run.rt.sceneServices(), "prototypes", false);
    SceneObject& proto = buildSegment(prototypes, {0, 0, 0}, kItemsPerTemplate);
    const Template segment{"Segment", proto.ref()};
    for (auto _ : state) {
        // The last standing segment is at z = 300, so 400 is the next place in the row and the
        // copy's ground does not overlap the others.
        const ObjectRef made = run.scene->clone(segment, {0, 0, 400}, Quat(1, 0, 0, 0));
        run.scene->destroyImmediately(*made.get());
    }
    // Worked out, not measured: the template's 27 items and its ground.
    state.counters["colliders"] = double(kItemsPerTemplate + 1);
}
BENCHMARK(BM_CloneAndDestroySegment)->Unit(benchmark::kMicrosecond);

// The runner's contact query as its slide makes it, standing on a segment's ground.
void BM_MoverContactsOnGround(benchmark::State& state) {
    RunLikeScene run;
    for (int i = 0; i < 100; ++i) run.tick(i);
    PhysicsWorld& world = run.rt.physics();
    // Taken once, since nothing moves in the timed loop and each pass then asks the same question.
    const Vec3 center = world.moverCenter(*run.mover);
    std::vector<MoverContact> found;
    for (auto _ : state) {
        // Clearing keeps the vector's storage, so later passes need not allocate again for the
        // same contacts, and the count reported is that of one query.
        found.clear();
        world.moverContacts(*run.mover, center, 0.08f, found);
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["contacts"] = double(found.size());
}
BENCHMARK(BM_MoverContactsOnGround);

// One capsule resting on a box: the exact query against Bullet's own pair test.
struct CapsuleOnBox {
    RoundedBox box;
    Vec3 center{0.3f, 0.97f, 2};
    static constexpr float kRadius = 0.48f, kHalfSegment = 0.5f;
    CapsuleOnBox() {
        box.halfExtents = {20, 0.5f, 100};
        box.rounding = 0.04f;
    }
};

void BM_CapsuleBoxExact(benchmark::State& state) {
    const CapsuleOnBox c;
    // Half the capsule's inner segment. The query takes the segment's two end points, here at y =
    // 0.47 and 1.47.
    const Vec3 axis(0, CapsuleOnBox::kHalfSegment, 0);
    for (auto _ : state) {
        auto contact =
            capsuleBoxContact(c.center - axis, c.center + axis, CapsuleOnBox::kRadius, c.box);
        benchmark::DoNotOptimize(contact);
    }
}
BENCHMARK(BM_CapsuleBoxExact);

void BM_CapsuleBoxBullet(benchmark::State& state) {
    const CapsuleOnBox c;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    // Bullet's capsule stands along y and takes the distance between its cap centres, not its full
    // height: 1 here, for 1.96 overall.
    btCapsuleShape capsule(CapsuleOnBox::kRadius, 2 * CapsuleOnBox::kHalfSegment);
    btBoxShape box(btVector3(c.box.halfExtents.x, c.box.halfExtents.y, c.box.halfExtents.z));
    // Bullet's box keeps its outer half extents when the margin changes; only the rounding of its
    // edges follows.
    box.setMargin(c.box.rounding);
    btCollisionObject a, b;
    a.setCollisionShape(&capsule);
    a.setWorldTransform(
        btTransform(btQuaternion::getIdentity(), btVector3(c.center.x, c.center.y, c.center.z)));
    // No transform is set for the box, so it stays at the origin. Neither object joins the world,
    // as contactPairTest takes the pair directly.
    b.setCollisionShape(&box);
    struct Count : btCollisionWorld::ContactResultCallback {
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            // Called for each contact point, so the last one reported stays. The distance is
            // negative when the shapes overlap.
            depth = cp.getDistance();
            return 0;
        }
        btScalar depth = 0;
    } result;
    for (auto _ : state) {
        world.contactPairTest(&a, &b, result);
        benchmark::DoNotOptimize(result.depth);
    }
}
BENCHMARK(BM_CapsuleBoxBullet);

}  // namespace
}  // namespace vr
