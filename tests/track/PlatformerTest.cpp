/*
 * Checks how a track of segments 100 apart is laid, filled and renewed as the player moves along
 * z. A segment draws its counts and places its items while it is cloned, so random values must be
 * queued before that call. Once 75 behind the player it marks itself, makes a successor and is
 * gone after the end of the frame, which keeps four alive.
 */
#include "track/Platformer.h"

#include "tests/run/RunFixture.h"

namespace vr::testing {
namespace {

class PlatformerTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        // Only builds the scene; startRun is a separate call so that a test can turn the player
        // before the first segments are made.
        buildScene([](SceneObject& o) { o.add<Platformer>(); });
    }
    // Set-up's own draws come first; these tests only look at what follows.
    void startRun() {
        startScene();
        rnd->draws.clear();
    }
    // Matches by template name. The pointers go stale once a segment is recycled, so ask again
    // after the end of a frame.
    std::vector<SceneObject*> segments() {
        std::vector<SceneObject*> out;
        scene->forEachObject([&](SceneObject& o) {
            if (o.templateName() == "Platform") out.push_back(&o);
        });
        return out;
    }
};

TEST_F(PlatformerTest, FirstFourSegmentsAndRecyclingAtExactly75Behind) {
    player->setLocalRotation(quatFromEuler({0, 30, 0}));
    startRun();
    auto segs = segments();
    ASSERT_EQ(segs.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(segs[i]->position().z, 100.0f * float(i));
        // For unit quaternions a dot product of 1 means the same rotation: the segments take the
        // player's 30 degrees of yaw, yet still line up along world z.
        EXPECT_NEAR(glm::dot(segs[i]->rotation(), player->rotation()), 1.0f, 1e-5f);
        EXPECT_EQ(segs[i]->parent(), nullptr);
    }
    // Moved by hand: only z counts, and 74.99 is not enough.
    segs[0]->setLocalPosition({3, -2, 0});
    auto& first = segs[0]->get<Platformer>();
    player->setLocalPosition({50, 9, 74.99f});
    first.frameTick();
    EXPECT_FALSE(first.IsBehind);
    player->setLocalPosition({-50, 9, 75});
    first.frameTick();
    first.frameTick();  // a second tick before the end of the frame clones nothing more
    EXPECT_TRUE(first.IsBehind);
    scene->endOfFrame();
    segs = segments();
    ASSERT_EQ(segs.size(), 4u);
    const SceneObject* successor = segs[0];
    for (SceneObject* o : segs)
        if (o->position().z > successor->position().z) successor = o;
    // The successor keeps the x and y of the segment it replaces and lies four lengths ahead: 0 +
    // 4 x 100 = 400.
    EXPECT_FLOAT_EQ(successor->position().x, 3);
    EXPECT_FLOAT_EQ(successor->position().y, -2);
    EXPECT_FLOAT_EQ(successor->position().z, 400);
}

TEST_F(PlatformerTest, FourLiveSegmentsHoweverLongTheRun) {
    startRun();
    // At step 2 the player is at 74, one short of recycling the segment at 0; step 3, at 111,
    // passes the limit.
    for (int step = 0; step < 60; ++step) {
        player->setLocalPosition({0, 0, float(step) * 37.0f});
        rt.step(0);
        EXPECT_EQ(liveSegments(), 4) << "at z " << step * 37;
    }
    // A runner who moves back changes nothing.
    player->setLocalPosition({0, 0, 0});
    frames(3);
    EXPECT_EQ(liveSegments(), 4);
}

