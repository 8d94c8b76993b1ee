// The shared headless set-up: what it sets, and a project or scene that cannot be loaded.
#include "tests/support/Headless.h"

#include <gtest/gtest.h>

#include "platform/physics/PhysicsWorld.h"
#include "tests/content/TempContent.h"

namespace vr::testing_support {
namespace {

// The files in the temporary content folder stand in for the game's own, so each value checked
// below can only come from this set-up.
TEST(Headless, SetsUpTheProjectTheClockTheSeedAndTheScene) {
    TempContent content({{"project.json", R"({"physicsStep": 0.01})"},
                         {"input.json", R"({"about": "nothing defined"})"},
                         {"scenes/Main.json", R"({"objects": [{"name": "Here"}]})"}});
    Runtime rt;
    ASSERT_TRUE(setUpHeadless(rt, {.frameTime = 0.25,
                                   .content = content.root,
                                   .project = true,
                                   .input = true,
                                   .seed = 3,
                                   .scene = "Main"}))
        << rt.reports().messages().back();
    // 0.01 in project.json reaches physics only through applySettings, which setUpHeadless calls
    // after loading the project.
    EXPECT_EQ(rt.physics().fixedStep(), 0.01f);
    EXPECT_NE(rt.scene().findByPath("Here"), nullptr);
    // A second runtime with the same seed gives the expected draw. It is compared before any frame
    // runs, because one extra draw on either side would put the two streams out of step.
    Runtime same;
    static_cast<SeededRandom&>(same.random()).reseed(3);
    EXPECT_EQ(rt.random().range(0, 1000000), same.random().range(0, 1000000));
    // Three frames of 0.25 s each bring the clock to 0.75.
    stepFrames(rt, 3);
    EXPECT_EQ(rt.frameNumber(), 3u);
    EXPECT_FLOAT_EQ(rt.clock().time(), 0.75f);

    Runtime empty;
    ASSERT_TRUE(setUpHeadless(empty, {.emptyScene = "built"}));
    EXPECT_EQ(empty.scene().name(), "built");
    EXPECT_EQ(empty.scene().objectCount(), 0u);
}

TEST(Headless, AProjectOrSceneThatCannotBeLoadedIsReported) {
    struct Case {
        const char* what;
        const char* project;
        HeadlessSetup setup;
        const char* report;  // part of the last report
    };
    // Each case stops at a different stage. The second leaves `project` off, so its project.json
    // is never read and the missing input.json is what fails; the third goes straight to loading
    // the scene.
    const Case cases[] = {
        {"bad project", R"({"physicsStep": 0})", {.project = true}, "/physicsStep: must be above"},
        {"no input file", "{}", {.input = true}, "input.json: /: cannot be read"},
        {"unknown scene", "{}", {.scene = "Nowhere"}, "cannot load scene \"Nowhere\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempContent content({{"project.json", c.project}});
        // The table is const and the folder exists only inside the loop, so the root goes into a
        // copy.
        HeadlessSetup setup = c.setup;
        setup.content = content.root;
        Runtime rt;
        EXPECT_FALSE(setUpHeadless(rt, setup));
        ASSERT_FALSE(rt.reports().messages().empty());
        EXPECT_NE(rt.reports().messages().back().find(c.report), std::string::npos)
            << rt.reports().messages().back();
    }
}

}  // namespace
}  // namespace vr::testing_support
