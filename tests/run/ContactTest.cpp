/*
 * Checks what the runner does on touching a tagged volume: life, points, the HURT flag, the
 * light's flash and the short-lived clones. Most contacts are handed directly to triggerEntered;
 * one test lets physics find them, to cover two hits in a single tick. The HURT flag links
 * contacts to each other, since an obstacle counts only while it is down.
 */
#include "platform/physics/Collider.h"
#include "tests/run/RunFixture.h"

namespace vr::testing {
namespace {

class ContactTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        buildScene();
        Input& in = rt.input();
        // Only names are given and no keys, so no key press steers the runner or makes it jump
        // here.
        for (const char* axis : {"Horizontal", "Vertical"}) in.defineAxis({.name = axis});
        in.defineButton({.name = "Jump"});
        startScene();
        rnd->draws.clear();
        expectNoFailures();
    }
    // Unlike a bare collider, this one is a started trigger, so physics can report it as well. The
    // default place is well away from the runner.
    Collider& volume(const std::string& tag, Vec3 at = {0, 0, -50}, Vec3 size = {1, 1, 1}) {
        SceneObject& o = tagged(tag, tag);
        o.setPosition(at);
        Collider& c = o.add<Collider>();
        c.isTrigger = true;
        c.size = size;
        scene->start(o);
        return c;
    }
    int clones(const std::string& name) const {
        int n = 0;
        scene->forEachObject([&](SceneObject& o) { n += o.templateName() == name; });
        return n;
    }
    SceneObject& light() { return *run->HurtLight; }
};

// An obstacle costs 20 plus the level, so level 7 leaves 100 - 27 = 73, and nothing while HURT is
// already up. Food and points count either way, and tags match by exact case.
TEST_F(ContactTest, EachTagHasItsEffect) {
    struct Case {
        const char* tag;
        int level;
        bool hurtBefore;
        int lifeAfter, powerAfter;
        bool hurts;
    };
    for (const Case& c : {
             Case{"Obstacle", 0, false, 80, 0, true},
             Case{"Obstacle", 7, false, 73, 0, true},
             Case{"Obstacle", 7, true, 100, 0, false},
             Case{"Food", 0, true, 105, 0, false},
             Case{"FoodGreen", 0, true, 110, 0, false},
             Case{"Points", 3, true, 100, 10, false},
             Case{"PointsTwo", 0, false, 100, 100, false},
             Case{"Untagged", 0, false, 100, 0, false},
             Case{"obstacle", 0, false, 100, 0, false},
         }) {
        // A new scene for each row clears the life, flag and light left by the one before.
        SetUp();
        run->score.PlayerLevel = c.level;
        run->anim->setFlag("HURT", c.hurtBefore);
        run->triggerEntered(volume(c.tag));
        EXPECT_EQ(run->score.PlayerLife, c.lifeAfter) << c.tag << " " << c.level;
        EXPECT_EQ(run->score.Points, c.powerAfter) << c.tag;
        EXPECT_EQ(run->anim->flag("HURT"), c.hurts || c.hurtBefore) << c.tag;
        EXPECT_EQ(light().activeSelf(), c.hurts) << c.tag;
        EXPECT_EQ(clones("Hurt"), c.hurts ? 1 : 0) << c.tag;
        // The camera change and the flash draw 3 + 3 + 4 numbers; nothing else draws.
        EXPECT_EQ(rnd->draws.size(), c.hurts ? 10u : 0u) << c.tag;
        expectNoFailures();
        TearDown();
    }
}

