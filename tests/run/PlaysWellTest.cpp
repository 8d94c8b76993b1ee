// The run scene as it ships, headless, played as a player would: pull back to throw at an
// obstacle in the lane, hit it, pick power up, drag the touch stick sideways.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hazards/PlayerMissile.h"
#include "hazards/ShootAtPlayer.h"
#include "platform/app/Runtime.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/OnScreenControls.h"
#include "run/PlayerScriptPlatformer.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

class PlaysWellTest : public ::testing::Test {
protected:
    Runtime rt;
    PlayerScriptPlatformer* run = nullptr;
    int startPower = 0;

    void SetUp() override {
        rt.screen().width = 960;  // reference pixels are drawable pixels
        rt.screen().height = 540;
        ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                        .project = true,
                                                        .input = true,
                                                        .seed = 7,
                                                        .scene = "SampleScene"}));
        run = &rt.scene().findWithTag("Player")->get<PlayerScriptPlatformer>();
        startPower = run->score.Points;
        rt.step(0);
        clearObstacles();
    }
    void TearDown() override {
        for (const std::string& m : rt.reports().messages())
            EXPECT_EQ(m.find("content failure"), std::string::npos) << m;
    }

    SceneObject& player() { return run->object(); }
    void frames(int n) { testing_support::stepFrames(rt, n); }

    // Only what a case places stands in the way, and no pickup changes the power or the life;
    // no enemy is left to throw rocks and no missile to fly into the volley.
    void clearObstacles() {
        std::vector<ObjectRef> found;
        rt.scene().forEachObject([&](SceneObject& o) {
            bool clear = o.find<ShootAtPlayer>() || o.find<PlayerMissile>();
            for (const char* tag : {"Obstacle", "Points", "PointsTwo", "Food", "FoodGreen"})
                clear = clear || o.tag() == tag;
            if (clear) found.push_back(o.ref());
        });
        for (ObjectRef& o : found) o->destroy();
        frames(1);
    }
    // An obstacle from the run's own list, `ahead` units in front of the runner in its lane, at
    // the height and size a segment gives it.
    ObjectRef placeObstacle(size_t kind, float ahead, int size) {
        float ground = 0;
        rt.scene().forEachObject([&](SceneObject& o) {
            if (o.templateName() == "Platform") ground = o.position().y;
        });
        const Vec3 p = player().position();
        ObjectRef o = rt.scene().clone(*run->templates.Obstacles.at(kind),
                                       {p.x, ground + 1.2f, p.z + ahead}, Quat(1, 0, 0, 0));
        o->setLocalScale(Vec3(float(size)));
        return o;
    }
    void key(Key k, bool down) {
        InputEvent e;
        e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        e.key = k;
        rt.input().push(e);
    }
    // Holds Down until the run throws, then lets go. False when no throw came within a second.
    bool throwOnce() {
        const float pause = run->motion.youCanShootNow;
        key(Key::Down, true);
        for (int f = 0; f < 60 && run->motion.youCanShootNow == pause; ++f) frames(1);
        key(Key::Down, false);
        frames(1);
        return run->motion.youCanShootNow != pause;
    }
    // Frames until `obstacle` is gone, at most two seconds' worth.
    void waitForHit(const ObjectRef& obstacle) {
        for (int f = 0; f < 120 && obstacle.isValid(); ++f) frames(1);
    }
    void touch(int id, InputEvent::Kind kind, Vec2 at) {
        InputEvent e;
        e.kind = kind;
        e.index = id;
        e.position = at;
        rt.input().push(e);
    }
};

// From 10 to 30 units ahead the first bullet of a volley stays within the height of every
// obstacle, at every size a segment gives them.
TEST_F(PlaysWellTest, AVolleyHitsTheObstacleItIsThrownAt) {
    run->score.PlayerLevelTarget = 1000;  // the table's hits never end the level
    // The list starts with the four standing obstacles; the moving ones after them are not
    // meant to stay where they were aimed at.
    constexpr size_t kStanding = 4;
    ASSERT_GE(run->templates.Obstacles.size(), kStanding);
    for (size_t kind = 0; kind < kStanding; ++kind)
        EXPECT_TRUE(run->templates.Obstacles[kind]->root->findAll<Behaviour>().empty())
            << run->templates.Obstacles[kind]->name << " moves";
    for (float ahead : {10.0f, 15.0f, 20.0f, 25.0f, 30.0f})
        for (size_t kind = 0; kind < kStanding; ++kind)
            for (int size : {1, 3}) {
                clearObstacles();
                frames(40);  // past the pause between throws and any hurt of the last case
                run->score.Points = startPower;  // one bullet a volley
                const int level = run->score.PlayerLevel, life = run->score.PlayerLife;
                const ObjectRef obstacle = placeObstacle(kind, ahead, size);
                const std::string what = run->templates.Obstacles[kind]->name + " size " +
                                         std::to_string(size) + " at " + std::to_string(int(ahead));
                ASSERT_TRUE(throwOnce()) << what;
                waitForHit(obstacle);
                EXPECT_FALSE(obstacle.isValid()) << what;
                EXPECT_EQ(run->score.PlayerLevel, level + 1) << what;
                EXPECT_GE(run->score.PlayerLife, life) << what << ": the runner reached it first";
            }
}

