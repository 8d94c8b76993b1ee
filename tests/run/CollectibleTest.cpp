/*
 * Checks what a collectible does when it meets a tagged volume, and how it spins. The contact
 * tests build a collectible and a volume and hand the volume straight to triggerEntered, without
 * waiting for physics, then read the score, the effects source and the objects left in the scene.
 * Random draws go through rnd, so a test can script an outcome or count the draws. Removed objects
 * and ended effects are looked for only after frames() has moved the clock on.
 */
#include "run/SimpleCollectibleScript.h"

#include "platform/physics/Collider.h"
#include "tests/run/RunFixture.h"

namespace vr::testing {
namespace {

class CollectibleTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        buildScene();
        // Two entries with different names, so a test can tell which fire was drawn.
        run->templates.BigFire = {makeTemplate("FireA"), makeTemplate("FireB")};
        startScene();
        // Drops draws made while the scene started, so a test can index its own from 0.
        rnd->draws.clear();
        expectNoFailures();
    }
    // The default height of 7 and the 30 degree turn differ from the fire's height of 2 and from
    // the unturned clones, so a clone that copied too much from the collectible shows up in the
    // checks.
    SimpleCollectibleScript& collectible(CollectibleTypes kind, Vec3 at = {3, 7, 40}) {
        SceneObject& o = scene->create("Collectible");
        o.setPosition(at);
        o.setLocalRotation(quatFromEuler({0, 30, 0}));
        auto& c = o.add<SimpleCollectibleScript>();
        c.CollectibleType = kind;
        c.collectSound = sound;
        c.collectEffect = makeTemplate("Effect");
        scene->start(o);
        return c;
    }
    Collider& volume(const std::string& tag) {
        SceneObject& o = tagged(tag, tag);
        o.setPosition({0, 0, -50});
        return o.add<Collider>();
    }
    int clones(const std::string& name) const {
        int n = 0;
        // The comparison adds 1 for each object made from that template and 0 for the others.
        scene->forEachObject([&](SceneObject& o) { n += o.templateName() == name; });
        return n;
    }
    std::shared_ptr<AudioClip> sound = makeClip("pling", 0.5f);
};

// The last column is about the collectible, not the volume: a pickup goes when the player takes
// it, while a bullet stays even after it scores. Life starts at 100, so Food's 105 is a gain of 5.
TEST_F(CollectibleTest, KindAndTagDecideTheContact) {
    struct Case {
        CollectibleTypes kind;
        const char* tag;
        int lifeAfter, powerAfter, levelAfter;
        bool gone;
    };
    for (const Case& c : {
             Case{CollectibleTypes::Food, "Player", 105, 0, 0, true},
             Case{CollectibleTypes::Points, "Player", 100, 10, 0, true},
             Case{CollectibleTypes::NoType, "Player", 100, 0, 0, true},
             Case{CollectibleTypes::Type5, "Player", 100, 0, 0, true},
             Case{CollectibleTypes::Bullet, "Player", 100, 0, 0, false},
             Case{CollectibleTypes::Food, "Obstacle", 100, 0, 0, false},
             Case{CollectibleTypes::Bullet, "Obstacle", 100, 30, 1, false},
             Case{CollectibleTypes::Bullet, "Food", 100, 0, 0, false},
         }) {
        // Every row gets a fresh scene, so score and level never add up across rows.
        SetUp();
        SimpleCollectibleScript& s = collectible(c.kind);
        // Taken before the contact, because the script and its object may be gone after the frame
        // and s must not be used then.
        const ObjectRef self = s.object().ref();
        s.triggerEntered(volume(c.tag));
        frames(1);
        EXPECT_EQ(run->score.PlayerLife, c.lifeAfter) << int(c.kind) << c.tag;
        EXPECT_EQ(run->score.Points, c.powerAfter) << int(c.kind) << c.tag;
        EXPECT_EQ(run->score.PlayerLevel, c.levelAfter) << int(c.kind) << c.tag;
        EXPECT_EQ(!self.isValid(), c.gone) << int(c.kind) << c.tag;
        expectNoFailures();
        TearDown();
    }
}

TEST_F(CollectibleTest, ABulletScoresOnlyItsFirstObstacle) {
    SimpleCollectibleScript& bullet = collectible(CollectibleTypes::Bullet);
    Collider& first = volume("Obstacle");
    Collider& second = volume("Obstacle");
    const ObjectRef firstRef = first.object().ref(), secondRef = second.object().ref();
    bullet.triggerEntered(first);
    bullet.triggerEntered(second);
    // The second contact adds nothing: level 1 and 30 points, not 2 and 60.
    EXPECT_EQ(run->score.PlayerLevel, 1);
    EXPECT_EQ(run->score.Points, 30);
    EXPECT_TRUE(bullet.AlreadyCollided);
    frames(1);
    EXPECT_FALSE(firstRef.isValid());
    EXPECT_TRUE(secondRef.isValid());
    EXPECT_TRUE(bullet.object().ref().isValid());  // it flies on
    EXPECT_EQ(clones("Effect"), 1);
    // The fire's draw is not scripted here, so either template may appear; only the sum is fixed.
    EXPECT_EQ(clones("FireA") + clones("FireB"), 1);
    expectNoFailures();
}

