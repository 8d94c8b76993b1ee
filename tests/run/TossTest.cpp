/*
 * Throws volleys with Toss and checks what they cost, how many bullets they make, and where those
 * start, how fast they leave and when they vanish. The fixture supplies the templates before the
 * scene starts. Random draws are scripted and recorded, so a trail's colour can be predicted.
 */
#include "tests/run/RunFixture.h"

namespace vr::testing {
namespace {

class TossTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        buildScene();
        plainBullet();
        run->templates.Projectiles = {makeTemplate("Special")};
        startScene();
        // Drops the draws made while the scene started, so that those counted later belong to the
        // toss alone.
        rnd->draws.clear();
        player->setLocalRotation(quatFromEuler({0, 90, 0}));  // offsets turn with the player
    }
    std::vector<SceneObject*> clonesOf(const std::string& name) {
        std::vector<SceneObject*> out;
        scene->forEachObject([&](SceneObject& o) {
            if (o.templateName() == name) out.push_back(&o);
        });
        // A fixed order by id, which the position checks rely on when they pair bullets by index.
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->id() < b->id(); });
        return out;
    }
};

TEST_F(TossTest, PowerDecidesTheVolley) {
    struct Case {
        int power, bullets, after;
    };
    // One bullet costs 10 and each further one 5 more: 210 throws two and leaves 195, while 209
    // throws one and leaves 199. Too little power does not stop a throw: 5 goes to -5.
    for (const Case& c : {Case{5, 1, -5}, Case{209, 1, 199}, Case{210, 2, 195}, Case{315, 3, 295},
                          Case{420, 4, 395}}) {
        // Removed at once, because destroyed objects otherwise wait for the end of a frame and
        // none is stepped here.
        for (SceneObject* b : clonesOf("Bullet")) scene->destroyImmediately(*b);
        run->score.Points = c.power;
        run->Toss();
        EXPECT_EQ(run->score.Points, c.after) << c.power;
        EXPECT_EQ(int(clonesOf("Bullet").size()), c.bullets) << c.power;
    }
    EXPECT_TRUE(run->anim->flag("ATTACK"));
    EXPECT_TRUE(clonesOf("Special").empty());  // life 100
}

TEST_F(TossTest, BulletsStartAroundThePlayerAndGoWithinFiveSeconds) {
    player->setLocalPosition({0, 1000, 0});  // no ground: high enough never to fall out of the run
    // Enough power for all four bullets; life 151 adds the special projectile, which life 100 does
    // not.
    run->score.Points = 500;
    run->score.PlayerLife = 151;
    rnd->push(0.25f);  // hue of the first trail
    rnd->push(0.5f);   // its value
    run->Toss();
    const Vec3 p = player->position();
    const Vec3 fwd = player->forward(), up = player->up(), right = player->right();
    const std::vector<Vec3> expected = {p + fwd * 2.0f + up, p + fwd * 2.0f + up - right * 1.75f,
                                        p + fwd * 2.0f + up + right * 1.75f,
                                        p + fwd * 2.0f + up * 4.0f};
    auto bullets = clonesOf("Bullet");
    ASSERT_EQ(bullets.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(glm::length(bullets[i]->position() - expected[i]), 0, 1e-4) << i;
    ASSERT_EQ(clonesOf("Special").size(), 1u);
    EXPECT_NEAR(glm::length(clonesOf("Special")[0]->position() - (p + fwd * 4.0f + up * 2.0f)), 0,
                1e-4);
    EXPECT_EQ(bullets[0]->child(1).get<Trail>().startColor, colorFromHsv(0.25f, 1, 0.5f));
    std::vector<std::pair<float, float>> bounds;
    for (auto& d : rnd->draws) bounds.push_back({d.lo, d.hi});
    // Two draws, hue and value, for each of the four bullets.
    EXPECT_EQ(bounds.size(), 8u);
    EXPECT_EQ(bounds[0], std::make_pair(0.0f, 1.0f));
    EXPECT_EQ(bounds[1], std::make_pair(0.5f, 1.0f));
    // A force for one physics step: the body's speed comes from force x step / mass.
    rt.clock().setFixedFrameTime(0.02);
    rt.step(0);
    const float mass = bullets[0]->get<PhysicsBody>().mass;
    const Vec3 v = bullets[0]->get<PhysicsBody>().velocity();
    // With a 0.02 s step the force gives (10 forward + 2 up) / mass.
    EXPECT_NEAR(glm::length(v - (fwd * 500.0f + up * 100.0f) * 0.02f / mass), 0, 1e-3);
    const ObjectRef first = bullets[0]->ref();
    rt.clock().setFixedFrameTime(0.25);
    // The bullet is 0.02 + 19 x 0.25 = 4.77 s old after these frames and 5.27 s after two more,
    // either side of its five seconds.
    frames(19);
    EXPECT_TRUE(first.isValid());
    frames(2);
    EXPECT_FALSE(first.isValid());
}

}  // namespace
}  // namespace vr::testing
