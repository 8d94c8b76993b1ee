// Calm flashes: a light flashing ten times a second is shown changing at most three times a
// second, toned down, and dark at once when it goes out; the frame loop works it out with the
// effects, and a light of a replaced scene is never taken for a new one.
#include "platform/render/FlashCalmer.h"

#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/store/OptionsFile.h"

namespace vr {
namespace {

// A runtime whose scene holds one flashing light.
struct LampScene {
    Runtime rt;
    Scene* scene = &rt.replaceScene(rt.makeScene("t"));
    Light* light = &lamp(*scene);

    static Light& lamp(Scene& scene) {
        SceneObject& o = scene.create("lamp");
        Light& l = o.add<Light>();
        l.flashes = true;
        scene.start(o);
        return l;
    }
};

TEST(FlashCalmer, AStrobeIsShownAtMostThreeTimesASecond) {
    LampScene s;
    FlashCalmer calm;
    const Vec3 colors[] = {{1.1f, 0, 0}, {0, 1.1f, 0}, {0, 0, 1.1f}, {1, 1, 0}};
    // Ten flashes a second at 60 frames a second for 3 seconds: each flash a new colour, lit for
    // two frames of every six.
    int changes = 0;
    Vec3 last{0};
    for (int frame = 0; frame < 180; ++frame) {
        calm.begin(frame / 60.0);
        Vec3 shown{0};
        if (frame % 6 < 2) shown = calm.present(*s.light, colors[(frame / 6) % 4]);
        calm.end();
        if (shown != last && shown != Vec3(0)) ++changes;
        last = shown;
    }
    EXPECT_LE(changes, 3 * 3 + 1);
    EXPECT_GE(changes, 3 * 3 - 1);  // it still flashes, only slower
}

TEST(FlashCalmer, TonedDownAndDarkAtOnce) {
    LampScene s;
    FlashCalmer calm;
    const Vec3 bright{1.1f, 0.1f, 0.1f};
    calm.begin(0);
    const Vec3 shown = calm.present(*s.light, bright);
    calm.end();
    EXPECT_LT(glm::length(shown), 0.5f * glm::length(bright));
    EXPECT_LT(shown.x - shown.y, bright.x - bright.y);  // less saturated
    EXPECT_EQ(shown, FlashCalmer::toneDown(bright));
    // Not presented next frame: dark; a flash coming back too soon stays dark.
    calm.begin(0.05);
    calm.end();
    calm.begin(0.1);
    EXPECT_EQ(calm.present(*s.light, bright), Vec3(0));
    calm.end();
    calm.begin(0.34);
    EXPECT_EQ(calm.present(*s.light, bright), FlashCalmer::toneDown(bright));
    calm.end();
}

// A new scene's light is shown at once, though the old scene's light changed only just before
// (and a new light often lives where the old one did).
TEST(FlashCalmer, ALightOfAReplacedSceneIsNotTheNewOne) {
    LampScene s;
    FlashCalmer calm;
    calm.begin(0);
    calm.present(*s.light, {1, 0, 0});
    calm.end();
    Scene& next = s.rt.replaceScene(s.rt.makeScene("u"));
    Light& fresh = LampScene::lamp(next);
    calm.begin(0.1);
    EXPECT_EQ(calm.present(fresh, {0, 1, 0}), FlashCalmer::toneDown({0, 1, 0}));
    calm.end();
}

// The frame loop's step: with calming on, a lit flashing light takes its calm colour, held back
// like any; with it off, none is presented, so turning it on later starts afresh.
TEST(FlashCalmer, TheFrameLoopLeavesTheCalmColourOnTheLight) {
    LampScene s;
    Light& l = *s.light;
    l.color = {1, 0.2f, 0.2f, 1};
    l.intensity = 2;
    const Vec3 red = Vec3(l.color) * l.intensity;
    FlashCalmer calm;
    calm.step(*s.scene, 0, true);
    EXPECT_EQ(l.calmColor, FlashCalmer::toneDown(red));
    l.color = {0.2f, 1, 0.2f, 1};
    calm.step(*s.scene, 0.1, true);
    EXPECT_EQ(l.calmColor, FlashCalmer::toneDown(red));  // too soon to change
    calm.step(*s.scene, 0.2, false);
    calm.step(*s.scene, 0.4, true);
    EXPECT_EQ(l.calmColor, FlashCalmer::toneDown(Vec3(l.color) * l.intensity));
}

// Each frame of the runtime steps the calmer, pauses included, with the player's choice.
TEST(FlashCalmer, TheRuntimeCalmsWithThePlayersChoice) {
    LampScene s;
    s.rt.options().values.reducedFlashing = true;
    s.rt.applyPlayerOptions();
    s.light->color = {0, 0, 1, 1};
    s.rt.step(1.0 / 60);
    EXPECT_EQ(s.light->calmColor, FlashCalmer::toneDown({0, 0, 1}));
}

}  // namespace
}  // namespace vr
