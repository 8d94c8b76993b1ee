#include "hazards/PlayerMissile.h"
#include "hazards/ShootAtPlayer.h"

#include "tests/hazards/HazardFixture.h"

namespace vr::testing {
namespace {

class ShootAtPlayerTest : public HazardFixture {
protected:
    TemplateRef stone = nullptr;
    void SetUp() override {
        HazardFixture::SetUp();
        stone = rock("Stone");
    }
    ShootAtPlayer& enemy(Vec3 at, bool fly = false) {
        return place<ShootAtPlayer>(at, [&](ShootAtPlayer& s) {
            s.Rocks = {stone};
            s.CanFly = fly;
        });
    }
};

TEST_F(ShootAtPlayerTest, FieldsInDeclaredOrderWithTheirDefaults) {
    const BehaviourType* type = BehaviourRegistry::global().find("ShootAtPlayer");
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    for (const FieldDecl& f : type->fields) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Rocks", "TheDummyObject", "target", "MyLeft",
                                               "CanFly", "ShootingRate", "IsKid", "flyingDistance",
                                               "flyingHeight"}));
    const ShootAtPlayer s;
    EXPECT_FALSE(s.CanFly);
    EXPECT_EQ(s.ShootingRate, 2);
    EXPECT_TRUE(s.IsKid);
    EXPECT_EQ(s.flyingDistance, 25);
    EXPECT_EQ(s.flyingHeight, 4);
    EXPECT_NE(type->operation("ShootNow"), nullptr);
}

// The first "ShootNow" comes in the enemy's first frame: at 50 ahead it throws, farther it does
// not; level with the runner it neither throws nor goes; once passed it goes without a throw.
TEST_F(ShootAtPlayerTest, ThrowsWithinFiftyAheadAndGoesOncePassed) {
    struct Case {
        float ahead;
        bool throws;
        bool destroyed;
    };
    for (const Case& c : {Case{50, true, false}, Case{50.5f, false, false}, Case{0, false, false},
                          Case{10, true, false}, Case{-0.5f, false, true}}) {
        ShootAtPlayer& s = enemy({2, 0, c.ahead});
        const ObjectRef self = s.object().ref();
        frames(1);
        EXPECT_EQ(countFrom("Stone"), c.throws ? 1 : 0) << c.ahead;
        EXPECT_EQ(self.isValid(), !c.destroyed) << c.ahead;
        if (self.isValid()) self->destroy();
        frames(6 * 10);  // the rocks are gone too
        ASSERT_EQ(countFrom("Stone"), 0);
    }
}

// MyLeft is drawn first, then each throw draws size, template and force. The rock leaves 3 ahead
// and 1.5 up along the enemy's own axes with its turn, at exactly the drawn size whatever the
// template's scale, pushed once along the enemy's forward axis, and lasts five seconds.
TEST_F(ShootAtPlayerTest, OneThrowDrawsSizeTemplateAndForceInThatOrder) {
    TemplateRef big = rock("BigStone", {0.3f, 4, 0.3f});
    for (int size : {1, 2}) {
        rnd->draws.clear();
        for (float v : {4.0f, float(size), 1.0f, 750.0f}) rnd->push(v);
        ShootAtPlayer& s = place<ShootAtPlayer>({0, 0, 20}, [&](ShootAtPlayer& e) {
            e.Rocks = {stone, big};
        });
        s.object().setLocalRotation(quatFromEuler({0, 180, 0}));
        frames(1);
        EXPECT_EQ(drawBounds(),
                  (std::vector<std::tuple<std::string, float, float>>{
                      {"int", -3, 5}, {"int", 1, 3}, {"int", 0, 2}, {"real", 500, 1000}}));
        EXPECT_EQ(s.MyLeft, 4.0f);
        ASSERT_TRUE(s.TheDummyObject.isValid());
        SceneObject& r = *s.TheDummyObject;
        const SceneObject& e = s.object();
        EXPECT_EQ(r.templateName(), "BigStone");
        EXPECT_EQ(r.localScale(), Vec3(float(size)));
        EXPECT_LT(glm::length(r.position() - (e.position() + e.forward() * 3.0f + e.up() * 1.5f)),
                  1e-4f);
        EXPECT_LT(degreesBetween(r.rotation(), e.rotation()), 0.01f);
        EXPECT_LT(glm::length(r.get<PhysicsBody>().pendingForce() - e.forward() * 750.0f), 1e-2f);
        const ObjectRef thrown = s.TheDummyObject;
        s.object().destroy();
        frames(49);
        EXPECT_TRUE(thrown.isValid()) << "outlives its enemy";
        frames(2);
        EXPECT_FALSE(thrown.isValid());
    }
}

