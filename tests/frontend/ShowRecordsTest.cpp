// The real title scene's records line, from what the store holds.
#include <string>

#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

// Builds a fresh runtime for each case, fills its settings store, loads the title scene headless
// and compares the text of its RecordsText object with the expected string. A message in the
// runtime's reports fails the test too.
TEST(ShowRecords, TheTitleShowsTheRecordsOnceARunHasEnded) {
    struct Case {
        int best, obstacles, runs;
        const char* text;
    };
    for (const Case& c :
         {Case{0, 0, 0, ""}, Case{4, 123, 9, "BEST LEVEL 4\nOBSTACLES 123\nRUNS 9"}}) {
        Runtime rt;
        // With runs at 0 the three keys stay unset, so the first case covers a store never written
        // to, not one holding zeroes.
        if (c.runs > 0) {
            rt.store().setInt("RECORDBESTLEVEL", c.best);
            rt.store().setInt("RECORDOBSTACLES", c.obstacles);
            rt.store().setInt("RECORDRUNS", c.runs);
        }
        ASSERT_TRUE(testing_support::setUpHeadless(
            rt, {.frameTime = 1.0 / 60.0, .project = true, .scene = "IntroScene"}));
        testing_support::stepFrames(rt, 2);
        for (const std::string& m : rt.reports().messages()) ADD_FAILURE() << m;
        const SceneObject* line = rt.scene().findByPath("RecordsText");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->get<TextDisplay>().text, c.text);
    }
}

}  // namespace
}  // namespace vr::testing
