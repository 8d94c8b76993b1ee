// The real run scene, headless, for a minute of game time with scripted steering and jumps.
#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/Scene.h"
#include "run/PlayerScriptPlatformer.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

TEST(SampleSceneRun, AMinuteOfRunningKeepsFourSegmentsAndNoFailures) {
    Runtime rt;
    ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                    .project = true,
                                                    .input = true,
                                                    .seed = 7,
                                                    .scene = "SampleScene"}));
    ScriptedInput script = ScriptedInput::fromText(
        "60 key down left\n90 key up left\n"
        "200 key down space\n205 key up space\n"
        "400 key down right\n430 key up right\n"
        "900 key down space\n903 key up space\n"
        "1500 key down down\n1540 key up down\n"
        "2400 key down space\n2404 key up space\n");
    auto segments = [&] {
        int n = 0;
        rt.scene().forEachObject([&](SceneObject& o) { n += o.templateName() == "Platform"; });
        return n;
    };
    EXPECT_EQ(segments(), 4);
    for (uint64_t f = 1; f <= 3600; ++f) {
        script.feed(f, rt.input());
        rt.step(0);
        ASSERT_EQ(segments(), 4) << "frame " << f;
    }
    for (const std::string& m : rt.reports().messages())
        EXPECT_EQ(m.find("content failure"), std::string::npos) << m;
    const SceneObject* player = rt.scene().findWithTag("Player").get();
    ASSERT_NE(player, nullptr);
    EXPECT_GT(player->position().z, 590.0f);
}

}  // namespace
}  // namespace vr::testing