TEST_F(ShootAtPlayerTest, ChangingTheRateAfterTheFirstTickChangesNothing) {
    ShootAtPlayer& s = enemy({0, 0, 30});
    frames(1);
    s.ShootingRate = 0.5f;
    frames(39);  // four seconds: throws at 0 and 2, the next one due at 4
    EXPECT_EQ(countFrom("Stone"), 2);
    frames(1);
    EXPECT_EQ(countFrom("Stone"), 3);
}

// A flying enemy glides toward the point beside, above and ahead of the runner at the rate of
// the frame time from 40 ahead; from 41 it stays, but still turns to the runner.
TEST_F(ShootAtPlayerTest, AFlyingEnemyGlidesFromFortyAheadAndAlwaysFacesTheRunner) {
    player->setLocalPosition({1, 0, 1});
    for (float ahead : {40.0f, 41.0f}) {
        rnd->push(-2);  // MyLeft
        ShootAtPlayer& s = enemy({-5, 2, 1 + ahead}, true);
        const Vec3 e0 = s.object().position();
        frames(1);
        const Vec3 goal{1 - 2, 4, 1 + 25};
        const Vec3 expected = ahead <= 40 ? e0 + (goal - e0) * 0.1f : e0;
        EXPECT_LT(glm::length(s.object().position() - expected), 1e-4f) << ahead;
        const Vec3 toRunner = glm::normalize(player->position() - s.object().position());
        EXPECT_GT(glm::dot(s.object().forward(), toRunner), 0.9999f) << ahead;
        s.object().destroy();
        frames(1);
    }
}

TEST_F(ShootAtPlayerTest, AStandingEnemyTurnsAboutTheVerticalOnly) {
    player->setLocalPosition({6, 0, 0});
    ShootAtPlayer& s = enemy({0, 3, 8});
    frames(1);
    const Vec3 f = s.object().forward();
    EXPECT_NEAR(f.y, 0, 1e-5f);
    EXPECT_GT(glm::dot(f, glm::normalize(Vec3(6, 0, -8))), 0.9999f);
    EXPECT_NEAR(s.object().position().y, 3, 1e-6f);  // standing enemies never glide
}

TEST_F(ShootAtPlayerTest, NoRocksIsReportedAndThrowsNothing) {
    place<ShootAtPlayer>({0, 0, 10}, [](ShootAtPlayer&) {});
    frames(1);
    EXPECT_EQ(rt.reports().contentFailureCount(), 1);
}

// The missile covers the same ground per second at any frame rate; its two 5-degree turns are
// per frame, so it spins four times as far at 120 frames a second as at 30.
TEST_F(ShootAtPlayerTest, AMissileKeepsItsPaceAtAnyFrameRateButNotItsSpin) {
    for (int fps : {30, 120}) {
        setFrameTime(1.0 / fps);
        rnd->draws.clear();
        for (int i = 0; i < fps; ++i) rnd->push(12);
        PlayerMissile& m = place<PlayerMissile>({3, 1, 5});
        m.object().setLocalRotation(quatFromEuler({0, 90, 0}));  // flies along z whatever its turn
        Quat expected = m.object().rotation();
        frames(fps);
        for (int i = 0; i < fps; ++i)
            expected = expected * quatFromEuler({0, 5, 0}) * quatFromEuler({5, 0, 0});
        EXPECT_NEAR(m.object().position().z, 5 + 12, 1e-3f) << fps;
        EXPECT_NEAR(m.object().position().x, 3, 1e-6f) << fps;
        EXPECT_LT(degreesBetween(m.object().rotation(), expected), 0.05f) << fps;
        EXPECT_EQ(rnd->draws.size(), size_t(fps));
        for (const RandomDraw& d : rnd->draws)
            EXPECT_EQ(std::make_pair(d.lo, d.hi), std::make_pair(10.0f, 15.0f));
        m.object().destroy();
        frames(1);
    }
}

}  // namespace
}  // namespace vr::testing
