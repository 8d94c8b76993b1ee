// The title scene's handlers: the start control shows an arrived advert and loads the run once
// however often it is pressed; the two store pages open the configured addresses.
#include "frontend/LoadPlayerScene.h"

#include <fstream>

#include <gtest/gtest.h>

#include "tests/content/TempContent.h"
#include "tests/support/Headless.h"

namespace vr::testing_support {
namespace {

// With the fixture's frames of 0.25 s, the loading screen lasts two frames and an advert takes six
// to load. The two addresses differ in path and id, so a mix-up of the pages would show.
const char* kLoaderProject = R"({"launchScene": "IntroScene", "loadingScreenSeconds": 0.5,
  "adUnitId": "ca-app-pub-1/2", "adLoadSeconds": 1.5,
  "urls": {"developerPage": "https://games.example/dev?id=42",
           "storePage": "https://games.example/app?id=volley.run"}})";
// The two fields of LoadPlayerScene hold the names of objects in this same scene, so renaming
// either object means changing its field too.
const char* kIntro = R"({"name": "IntroScene", "objects": [
  {"name": "Menu", "behaviours": [{"type": "LoadPlayerScene",
    "fields": {"SceneLoader": "SceneLoader", "BigAd": "BigAd"}}]},
  {"name": "BigAd", "behaviours": [{"type": "BigAdTwo"}]},
  {"name": "SceneLoader", "components": [{"type": "SceneLoader"}]}]})";
const char* kRun = R"({"name": "SampleScene", "objects": [{"name": "Ground"}]})";

class LoadPlayerSceneTest : public ::testing::Test {
protected:
    // Declared before the runtime, so it is destroyed after it.
    TempContent content{{{"project.json", kLoaderProject},
                         {"scenes/IntroScene.json", kIntro},
                         {"scenes/SampleScene.json", kRun}}};
    Runtime rt;

    // The first test also calls this itself for each case, on the same runtime. Its exact line
    // counts need the trace to start empty each time it is opened.
    void SetUp() override {
        ASSERT_TRUE(setUpHeadless(
            rt,
            {.frameTime = 0.25, .content = content.root, .project = true, .scene = "IntroScene"}));
        // Nobody closes the card in a test, so it goes by itself after eight frames.
        rt.ads().settings.autoCloseSeconds = 2;
        ASSERT_TRUE(rt.trace().open((content.root / "trace.jsonl").string()));
    }
    // Calls the handler by name and not through a button, so focus and layout play no part.
    void press(const char* op) { rt.scene().callByName({}, op, CallReach::Everywhere, "test"); }
    // Closes the trace before reading, so that every line is in the file. Call it after the last
    // frame that matters. A line counts once, however often it holds the text.
    int linesWith(const std::string& what) {
        rt.trace().close();
        std::ifstream in(content.root / "trace.jsonl");
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line.find(what) != std::string::npos;
        return n;
    }
};

TEST_F(LoadPlayerSceneTest, StartPressedTwiceLoadsTheRunOnceWhateverTheAdvertDoes) {
    enum class Advert { Loading, Arrived, Failed };
    struct Case {
        Advert advert;
        bool sameFrame;  // both presses in one frame, or the second one frame later
    };
    for (const Case c :
         {Case{Advert::Loading, true}, Case{Advert::Loading, false}, Case{Advert::Arrived, true},
          Case{Advert::Arrived, false}, Case{Advert::Failed, false}}) {
        SCOPED_TRACE(::testing::Message() << int(c.advert) << " " << c.sameFrame);
        SetUp();
        // Set before the scene is loaded again, so the new scene starts with it in force.
        rt.ads().settings.failLoads = c.advert == Advert::Failed;
        ASSERT_TRUE(rt.loadSceneNow("IntroScene"));
        // One frame is 0.25 s, short of the 1.5 s load; eight frames are 2 s, past it.
        stepFrames(rt, c.advert == Advert::Loading ? 1 : 8);
        press("FirstLevel");
        if (!c.sameFrame) stepFrames(rt, 1);
        press("FirstLevel");
        stepFrames(rt, 1);
        EXPECT_EQ(rt.ads().cardShown(), c.advert == Advert::Arrived);
        // Fifteen seconds of frames cover the 2 s card and the 0.5 s loading screen with room to
        // spare.
        stepFrames(rt, 60);
        EXPECT_EQ(rt.scene().name(), "SampleScene");
        EXPECT_FALSE(rt.loadUnderway());
        EXPECT_FALSE(rt.paused());
        // The text spans two neighbouring fields, so it depends on the order in which the trace
        // writes them.
        EXPECT_EQ(linesWith(R"("ev":"scene_loaded","name":"SampleScene")"), 1);
        EXPECT_EQ(linesWith(R"("ev":"ad_show")"), c.advert == Advert::Arrived ? 1 : 0);
    }
}

TEST_F(LoadPlayerSceneTest, TheStorePagesOpenTheConfiguredAddresses) {
    std::vector<std::string> opened;
    // Stands in for the system's opener: it records each address and answers that the opening
    // worked.
    rt.urlOpener = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    press("LeaveAReview");
    press("MoreGames");
    stepFrames(rt, 1);
    // Comparing the whole list also checks the order and that each press opened one page.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://games.example/app?id=volley.run",
                                                "https://games.example/dev?id=42"}));
    EXPECT_EQ(rt.scene().name(), "IntroScene");
}

}  // namespace
}  // namespace vr::testing_support