TEST_F(PlatformerTest, PopulationDrawsInOrderWithHeightsScalesAndParent) {
    startRun();
    // Counts: trees 3, flowers 2, environment 1, clouds 2, obstacles 2, random 0, ground 1.
    for (float v : {3, 2, 1, 2, 2, 0, 1}) rnd->push(v);
    // Obstacles: size, index, dx, dz.
    for (float v : {3, 0, 10, -5, 1, 0, -30, 30}) rnd->push(v);
    // Ground: index, dx, dz.
    for (float v : {0, 1, 2}) rnd->push(v);
    // Flowers, environment, clouds: size, index, dx, dz.
    for (float v : {4, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 2, 0, 5, 5, 4, 0, 6, 6}) rnd->push(v);
    // Trees: size, dx, dz.
    for (float v : {1, 7, 7, 2, 8, 8, 3, 9, 9}) rnd->push(v);
    // The clone uses up the 47 queued values in the order pushed; one draw more or less would
    // shift the later values onto the wrong items.
    const ObjectRef seg =
        scene->clone(*run->templates.Platform, {100, 5, 1000}, quatFromEuler({0, 90, 0}));

    std::vector<std::string> kinds;
    for (auto& d : rnd->draws)
        kinds.push_back(d.kind + std::to_string(int(d.lo)) + ":" + std::to_string(int(d.hi)));
    const std::vector<std::string> expected = {
        "int3:6",     "int2:10",    "int1:3",     "int2:5",     "int2:4",     "int0:3",
        "int1:3",     "int1:4",     "int0:1",     "real-30:30", "real-30:30", "int1:4",
        "int0:1",     "real-30:30", "real-30:30", "int0:1",     "real-30:30", "real-30:30",
        "int2:5",     "int0:1",     "real-30:30", "real-30:30", "int2:5",     "int0:1",
        "real-30:30", "real-30:30", "int1:4",     "int0:1",     "real-30:30", "real-30:30",
        "int2:5",     "int0:1",     "real-30:30", "real-30:30", "int2:5",     "int0:1",
        "real-30:30", "real-30:30", "int1:4",     "real-30:30", "real-30:30", "int1:4",
        "real-30:30", "real-30:30", "int1:4",     "real-30:30", "real-30:30"};
    EXPECT_EQ(kinds, expected);

    SceneObject& s = *seg;
    // Children follow the order of placement, not of the count draws: obstacles 0-1, ground 2,
    // flowers 3-4, environment 5, clouds 6-7, trees 8-10.
    ASSERT_EQ(s.childCount(), 2 + 1 + 2 + 1 + 2 + 3);
    const SceneObject& obstacle = s.child(0);
    // The drawn offsets are added along world axes, unaffected by the segment's 90 degree turn:
    // 100 + 10 = 110 and 1000 - 5 = 995. The height is 5 + 1.2, and the drawn size 3 becomes the
    // scale.
    EXPECT_NEAR(obstacle.position().x, 110, 1e-3);
    EXPECT_NEAR(obstacle.position().y, 6.2, 1e-3);
    EXPECT_NEAR(obstacle.position().z, 995, 1e-3);
    EXPECT_NEAR(obstacle.lossyScale().x, 3, 1e-5);
    EXPECT_NEAR(glm::dot(obstacle.rotation(), s.rotation()), 1.0f, 1e-5f);
    EXPECT_NEAR(s.child(2).position().y, 5, 1e-3);  // ground objects stand at the segment's height
    EXPECT_NEAR(s.child(2).lossyScale().x, 1, 1e-5);  // and keep their template's scale
    EXPECT_NEAR(s.child(3).position().y, 6.2, 1e-3);  // flowers
    EXPECT_NEAR(s.child(6).position().y, 30, 1e-3);   // clouds
    EXPECT_NEAR(s.child(6).lossyScale().y, 2, 1e-5);
    for (int t = 8; t < 11; ++t) {
        EXPECT_EQ(s.child(t).templateName(), "Tree");
        EXPECT_EQ(s.child(t).get<MeshRenderer>().sharedMaterial(), run->dressing.ChosenTreeMat);
    }
    EXPECT_NEAR(s.child(10).lossyScale().z, 3, 1e-5);

    // The items go with their segment.
    const ObjectRef firstItem = s.child(0).ref();
    s.destroy();
    scene->endOfFrame();
    EXPECT_FALSE(firstItem.isValid());
}

TEST_F(PlatformerTest, FirstPlatformerTakesSevenDrawsAndPlacesNothing) {
    startRun();
    TemplateRef first = makeTemplate(
        "FirstPlatform", [](SceneObject& o) { o.add<Platformer>().FirstPlatformer = true; });
    const ObjectRef seg = scene->clone(*first, {0, 0, 0}, Quat(1, 0, 0, 0));
    // The seven are the counts; as nothing is placed, no draws for sizes, indices or offsets
    // follow.
    EXPECT_EQ(rnd->draws.size(), 7u);
    EXPECT_EQ(seg->childCount(), 0);
}

TEST_F(PlatformerTest, EmptyListStopsPopulationButTheSegmentStillRecycles) {
    startRun();
    // Obstacles are placed first and two are asked for, so the empty list is met before anything
    // is placed, and the filled lists add nothing either.
    run->templates.Obstacles.clear();
    for (float v : {3, 2, 1, 2, 2, 0, 1}) rnd->push(v);
    const ObjectRef seg = scene->clone(*run->templates.Platform, {0, 0, 1000}, Quat(1, 0, 0, 0));
    EXPECT_EQ(seg->childCount(), 0);
    EXPECT_GE(rt.reports().contentFailureCount(), 1);
    player->setLocalPosition({0, 0, 1075});
    seg->get<Platformer>().frameTick();
    EXPECT_TRUE(seg->get<Platformer>().IsBehind);
}

}  // namespace
}  // namespace vr::testing
