// Calm flashes: a light flashing ten times a second is shown changing at most three times a
// second, toned down, and dark at once when it goes out.
#include "platform/render/FlashCalmer.h"

#include <gtest/gtest.h>

#include "platform/render/Renderer.h"
#include "platform/render/SceneComponents.h"

namespace vr {
namespace {

TEST(FlashCalmer, AStrobeIsShownAtMostThreeTimesASecond) {
    FlashCalmer calm;
    Light light;
    const Vec3 colors[] = {{1.1f, 0, 0}, {0, 1.1f, 0}, {0, 0, 1.1f}, {1, 1, 0}};
    // Ten flashes a second at 60 frames a second for 3 seconds: each flash a new colour, lit for
    // two frames of every six.
    int changes = 0;
    Vec3 last{0};
    for (int frame = 0; frame < 180; ++frame) {
        calm.begin(frame / 60.0);
        Vec3 shown{0};
        if (frame % 6 < 2) shown = calm.present(light, colors[(frame / 6) % 4]);
        calm.end();
        if (shown != last && shown != Vec3(0)) ++changes;
        last = shown;
    }
    EXPECT_LE(changes, 3 * 3 + 1);
    EXPECT_GE(changes, 3 * 3 - 1);  // it still flashes, only slower
}

TEST(FlashCalmer, TonedDownAndDarkAtOnce) {
    FlashCalmer calm;
    Light light;
    const Vec3 bright{1.1f, 0.1f, 0.1f};
    calm.begin(0);
    const Vec3 shown = calm.present(light, bright);
    calm.end();
    EXPECT_LT(glm::length(shown), 0.5f * glm::length(bright));
    EXPECT_LT(shown.x - shown.y, bright.x - bright.y);  // less saturated
    EXPECT_EQ(shown, FlashCalmer::toneDown(bright));
    // Not presented next frame: dark; a flash coming back too soon stays dark.
    calm.begin(0.05);
    calm.end();
    calm.begin(0.1);
    EXPECT_EQ(calm.present(light, bright), Vec3(0));
    calm.end();
    calm.begin(0.34);
    EXPECT_EQ(calm.present(light, bright), FlashCalmer::toneDown(bright));
    calm.end();
}

}  // namespace
}  // namespace vr
