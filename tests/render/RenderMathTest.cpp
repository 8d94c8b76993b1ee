// The renderer's CPU side: camera conventions, culling, screen-space placement, text layout,
// trail ageing and particle spawning.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/render/CameraView.h"
#include "platform/render/EffectBuffer.h"
#include "platform/render/Effects.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/OverlayPass.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/ui/ScreenLayout.h"

namespace vr {
namespace {

struct CameraFixture : ::testing::Test {
    Runtime rt;
    Scene& scene = rt.replaceScene(rt.makeScene("t"));
    SceneObject& cam = scene.create("camera");
    Camera& camera = cam.add<Camera>();
    CameraView view() const { return CameraView(cam, camera, 16.0f / 9.0f); }
};

TEST_F(CameraFixture, ProjectsRightUpAndForwardTheWayTheScreenShowsThem) {
    const CameraView v = view();
    EXPECT_GT(v.project({1, 0, 5}).x, 0);
    EXPECT_GT(v.project({0, 1, 5}).y, 0);
    EXPECT_NEAR(v.project({0, 0, 5}).x, 0, 1e-6f);
    // Nearer points have smaller depth values.
    EXPECT_LT(v.project({0, 0, 2}).z, v.project({0, 0, 20}).z);
    // A camera turned about y by 90 degrees looks along +x.
    cam.setLocalRotation(quatFromEuler({0, 90, 0}));
    EXPECT_NEAR(view().project({10, 0, 0}).x, 0, 1e-5f);
    EXPECT_GT(view().project({10, 0, -1}).x, 0);
}

TEST_F(CameraFixture, AScaledRollDrawsTheBankOnlyPartlyAndKeepsTheAim) {
    // Banked by 30 degrees and pitched down a little: a point straight above the aim leans off
    // the centre line by the roll drawn.
    cam.setLocalRotation(quatFromEuler({10, 0, 30}));
    const Vec3 above = cam.position() + cam.forward() * 10.0f + Vec3(0, 2, 0);
    auto lean = [&](float rollScale) {
        const CameraView v(cam, camera, 1.0f, rollScale);
        EXPECT_NEAR(v.project(cam.position() + cam.forward() * 10.0f).x, 0, 1e-5f);
        return v.project(above).x;
    };
    EXPECT_NEAR(lean(0), 0, 1e-5f);
    EXPECT_GT(std::abs(lean(0.25f)), 0.05f * std::abs(lean(1)));
    EXPECT_LT(std::abs(lean(0.25f)), 0.5f * std::abs(lean(1)));
}

TEST_F(CameraFixture, CullsOnlySpheresWhollyOutsideTheFrustum) {
    struct Case {
        Vec3 center;
        float radius;
        bool visible;
    };
    const Case cases[] = {
        {{0, 0, 10}, 1, true},   {{0, 0, -10}, 1, false}, {{0, 0, -1}, 1.5f, true},
        {{40, 0, 10}, 1, false}, {{40, 0, 10}, 40, true}, {{0, 0, 2000}, 1, false},
        {{0, 30, 10}, 1, false},
    };
    const CameraView v = view();
    for (const Case& c : cases)
        EXPECT_EQ(v.sphereVisible(c.center, c.radius), c.visible)
            << c.center.x << ", " << c.center.y << ", " << c.center.z << " r " << c.radius;
}

TEST_F(CameraFixture, CullingFollowsTheBend) {
    // 70 units above the view at 100 is out of sight, but a bend of 0.007 * 100^2 brings it down.
    const CameraView v = view();
    EXPECT_FALSE(v.sphereVisible({0, 70, 100}, 1));
    EXPECT_TRUE(v.sphereVisible({0, 70, 100}, 1, {0, 0.007f}));
    EXPECT_NEAR(v.bend({0, 70, 100}, {0, 0.007f}).y, 0, 1e-4f);
    EXPECT_NEAR(v.bend({0, 0, 100}, {0.001f, 0}).x, -10, 1e-4f);
}

TEST_F(CameraFixture, ParticlesFadeOutBeforeTheyFillThePicture) {
    // Landscape: the 60-degree field of view spans the height, so at depth d the picture's
    // half height is d * tan(30 degrees).
    const CameraView v = view();
    const float halfHeight = 10 * std::tan(glm::radians(30.0f));
    Particles puffs;
    puffs.startColor = puffs.endColor = {1, 1, 1, 0.8f};
    puffs.startSize = puffs.endSize = 2 * halfHeight;  // fills the picture's height at depth 10
    const struct {
        float depth;
        float alpha;  // of its vertices, or -1 when it is left out
    } cases[] = {
        {200, 0.8f},        // small and far: untouched
        {10 / 0.3f, 0.4f},  // covering 30 % of the half height: half way through the fade
        {10 / 0.45f, -1},   // past the end of the fade
        {10, -1},           // fills the picture
        {-1, -1},           // behind the eye
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        puffs.live = {{Vec3(0, 0, c.depth), Vec3(0), 0.5f, 1.0f}};
        EffectBuffer buffer;
        buffer.addParticles(puffs, v);
        if (c.alpha < 0) {
            EXPECT_TRUE(buffer.data().empty());
            continue;
        }
        ASSERT_EQ(buffer.data().size(), 6u);
        for (const EffectVertex& e : buffer.data()) EXPECT_NEAR(e.color.w, c.alpha, 1e-3f);
    }
    // A portrait picture's field of view spans its width, so a puff fills it across the width
    // first, as soon as it fills a landscape one across the height.
    const CameraView portrait(cam, camera, 9.0f / 16.0f);
    EXPECT_FLOAT_EQ(EffectBuffer::nearFade(halfHeight * 0.3f, 10, portrait),
                    EffectBuffer::nearFade(halfHeight * 0.3f, 10, v));
}

TEST(FindMainCamera, PrefersTheActiveTaggedCamera) {
    Runtime rt;
    Scene& s = rt.replaceScene(rt.makeScene("t"));
    EXPECT_EQ(findMainCamera(s), nullptr);
    SceneObject& other = s.create("other");
    other.add<Camera>();
    EXPECT_EQ(findMainCamera(s), &other);
    SceneObject& main = s.create("main");
    main.add<Camera>();
    main.setTag("MainCamera");
    EXPECT_EQ(findMainCamera(s), &main);
    main.setActive(false);
    EXPECT_EQ(findMainCamera(s), &other);
}

TEST(FrameLoop, KeepsTheAspectOfEnabledCamerasToTheScreen) {
    Runtime rt;
    Scene& s = rt.replaceScene(rt.makeScene("t"));
    SceneObject& o = s.create("camera");
    Camera& cam = o.add<Camera>();
    s.start(o);
    rt.screen().width = 800;
    rt.screen().height = 600;
    rt.step(0.1);
    EXPECT_FLOAT_EQ(cam.aspect, 800.0f / 600.0f);
    // A camera that is off is left as it was, and takes the shape when it comes back.
    o.setActive(false);
    rt.screen().width = 1080;
    rt.screen().height = 1920;
    rt.step(0.1);
    EXPECT_FLOAT_EQ(cam.aspect, 800.0f / 600.0f);
    o.setActive(true);
    EXPECT_FLOAT_EQ(cam.aspect, 1080.0f / 1920.0f);
}

TEST(PlaceOnScreen, AnchorsAtEdgesAndScalesOffsetsFromTheReferenceHeight) {
    struct Case {
        Vec2 anchor, offset;
        Vec2 expectedMin;
    };
    // Twice the 540-row reference: 100 x 50 reference pixels show as 200 x 100.
    const Vec2 screen(1920, 1080), size(200, 100);
    const Case cases[] = {
        {{0, 0}, {10, 10}, {20, 20}},
        {{1, 0}, {-10, 10}, {1920 - 20 - 200, 20}},
        {{0.5f, 0.5f}, {0, 0}, {860, 490}},
        {{0.5f, 1}, {0, -5}, {860, 1080 - 10 - 100}},
    };
    for (const Case& c : cases) {
        const ScreenRect r = placeOnScreen({c.anchor, c.offset}, size / 2.0f, screen);
        EXPECT_EQ(r.min, c.expectedMin) << c.anchor.x << ", " << c.anchor.y;
        EXPECT_EQ(r.size, size);
    }
}

TEST(PlaceOnScreen, ScalesWithTheShorterSideSoAnUprightScreenKeepsTheSideways) {
    struct Case {
        Vec2 screen;
        float scale;
    };
    const Case cases[] = {{{960, 540}, 1},
                          {{540, 960}, 1},
                          {{1920, 1080}, 2},
                          {{1080, 1920}, 2},
                          {{800, 800}, 800 / 540.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y);
        EXPECT_FLOAT_EQ(screenScale(c.screen), c.scale);
        // Top right, 10 reference pixels in from both edges.
        const ScreenRect r = placeOnScreen({{1, 0}, {-10, 10}}, {100, 40}, c.screen);
        EXPECT_FLOAT_EQ(r.min.x, c.screen.x - 110 * c.scale);
        EXPECT_FLOAT_EQ(r.min.y, 10 * c.scale);
        EXPECT_FLOAT_EQ(r.size.y, 40 * c.scale);
    }
}

TEST(FontAtlas, LaysOutLinesAndScalesWithSize) {
    std::string error;
    auto font = FontAtlas::load(FontAtlas::kDefaultFont, 64, error);
    if (!font) GTEST_SKIP() << error;
    const Vec2 one = font->measure("LEVEL: 3", 20);
    const Vec2 two = font->measure("LEVEL: 3\nSpain : 4/30", 20);
    EXPECT_GT(one.x, 40);
    EXPECT_NEAR(two.y, 2 * one.y, 1e-3f);
    EXPECT_GT(two.x, one.x);
    EXPECT_NEAR(font->measure("LEVEL: 3", 40).x, 2 * one.x, 1e-3f);
    // Letters outside ASCII have glyphs of their own, not the replacement box.
    std::vector<FontAtlas::GlyphQuad> quads;
    font->layout("\xC3\xA9", 20, {0, 0}, &quads);  // é
    std::vector<FontAtlas::GlyphQuad> box;
    font->layout("\xEF\xBF\xBD", 20, {0, 0}, &box);
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_NE(quads[0].uvMin, box[0].uvMin);
}

TEST(DecodeUtf8, ReadsMultiByteCharactersAndReplacesBrokenOnes) {
    EXPECT_EQ(decodeUtf8("a\xC3\xA9\xE2\x82\xAC"), (std::vector<uint32_t>{'a', 0xE9, 0x20AC}));
    EXPECT_EQ(decodeUtf8("\xC3"), (std::vector<uint32_t>{0xFFFD}));
    EXPECT_EQ(decodeUtf8("\xC3x"), (std::vector<uint32_t>{0xFFFD, 'x'}));
}

TEST(UpdateTrail, KeepsPointsForTheTrailTimeAndNoneTwiceForOneTime) {
    Trail t;
    t.time = 0.5f;
    for (int i = 0; i <= 10; ++i) updateTrail(t, {float(i), 0, 0}, 0.1f * float(i));
    ASSERT_EQ(t.points.size(), 6u);  // times 0.5 .. 1.0
    EXPECT_FLOAT_EQ(t.points.front().position.x, 5);
    // A paused clock moves the newest point instead of adding one.
    updateTrail(t, {20, 0, 0}, 1.0f);
    EXPECT_EQ(t.points.size(), 6u);
    EXPECT_FLOAT_EQ(t.points.back().position.x, 20);
}

TEST(StepParticles, BurstsOnceEmitsAtItsRateAndAgesOut) {
    Particles p;
    p.burst = 5;
    p.rate = 10;
    p.lifetime = 1;
    p.spread = 0;
    p.speed = 2;
    EffectRandom random;
    stepParticles(p, {0, 0, 0}, 0.5f, random);
    EXPECT_EQ(p.live.size(), 10u);  // the burst and half a second at 10 a second
    for (const auto& q : p.live) EXPECT_NEAR(glm::dot(glm::normalize(q.velocity), kUp), 1, 1e-5f);
    p.emitting = false;
    stepParticles(p, {0, 0, 0}, 0.6f, random);
    EXPECT_LT(p.live.size(), 10u);
    stepParticles(p, {0, 0, 0}, 1.0f, random);
    EXPECT_TRUE(p.live.empty());
}

TEST(StepParticles, AnEmitterEnabledAgainBurstsAgainAndItsTrailRestarts) {
    Runtime rt;
    Scene& s = rt.replaceScene(rt.makeScene("t"));
    SceneObject& o = s.create("puff");
    auto& p = o.add<Particles>();
    p.burst = 3;
    p.emitting = false;
    auto& trail = o.add<Trail>();
    s.start(o);
    EffectRandom random;
    stepParticles(p, {0, 0, 0}, 0.1f, random);
    stepParticles(p, {0, 0, 0}, 0.1f, random);
    EXPECT_EQ(p.live.size(), 3u);
    updateTrail(trail, {0, 0, 0}, 0.1f);
    o.setActive(false);
    o.setActive(true);
    EXPECT_TRUE(p.live.empty());
    EXPECT_TRUE(trail.points.empty());
    stepParticles(p, {0, 0, 0}, 0.1f, random);
    EXPECT_EQ(p.live.size(), 3u);
}

TEST(AdvanceEffects, EmittersSpawnWhereTheirObjectIsThatFrame) {
    Runtime rt;
    Scene& s = rt.replaceScene(rt.makeScene("t"));
    SceneObject& base = s.create("cart");
    SceneObject& puff = s.create("puff", &base);
    puff.setLocalPosition({0, 1, 0});
    auto& p = puff.add<Particles>();
    p.burst = 1;
    p.rate = 10;
    p.speed = 0;  // still particles stay where they were spawned
    p.lifetime = 100;
    s.start(base);
    EffectRandom random;
    struct Frame {
        Vec3 cartAt;
        float dt;
        size_t spawned;
    };
    const Frame frames[] = {
        {{2, 0, 0}, 0.05f, 1},   // the burst; half a particle owed
        {{5, 0, -1}, 0.05f, 1},  // the owed half completes one
        {{7, 3, 0}, 0.0f, 0},    // nothing spawned: the others stay put
        {{-3, 0, 4}, 0.2f, 2},   // two at once
        {{-3, 0, 4}, 0.05f, 0},  // half owed again, none yet
        {{0, -2, 9}, 0.05f, 1},
    };
    std::vector<Vec3> expected;
    float now = 0;
    for (const Frame& f : frames) {
        base.setPosition(f.cartAt);
        now += f.dt;
        advanceEffects(s, now, f.dt, random);
        for (size_t i = 0; i < f.spawned; ++i) expected.push_back(f.cartAt + Vec3(0, 1, 0));
        ASSERT_EQ(p.live.size(), expected.size()) << "cart at " << f.cartAt.x;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(p.live[i].position, expected[i]) << "particle " << i;
    }
}

}  // namespace
}  // namespace vr
