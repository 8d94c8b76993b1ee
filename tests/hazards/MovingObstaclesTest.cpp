#include "hazards/IdleBehaviours.h"
#include "hazards/LookAtHorizontal.h"
#include "hazards/LookAtObject.h"
#include "hazards/Shake.h"
#include "hazards/ShakeTrigger.h"
#include "hazards/Spinners.h"
#include "hazards/Velocity.h"
#include "platform/physics/Collider.h"

#include "tests/hazards/HazardFixture.h"

namespace vr::testing {
namespace {

using MovingObstaclesTest = HazardFixture;

// One frame of 0.1 s. The drift is the forward direction turned once more by the object's own
// rotation; the speed is 5 backwards whatever content set; at -50 the object jumps to 125 and
// moves on in the same frame.
TEST_F(MovingObstaclesTest, VelocityAndVelocityRandDriftAlike) {
    struct Case {
        float z;
        float yaw;
        float contentSpeed;
        Vec3 expected;
    };
    const Case cases[] = {
        {0, 0, -5, {2, 1, -0.5f}}, {-50, 0, -5, {2, 1, 124.5f}}, {-49.9f, 0, -5, {2, 1, -50.4f}},
        {0, 90, -5, {2, 1, 0.5f}}, {0, 180, -5, {2, 1, -0.5f}},  {0, 45, 20, {1.5f, 1, 0}},
    };
    for (const Case& c : cases) {
        Velocity& v = place<Velocity>({2, 1, c.z}, [&](Velocity& b) { b.speed = c.contentSpeed; });
        VelocityRand& r =
            place<VelocityRand>({2, 1, c.z}, [&](VelocityRand& b) { b.speed = c.contentSpeed; });
        for (SceneObject* o : {&v.object(), &r.object()})
            o->setLocalRotation(quatFromEuler({0, c.yaw, 0}));
        frames(1);
        EXPECT_LT(glm::length(v.object().position() - c.expected), 1e-4f) << c.z << " " << c.yaw;
        EXPECT_EQ(v.object().position(), r.object().position()) << c.z << " " << c.yaw;
        EXPECT_EQ(v.speed, -5);
        v.object().destroy();
        r.object().destroy();
    }
    EXPECT_TRUE(rnd->draws.empty());
}

// The patrol's distance and speed are drawn before the first tick, replacing content's; each
// turn-around is a frame without movement. With an offset beyond the drawn distance it starts
// past the far end and heads back first.
TEST_F(MovingObstaclesTest, LookAtHorizontalPatrolsWithAStillFrameAtEachEnd) {
    struct Case {
        float offset;
        bool horizontal;
        std::vector<float> along;  // the coordinate along the axis after each frame
    };
    const Case cases[] = {
        {0, true, {1, 2, 3, 4, 5, 6, 6, 5, 4, 3, 2, 1, 0, 0, 1}},
        {3, false, {4, 5, 6, 6, 5}},
        {7, true, {7, 6, 5}},
    };
    setFrameTime(0.2);  // one unit a frame at the drawn speed of 5
    for (const Case& c : cases) {
        rnd->draws.clear();
        rnd->push(6);  // distance
        rnd->push(5);  // speed
        LookAtHorizontal& l = place<LookAtHorizontal>({0, 1, 0}, [&](LookAtHorizontal& b) {
            b.distance = 100;
            b.speed = 1;
            b.offset = c.offset;
            b.horizontal = c.horizontal;
        });
        const Vec3 axis = c.horizontal ? kRight : kForward;
        EXPECT_EQ(l.startPos, Vec3(0, 1, 0));
        EXPECT_NEAR(glm::dot(l.object().position(), axis), c.offset, 1e-6f);
        for (size_t f = 0; f < c.along.size(); ++f) {
            frames(1);
            EXPECT_NEAR(glm::dot(l.object().position(), axis), c.along[f], 1e-4f)
                << c.offset << " frame " << f;
        }
        EXPECT_EQ(l.distance, 6);
        EXPECT_EQ(l.speed, 5);
        EXPECT_EQ(drawBounds(), (std::vector<std::tuple<std::string, float, float>>{
                                    {"real", 5, 10}, {"real", 2, 5}}));
        l.object().destroy();
    }
}

TEST_F(MovingObstaclesTest, LookAtObjectFacesItsTarget) {
    SceneObject& aim = scene->create("Aim");
    aim.setLocalPosition({4, 3, -2});
    LookAtObject& l =
        place<LookAtObject>({1, 0, 5}, [&](LookAtObject& b) { b.target = aim.ref(); });
    frames(1);
    EXPECT_GT(glm::dot(l.object().forward(), glm::normalize(Vec3(3, 3, -7))), 0.9999f);
    aim.setLocalPosition({1, 0, 9});
    frames(1);
    EXPECT_GT(glm::dot(l.object().forward(), kForward), 0.9999f);
}

// 50 physics ticks a second: 250 degrees a second about x, or 50 about y, here with two physics
// ticks in each frame.
TEST_F(MovingObstaclesTest, Rotate360TurnsPerPhysicsTick) {
    setFrameTime(0.04);
    for (bool up : {true, false}) {
        Rotate360& r = place<Rotate360>({0, 0, 0}, [&](Rotate360& b) { b.RotateUp = up; });
        frames(1);  // physics ticks begin once the first frame tick has been reached
        const Quat before = r.object().rotation();
        frames(25);
        const Quat expected =
            before * (up ? quatFromEuler({250, 0, 0}) : quatFromEuler({0, 50, 0}));
        EXPECT_LT(degreesBetween(r.object().rotation(), expected), 0.1f) << up;
        r.object().destroy();
    }
}

TEST_F(MovingObstaclesTest, RotateRamdomDrawsTwicePerTickAndAlwaysTipsByFive) {
    RotateRamdom& r = place<RotateRamdom>({0, 0, 0});
    rnd->push(3);
    rnd->push(4);  // asked for a value from -5 to -5: it is -5
    frames(1);
    EXPECT_EQ(drawBounds(), (std::vector<std::tuple<std::string, float, float>>{{"real", -5, 5},
                                                                                {"real", -5, -5}}));
    EXPECT_EQ(rnd->draws[1].value, -5);
    const Quat expected = quatFromEuler({0, 3, 0}) * quatFromEuler({-5, 0, 0});
    EXPECT_LT(degreesBetween(r.object().rotation(), expected), 0.01f);
    frames(1);
    EXPECT_EQ(rnd->draws.size(), 4u);
}

class ShakeTest : public HazardFixture {
protected:
    SceneObject* holder = nullptr;
    Shake& shaker(float duration) {
        holder = &scene->create("Holder");
        holder->setLocalPosition({10, 0, 10});
        SceneObject& o = scene->create("Shaky", holder);
        o.setLocalPosition({1, 2, 3});
        Shake& s = o.add<Shake>();
        s.duration = duration;
        s.curve = ResponseCurve::linear(0, 0, 1, 1);
        scene->start(o);
        frames(1);  // its first tick takes the resting place
        return s;
    }
    int sphereDraws() const {
        int n = 0;
        for (const RandomDraw& d : rnd->draws) n += d.kind == "sphere";
        return n;
    }
};

TEST_F(ShakeTest, NoDurationRestoresAtOnceWithoutJitter) {
    for (float duration : {0.0f, -1.0f}) {
        Shake& s = shaker(duration);
        s.object().setLocalPosition({5, 5, 5});
        s.start = true;
        rnd->pushPoint({1, 0, 0});
        frames(1);
        EXPECT_EQ(s.object().localPosition(), Vec3(1, 2, 3)) << duration;
        EXPECT_FALSE(s.start);
        EXPECT_EQ(sphereDraws(), 0);
        rnd->points.clear();
    }
}

// One jitter a frame, scaled by the curve at the time gone by (here past 1 in the last frame,
// where the curve holds its end); then back to rest. A second start mid-shake runs beside it.
TEST_F(ShakeTest, OneJitterAFrameThenRestAndASecondStartRunsBeside) {
    Shake& s = shaker(0.25f);
    EXPECT_EQ(s.startPosition, Vec3(1, 2, 3));
    s.start = true;
    const float strengths[] = {0.4f, 0.8f, 1.0f};
    for (float k : strengths) {
        rnd->pushPoint({0, 1, 0});
        frames(1);
        EXPECT_LT(glm::length(s.object().localPosition() - Vec3(1, 2 + k, 3)), 1e-4f) << k;
    }
    EXPECT_EQ(sphereDraws(), 3);
    frames(1);
    EXPECT_EQ(s.object().localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(sphereDraws(), 3);

    rnd->draws.clear();
    s.start = true;
    frames(1);
    s.start = true;
    frames(1);
    EXPECT_EQ(sphereDraws(), 3);  // one, then two side by side
    frames(3);
    EXPECT_EQ(s.object().localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(scene->routines().running(), 0u);
}

TEST_F(ShakeTest, TheRunnerCrossingATriggerStartsTheShake) {
    Shake& s = shaker(1);
    SceneObject& wire = scene->create("Wire");
    Collider& mine = wire.add<Collider>();
    mine.isTrigger = true;
    ShakeTrigger& t = wire.add<ShakeTrigger>();
    t.target = s.object().ref();
    scene->start(wire);
    Collider& runner = player->add<Collider>();
    SceneObject& other = scene->create("Other");
    Collider& stranger = other.add<Collider>();
    t.triggerEntered(stranger);
    EXPECT_FALSE(s.start);
    t.triggerEntered(runner);
    EXPECT_TRUE(s.start);
}

TEST_F(MovingObstaclesTest, EveryMemberIsReachableByName) {
    for (const char* name :
         {"Velocity", "VelocityRand", "LookAtHorizontal", "LookAtObject", "Rotate360",
          "RotateRamdom", "Shake", "MoveFoward", "ObstacleVelocity", "CameraScript", "LoadNewScene",
          "ShootAtPlayer", "PlayerMissile", "ShakeTrigger"})
        EXPECT_NE(BehaviourRegistry::global().find(name), nullptr) << name;
    const BehaviourType* lah = BehaviourRegistry::global().find("LookAtHorizontal");
    std::vector<std::string> names;
    for (const FieldDecl& f : lah->fields) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"target", "distance", "horizontal", "speed",
                                               "offset", "isForward", "startPos", "IsBoss"}));
    EXPECT_NE(BehaviourRegistry::global().find("ObstacleVelocity")->field("ObjectsVelo"), nullptr);
}

}  // namespace
}  // namespace vr::testing