// Two bullets of a volley can reach the same obstacle in one physics step; it is destroyed
// by the first, so it scores once and the second bullet flies on armed.
TEST_F(CollectibleTest, AnObstacleReachedByTwoBulletsInOneStepScoresOnce) {
    SimpleCollectibleScript& a = collectible(CollectibleTypes::Bullet);
    SimpleCollectibleScript& b = collectible(CollectibleTypes::Bullet);
    Collider& obstacle = volume("Obstacle");
    a.triggerEntered(obstacle);
    b.triggerEntered(obstacle);
    EXPECT_EQ(run->score.PlayerLevel, 1);
    EXPECT_EQ(run->score.Points, 30);
    EXPECT_FALSE(b.AlreadyCollided);
    EXPECT_EQ(clones("FireA") + clones("FireB"), 1);
    // A fresh obstacle shows that b was not used up by the contact that did not count: the level
    // goes from 1 to 2.
    b.triggerEntered(volume("Obstacle"));
    EXPECT_EQ(run->score.PlayerLevel, 2);
    expectNoFailures();
}

TEST_F(CollectibleTest, AHitFlashesThenLeavesAnEffectAndAFireAtHeightTwo) {
    SimpleCollectibleScript& bullet = collectible(CollectibleTypes::Bullet, {3, 7, 40});
    for (float v : {0, 0, 0, 0, 0, 0, 0}) rnd->push(v);  // the flash: turn and colour
    rnd->push(1);                                        // the fire
    bullet.triggerEntered(volume("Obstacle"));
    // Three draws turn the light, four colour it, and the eighth picks the fire. Its upper bound
    // of 2 is the number of BigFire entries, and the scripted 1 selects the second, FireB.
    ASSERT_EQ(rnd->draws.size(), 8u);
    EXPECT_EQ(rnd->draws[7].kind, std::string("int"));
    EXPECT_EQ(rnd->draws[7].hi, 2);
    EXPECT_TRUE(run->HurtLight->activeSelf());
    SceneObject* fire = bullet.DummyObject.get();
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->templateName(), "FireB");
    EXPECT_EQ(fire->position(), Vec3(3, 2, 40));
    // A w of 1 or -1 means no rotation. Had the fire taken the collectible's 30 degree turn, w
    // would be cos 15, about 0.966.
    EXPECT_NEAR(std::abs(fire->rotation().w), 1, 1e-6);
    SceneObject* effect = nullptr;
    scene->forEachObject([&](SceneObject& o) {
        if (o.templateName() == "Effect") effect = &o;
    });
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->position(), Vec3(3, 7, 40));
    EXPECT_NEAR(std::abs(effect->rotation().w), 1, 1e-6);
    // The effect goes after 2 seconds, the fire after 3.
    frames(19);
    // A frame is a tenth of a second, so these checks fall at 1.9 s, 2.1 s and 3.1 s, just either
    // side of the effect's end and just past the fire's.
    EXPECT_EQ(clones("Effect"), 1);
    frames(2);
    EXPECT_EQ(clones("Effect"), 0);
    EXPECT_EQ(clones("FireB"), 1);
    frames(10);
    EXPECT_EQ(clones("FireB"), 0);
    expectNoFailures();
}

TEST_F(CollectibleTest, TheSoundIsSkippedWhileTheEffectsSourcePlays) {
    struct Case {
        CollectibleTypes kind;
        const char* tag;
        bool busy;
    };
    for (const Case& c : {Case{CollectibleTypes::Food, "Player", false},
                          Case{CollectibleTypes::Food, "Player", true},
                          Case{CollectibleTypes::Bullet, "Obstacle", false},
                          Case{CollectibleTypes::Bullet, "Obstacle", true}}) {
        SetUp();
        AudioSource& fx = run->FXAudio.get();
        const auto other = makeClip("other", 5);
        if (c.busy) {
            fx.clip = other;
            fx.play();
        }
        collectible(c.kind).triggerEntered(volume(c.tag));
        // The clip tells the cases apart, since the source is playing in both: a busy source keeps
        // its own clip, an idle one takes the collectible's.
        EXPECT_EQ(fx.clip, c.busy ? AudioClipRef(other) : AudioClipRef(sound)) << c.tag << c.busy;
        EXPECT_TRUE(fx.isPlaying());
        expectNoFailures();
        TearDown();
    }
}

TEST_F(CollectibleTest, APickupWithoutSoundOrEffectStillCounts) {
    SimpleCollectibleScript& s = collectible(CollectibleTypes::Points);
    s.collectSound = nullptr;
    s.collectEffect = nullptr;
    s.triggerEntered(volume("Player"));
    EXPECT_EQ(run->score.Points, 10);
    EXPECT_FALSE(run->FXAudio->isPlaying());
    expectNoFailures();
}

TEST_F(CollectibleTest, SpinsAboutTheWorldUpAxis) {
    SimpleCollectibleScript& s = collectible(CollectibleTypes::Food);
    s.object().setLocalRotation(quatFromEuler({20, 0, 0}));
    s.rotate = true;
    s.rotationSpeed = 90;
    frames(10);
    // The yaw stands on the left because it turns about the world's axis; on the right it would
    // turn about the tilted local one. Ten frames make one second, so 90 degrees.
    const Quat expected = quatFromEuler({0, 90, 0}) * quatFromEuler({20, 0, 0});
    // The absolute value is needed because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(s.object().rotation(), expected)), 1, 1e-4);
    s.rotate = false;
    frames(3);
    EXPECT_NEAR(std::abs(glm::dot(s.object().rotation(), expected)), 1, 1e-4);
    // A new speed turns it at that speed from where it stands.
    s.rotate = true;
    s.rotationSpeed = -45;
    frames(10);
    // One second at -45 takes the yaw from 90 back to 45 degrees, with the tilt kept.
    const Quat back = quatFromEuler({0, -45, 0}) * expected;
    EXPECT_NEAR(std::abs(glm::dot(s.object().rotation(), back)), 1, 1e-4);
}

}  // namespace
}  // namespace vr::testing
