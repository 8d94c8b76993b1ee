// The scene loader: requests return at once, the running scene goes on under the loading screen,
// and a second request while one is under way is ignored.
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/loader/SceneLoader.h"
#include "tests/content/TempContent.h"
#include "tests/scene/CallProbe.h"

namespace vr::testing_support {
namespace {

const char* kScene = R"({"objects": [
  {"name": "Loader", "components": [{"type": "SceneLoader"}]},
  {"name": "Probe", "behaviours": [{"type": "CallProbe", "fields": {"label": "%s"}}]}]})";

std::string sceneText(const std::string& label) {
    std::string s = kScene;
    s.replace(s.find("%s"), 2, label);
    return s;
}

class SceneLoading : public ::testing::Test {
protected:
    SceneLoading() {
        content.write("project.json", "{}");
        content.write("scenes/Title.json", sceneText("title"));
        content.write("scenes/Run.json", sceneText("run"));
        rt.reports().setQuiet(true);
        rt.clock().setFixedFrameTime(0.05);
        rt.settings.loadingScreenSeconds = 0.2f;  // four frames
        rt.content().setRoot(content.root);
        EXPECT_TRUE(rt.loadSceneNow("Title"));
    }
    SceneLoader& loader() { return rt.scene().findByPath("Loader")->get<SceneLoader>(); }
    CallProbe& probe() { return rt.scene().findByPath("Probe")->get<CallProbe>(); }

    TempContent content;
    Runtime rt;
};

TEST_F(SceneLoading, TheCurrentSceneRunsUntilTheNewOneReplacesItAtTheEndOfAFrame) {
    rt.step(0);
    CallProbe& old = probe();
    const ObjectRef oldRef = old.object().ref();
    old.schedule("Ping", 0.5f);  // would fall due after the swap
    EXPECT_TRUE(loader().load("Run"));
    EXPECT_TRUE(loader().loading());
    EXPECT_EQ(loader().progress(), 0.0f);
    EXPECT_EQ(rt.scene().name(), "Title");  // returned at once, nothing replaced yet

    std::vector<float> progress;
    int framesUntilSwap = 0;
    while (rt.scene().name() == "Title" && framesUntilSwap < 50) {
        const int ticksBefore = old.ticks;
        rt.step(0);
        ++framesUntilSwap;
        if (rt.scene().name() == "Title") {
            EXPECT_EQ(old.ticks, ticksBefore + 1);  // still running
            progress.push_back(loader().progress());
        }
    }
    EXPECT_EQ(framesUntilSwap, 4);
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.front(), 0.0f);
    EXPECT_LT(progress.back(), 1.0f);

    // The old scene, its behaviours and their pending calls are gone; the new one starts fresh.
    EXPECT_FALSE(oldRef.isValid());
    EXPECT_EQ(rt.scene().scheduler().pending(), 0u);
    EXPECT_EQ(probe().label, "run");
    EXPECT_EQ(probe().ticks, 0);
    EXPECT_FALSE(loader().loading());
    EXPECT_EQ(loader().progress(), 1.0f);
    rt.step(0);
    EXPECT_EQ(probe().ticks, 1);
}

TEST_F(SceneLoading, ASecondRequestWhileALoadIsUnderWayIsIgnored) {
    EXPECT_TRUE(loader().load("Run"));
    rt.step(0);
    const float before = loader().progress();
    EXPECT_FALSE(loader().load("Title"));
    EXPECT_FALSE(rt.requestSceneLoad("Title"));
    EXPECT_EQ(loader().progress(), before);  // and it does not start the screen again
    for (int i = 0; i < 10; ++i) rt.step(0);
    EXPECT_EQ(rt.scene().name(), "Run");
    EXPECT_EQ(rt.pendingSceneName(), "");
    // Once the load is done, a new request is taken.
    EXPECT_TRUE(loader().load("Title"));
}

TEST_F(SceneLoading, ReloadingTheActiveSceneMakesEverythingAnew) {
    const ObjectRef first = probe().object().ref();
    loader().load(rt.scene().name());
    for (int i = 0; i < 4; ++i) rt.step(0);
    EXPECT_EQ(rt.scene().name(), "Title");
    EXPECT_FALSE(first.isValid());
    EXPECT_EQ(probe().ticks, 0);
}

TEST_F(SceneLoading, AMissingSceneIsReportedAndTheGameStaysInTheCurrentOne) {
    EXPECT_TRUE(loader().load("Nowhere"));
    for (int i = 0; i < 6; ++i) rt.step(0);
    EXPECT_EQ(rt.scene().name(), "Title");
    EXPECT_EQ(rt.failedSceneLoad(), "Nowhere");
    EXPECT_FALSE(loader().loading());
    ASSERT_EQ(rt.reports().messages().size(), 1u);
    EXPECT_NE(rt.reports().messages()[0].find("Nowhere"), std::string::npos);
    EXPECT_GE(probe().ticks, 6);
}

TEST_F(SceneLoading, AZeroLengthScreenSwapsAtTheEndOfTheRequestingFrame) {
    rt.settings.loadingScreenSeconds = 0;
    probe().onTick = [](CallProbe& p) {
        p.scene().findByPath("Loader")->get<SceneLoader>().load("Run");
    };
    rt.step(0);
    EXPECT_EQ(rt.scene().name(), "Run");
}

TEST_F(SceneLoading, TheLoaderTakesNoSettings) {
    content.write(
        "scenes/Bad.json",
        R"({"objects": [{"name": "L", "components": [{"type": "SceneLoader", "x": 1}]}]})");
    Scene s(rt.sceneServices(), "Bad");
    EXPECT_THROW(rt.content().buildScene(s, "Bad"), ContentError);
    SceneLoader loose;  // on no object: a content failure, not a crash
    EXPECT_THROW(loose.load("Run"), ContentFailure);
}

}  // namespace
}  // namespace vr::testing_support