// The run starts with a few throws in hand, every hit gives back more than the throw cost, and
// a power pickup makes a spent runner throw again.
TEST_F(PlaysWellTest, APlayerWhoHitsKeepsThePowerToThrow) {
    ASSERT_GE(startPower, 30);  // three throws before the first hit
    for (int i = 0; i < 3; ++i) {
        const int before = run->score.Points;
        const ObjectRef obstacle = placeObstacle(size_t(i), 10.0f + 10.0f * float(i), 1);
        ASSERT_TRUE(throwOnce()) << i;
        waitForHit(obstacle);
        EXPECT_FALSE(obstacle.isValid()) << i;
        EXPECT_GT(run->score.Points, before) << i;
        frames(30);
    }
    EXPECT_EQ(run->score.Points, startPower + 3 * 20);

    // Misses until the power is spent: then pulling back throws nothing.
    int misses = 0;
    while (run->score.Points > 0 && misses < 100) {
        ASSERT_TRUE(throwOnce());
        ++misses;
        frames(30);
    }
    EXPECT_EQ(run->score.Points, 0);
    EXPECT_FALSE(throwOnce());

    // A gem of the track's gem arc, brought to the runner.
    const Template* arc = nullptr;
    for (TemplateRef t : run->templates.RandomObjects)
        if (t->name == "GemArc") arc = t;
    ASSERT_NE(arc, nullptr);
    const ObjectRef arcObject =
        rt.scene().clone(*arc, player().position() + Vec3(40, 0, 0), Quat(1, 0, 0, 0));
    frames(1);
    ASSERT_GT(arcObject->childCount(), 0);
    const ObjectRef gem = arcObject->child(0).ref();
    ASSERT_EQ(gem->tag(), "Points");
    gem->setParent(nullptr);
    gem->setPosition(player().position() + Vec3(0, 0.5f, 0));
    frames(2);
    EXPECT_FALSE(gem.isValid());
    EXPECT_GT(run->score.Points, 0);
    const ObjectRef obstacle = placeObstacle(3, 20, 1);
    ASSERT_TRUE(throwOnce());
    waitForHit(obstacle);
    EXPECT_FALSE(obstacle.isValid());
}

// A sideways drag that drifts a little below level steers without throwing; pulling the stick
// back still throws.
TEST_F(PlaysWellTest, ASidewaysDragOnTheTouchStickDoesNotThrow) {
    const OnScreenJoystick& stick = run->motion.onScreenStick.get();
    EXPECT_TRUE(stick.snapVertical);
    EXPECT_FALSE(stick.snapHorizontal);  // steering stays analogue
    struct Case {
        float degreesBelowLevel;
        float inputZ;
        bool throws;
    };
    int id = 1;
    for (const Case& c : {Case{7.7f, 0, false}, Case{20, 0, false}, Case{60, -1, true}}) {
        frames(40);
        const float pause = run->motion.youCanShootNow;
        const Vec2 centre = stick.pixelRect(rt.screen()).center();
        const float a = c.degreesBelowLevel * 3.14159265f / 180.0f;
        touch(id, InputEvent::Kind::PointerDown, centre);
        frames(1);
        // Far enough out for a full deflection; screen y grows downward.
        touch(id, InputEvent::Kind::PointerMove, centre + Vec2(std::cos(a), std::sin(a)) * 200.0f);
        frames(1);
        EXPECT_NEAR(stick.vertical, -std::sin(a), 1e-4) << c.degreesBelowLevel;
        EXPECT_LE(stick.vertical, -0.1f) << c.degreesBelowLevel;  // unsnapped, it would throw
        frames(20);
        EXPECT_EQ(run->motion.inputZ, c.inputZ) << c.degreesBelowLevel;
        EXPECT_NEAR(run->motion.inputX, std::cos(a), 1e-4) << c.degreesBelowLevel;
        EXPECT_EQ(run->motion.youCanShootNow != pause, c.throws) << c.degreesBelowLevel;
        touch(id, InputEvent::Kind::PointerUp, centre);
        frames(1);
        ++id;
    }
}

}  // namespace
}  // namespace vr::testing
