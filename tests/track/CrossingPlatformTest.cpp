/*
 * Runs a player through a trigger box hung under a parent piece and checks what CrossingPlatform
 * does on exit: it draws one template from the run's list, places a clone relative to the trigger
 * and later removes the piece. The random source is scripted and records its draws, so the choice
 * can be both forced and counted. The second test calls the exit handler directly to reach the
 * cases where nothing may happen.
 */
#include "track/CrossingPlatform.h"

#include "platform/physics/Collider.h"
#include "tests/run/RunFixture.h"

namespace vr::testing {
namespace {

class CrossingPlatformTest : public RunFixture {
protected:
    SceneObject* piece = nullptr;
    SceneObject* crossing = nullptr;

    void SetUp() override {
        RunFixture::SetUp();
        buildScene();
        run->templates.newPlatformer = {makeTemplate("CrossingA"), makeTemplate("CrossingB")};
        SceneObject& floor = scene->create("Floor");
        floor.setLocalPosition({0, -1.6f, 100});
        floor.add<Collider>().size = {100, 1, 400};
        piece = &scene->create("Piece");
        // The turn gives the clone's rotation something to match; with none, a clone that ignored
        // the piece would pass too.
        piece->setLocalRotation(quatFromEuler({0, 10, 0}));
        crossing = &scene->create("Crossing", piece);
        crossing->setPosition({0, 0, 20});
        Collider& box = crossing->add<Collider>();
        box.size = {40, 200, 4};
        box.isTrigger = true;
        crossing->add<CrossingPlatform>();
        startScene();
        // Forgets draws recorded during start, so the tests count only those of the crossing.
        rnd->draws.clear();
        expectNoFailures();
    }
    // Matches the template an object was made from, not its own name.
    std::vector<SceneObject*> clonesOf(const std::string& name) {
        std::vector<SceneObject*> out;
        scene->forEachObject([&](SceneObject& o) {
            if (o.templateName() == name) out.push_back(&o);
        });
        return out;
    }
};

TEST_F(CrossingPlatformTest, FiresOnceWhenThePlayerLeaves) {
    const Vec3 trigger = crossing->position();
    // Scripts the next draw as index 1, which picks CrossingB from the list of two.
    rnd->push(1);
    // The runner moves 1 unit a frame: inside the trigger from about z 18, out past z 22.
    frames(20);
    EXPECT_TRUE(clonesOf("CrossingB").empty()) << "entering must not fire";
    frames(10);
    ASSERT_EQ(clonesOf("CrossingB").size(), 1u);
    const SceneObject& made = *clonesOf("CrossingB")[0];
    EXPECT_NEAR(made.position().x, trigger.x, 1e-4);
    EXPECT_NEAR(made.position().y, trigger.y - 40, 1e-4);
    // With the trigger at z 20, the clone belongs at z 270 and 40 below it.
    EXPECT_NEAR(made.position().z, trigger.z + 250, 1e-4);
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(made.rotation(), piece->rotation())), 1.0f, 1e-5);
    EXPECT_EQ(made.parent(), nullptr);
    EXPECT_TRUE(crossing->get<CrossingPlatform>().HasCollided);
    ASSERT_EQ(rnd->draws.size(), 1u);
    EXPECT_EQ(rnd->draws[0].hi, 2);

    // Back through again: nothing more.
    player->setPosition({0, player->position().y, 10});
    // From z 10, 20 frames carry the player out past z 22 a second time.
    frames(20);
    EXPECT_EQ(clonesOf("CrossingB").size() + clonesOf("CrossingA").size(), 1u);

    // The parent goes 5 seconds after the exit, with the trigger; the clone stays.
    const ObjectRef pieceRef = piece->ref();
    // A reference can still be asked after the piece is destroyed, when the raw pointer would
    // dangle.
    frames(40);
    EXPECT_FALSE(pieceRef.isValid());
    EXPECT_EQ(clonesOf("CrossingB").size(), 1u);
    expectNoFailures();
}

TEST_F(CrossingPlatformTest, OtherTagsAndEmptyListsDoNothing) {
    SceneObject& other = scene->create("Ball");
    other.setTag("Projectile");
    Collider& c = other.add<Collider>();
    CrossingPlatform& cp = crossing->get<CrossingPlatform>();
    cp.triggerLeft(c);
    EXPECT_TRUE(rnd->draws.empty());
    EXPECT_FALSE(cp.HasCollided);

    run->templates.newPlatformer.clear();
    // The guard turns the failure on an empty list into a counted report, and the flag must stay
    // unset.
    scene->guarded(cp, "trigger left", [&] { cp.triggerLeft(player->get<Collider>()); });
    EXPECT_FALSE(cp.HasCollided);
    EXPECT_EQ(rt.reports().contentFailureCount(), 1);
    // The runner also crosses the real trigger here with the list still empty, so the failure
    // count is checked beforehand.
    frames(60);
    EXPECT_TRUE(piece->ref().isValid());
}

}  // namespace
}  // namespace vr::testing