TEST_F(ContactTest, ObstacleDrawsTheViewThenTheFlashAndLeavesAnEffect) {
    // Turned so that forward no longer runs along z; the effect's place must then follow the
    // player's heading.
    player->setLocalRotation(quatFromEuler({0, 90, 0}));
    for (float v : {2, 6, 1}) rnd->push(v);                 // camera y adjust, a, c
    for (float v : {30, -100, 100}) rnd->push(v);           // light turn x, y, z
    for (float v : {0.2f, 1.1f, 0.0f, 0.7f}) rnd->push(v);  // light colour
    run->triggerEntered(volume("Obstacle"));
    EXPECT_EQ(run->camera.CameraYAdjust, 2);
    EXPECT_EQ(run->camera.ChosenCameraVectors, Vec3(2, 2, -1.5f));
    ASSERT_EQ(rnd->draws.size(), 10u);
    // Draws 3 to 5 are the light's turn, after the three of the view.
    for (size_t i = 3; i < 6; ++i) {
        EXPECT_EQ(rnd->draws[i].lo, -100);
        EXPECT_EQ(rnd->draws[i].hi, 100);
    }
    EXPECT_EQ(light().get<Light>().color, Color(0.2f, 1.1f, 0.0f, 0.7f));
    EXPECT_NEAR(std::abs(glm::dot(light().rotation(), quatFromEuler({30, -100, 100}))), 1, 1e-5);

    SceneObject* hurt = run->DummyObject.get();
    ASSERT_NE(hurt, nullptr);
    EXPECT_EQ(hurt->templateName(), "Hurt");
    EXPECT_NEAR(glm::length(hurt->position() - (player->position() + player->forward())), 0, 1e-4);
    EXPECT_NEAR(std::abs(glm::dot(hurt->rotation(), player->rotation())), 1, 1e-5);
    // At a tenth of a second a frame, this is 1.9 s and then 2.1 s, either side of the effect's
    // two seconds.
    frames(19);
    EXPECT_EQ(clones("Hurt"), 1);
    frames(2);
    EXPECT_EQ(clones("Hurt"), 0);
    expectNoFailures();
}

TEST_F(ContactTest, TwoObstaclesInOneStepHurtOnce) {
    SceneObject& floor = scene->create("Floor");
    floor.setLocalPosition({0, -1.6f, 100});
    floor.add<Collider>().size = {100, 1, 400};
    scene->start(floor);
    // Two overlapping volumes just ahead: the runner enters both in the same tick.
    const float z = player->position().z + 3;
    for (float x : {-0.1f, 0.1f}) volume("Obstacle", {x, 0, z}, {4, 4, 1});
    frames(6);
    // 80 and not 60: the first hit raises HURT, and the second finds it up.
    EXPECT_EQ(run->score.PlayerLife, 80);
    EXPECT_EQ(clones("Hurt"), 1);
    expectNoFailures();
}

TEST_F(ContactTest, LifeIsNotClamped) {
    for (int i = 0; i < 6; ++i) {
        // Without lowering the flag only the first hit would count. Six hits of 20 take 100 to
        // -20, and thirty times 10 then brings it to 280.
        run->anim->setFlag("HURT", false);
        run->triggerEntered(volume("Obstacle"));
    }
    EXPECT_EQ(run->score.PlayerLife, -20);
    for (int i = 0; i < 30; ++i) run->triggerEntered(volume("FoodGreen"));
    EXPECT_EQ(run->score.PlayerLife, 280);
}

TEST_F(ContactTest, ASecondFlashKeepsTheFirstTurnOff) {
    run->ShowHurtLight();
    const Quat first = light().rotation();
    frames(3);
    // Three numbers for the turn and one for red; the other colour channels are left unscripted
    // and unchecked.
    rnd->push(10);
    rnd->push(0);
    rnd->push(0);
    rnd->push(0.5f);
    run->ShowHurtLight();
    EXPECT_TRUE(light().activeSelf());
    // The new turn is applied on top of the first one, not from the light's starting rotation.
    EXPECT_NEAR(std::abs(glm::dot(light().rotation(), first * quatFromEuler({10, 0, 0}))), 1, 1e-5);
    EXPECT_EQ(light().get<Light>().color.x, 0.5f);
    // The second flash came at 0.3 s, so this is 0.6 s: the first turn-off at 0.5 s has already
    // ended both. The later check, at 1.0 s, is past the second's own end at 0.8 s.
    frames(3);  // past 0.5 s after the first flash, before 0.5 s after the second
    EXPECT_FALSE(light().activeSelf());
    frames(4);
    EXPECT_FALSE(light().activeSelf());
    expectNoFailures();
}

TEST_F(ContactTest, PuffLastsFiveSeconds) {
    player->setLocalPosition({0, 2000, 0});  // no ground: high enough never to fall out of the run
    rt.scene().callByName(player->ref(), "RunPuff", CallReach::Object, "test");
    // Runs the queued call now, before a frame can move the player, so the two positions compare
    // exactly.
    rt.scene().runQueuedCalls();
    ASSERT_EQ(clones("Puff"), 1);
    EXPECT_EQ(run->DummyObject->position(), player->position());
    // 4.9 s, then 5.1 s after two more frames.
    frames(49);
    EXPECT_EQ(clones("Puff"), 1);
    frames(2);
    EXPECT_EQ(clones("Puff"), 0);
    expectNoFailures();
}

}  // namespace
}  // namespace vr::testing
