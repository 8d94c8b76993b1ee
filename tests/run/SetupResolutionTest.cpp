// The real run scene's set-up, headless: it caps the render resolution from the shape of the
// screen its main camera sees when the scene loads.
#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

TEST(SetupResolution, TheCapKeepsTheScreensShapeFromTheFirstFrame) {
    struct Case {
        int width, height;
        int expectWidth, expectHeight;
    } cases[] = {{1600, 1000, 960, 600}, {1920, 1080, 960, 540}, {1280, 720, 960, 540}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        Runtime rt;
        rt.screen().width = c.width;
        rt.screen().height = c.height;
        ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                        .project = true,
                                                        .input = true,
                                                        .seed = 7,
                                                        .scene = "SampleScene"}));
        EXPECT_EQ(rt.screen().renderWidth, c.expectWidth);
        EXPECT_EQ(rt.screen().renderHeight, c.expectHeight);
        const SceneObject* camera = rt.scene().findWithTag("MainCamera").get();
        ASSERT_NE(camera, nullptr);
        EXPECT_FLOAT_EQ(camera->get<Camera>().aspect, float(c.width) / float(c.height));
    }
}

}  // namespace
}  // namespace vr::testing
