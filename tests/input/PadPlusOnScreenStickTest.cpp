// The pad's stick or the keys and the on-screen joystick add up in the run: a touch on the
// joystick counts while the pad or the keys are in use, even when they report in the same frame
// as the touch (a held stick's small wobbles keep reporting it).
#include <gtest/gtest.h>

#include <string>

#include "platform/app/Runtime.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/OnScreenControls.h"
#include "run/PlayerScriptPlatformer.h"
#include "tests/support/Headless.h"

namespace vr {
namespace {

TEST(PadPlusOnScreenStick, TheOtherDeviceFullRightAndTheStickHalfRightReadOneAndAHalf) {
    struct Case {
        const char* name;
        const char* held;  // what holds right from frame 1, and reports again with the touch
    };
    const Case cases[] = {
        {"pad", "axis 0 1.0"},
        {"keys", "key down right"},
    };
    for (const Case& c : cases) {
        Runtime rt;
        ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                        .project = true,
                                                        .input = true,
                                                        .seed = 3,
                                                        .scene = "SampleScene"}));
        // The runner is chosen and made in the scene's first frames.
        testing_support::stepFrames(rt, 5);
        SceneObject* player = rt.scene().findWithTag("Player").get();
        ASSERT_NE(player, nullptr);
        PlayerScriptPlatformer* run = player->find<PlayerScriptPlatformer>();
        ASSERT_NE(run, nullptr);
        const OnScreenJoystick& stick = run->motion.onScreenStick.get();
        const Vec2 centre = stick.pixelRect(rt.screen()).center();
        const float half = stick.pixelRadius(rt.screen()) * stick.handleRange * 0.5f;
        const auto at = [](Vec2 p) {
            return std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
        };
        const std::string held = c.held;
        ScriptedInput script =
            ScriptedInput::fromText("1 " + held + "\n" +                                      //
                                    "10 pointer down " + at(centre) + "\n" +                  //
                                    "10 " + held + "\n" +                                     //
                                    "11 pointer move " + at(centre + Vec2(half, 0)) + "\n" +  //
                                    "12 " + held + "\n");
        // Long enough for the keys' smoothing to reach full right.
        for (uint64_t f = 1; f <= 60; ++f) {
            script.feed(f, rt.input());
            rt.step(0);
        }
        EXPECT_NEAR(stick.horizontal, 0.5f, 0.02f) << c.name;
        EXPECT_NEAR(run->motion.inputX, 1.5f, 0.02f) << c.name;
    }
}

}  // namespace
}  // namespace vr
