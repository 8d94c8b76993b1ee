// The two advert holders: who asks for an interstitial, and that a show happens only for an
// advert that has arrived, at most once per creation of the scene.
#include "frontend/BigAd.h"

#include <gtest/gtest.h>

#include "frontend/BigAdTwo.h"
#include "platform/store/SettingsStore.h"
#include "tests/support/Headless.h"

namespace vr::testing_support {
namespace {

constexpr int kNoLevel = -1;  // "CURRENTLEVEL" never stored

class AdHolderTest : public ::testing::Test {
protected:
    Runtime rt;
    int shows = 0;
    bool wasShown = false;

    void SetUp() override {
        ASSERT_TRUE(setUpHeadless(rt, {.frameTime = 0.25, .emptyScene = "Ads"}));
        rt.ads().settings.adUnitId = "ca-app-pub-1/2";
        rt.ads().settings.loadSeconds = 1.5f;
        rt.ads().settings.autoCloseSeconds = 2;
    }
    void storeLevel(int level) {
        if (level != kNoLevel) rt.store().setInt("CURRENTLEVEL", level);
    }
    // The holder of the run scene (`two` false) or of the title scene, created as a scene
    // creates it.
    Behaviour& holder(bool two) {
        SceneObject& o = rt.scene().create("BigAd");
        Behaviour& b = two ? static_cast<Behaviour&>(o.add<BigAdTwo>()) : o.add<BigAd>();
        rt.scene().start(o);
        return b;
    }
    static InterstitialAd* handle(Behaviour& b) {
        if (auto* a = dynamic_cast<BigAd*>(&b)) return a->Interstitial.get();
        return static_cast<BigAdTwo&>(b).Interstitial.get();
    }
    static void show(Behaviour& b) {
        if (auto* a = dynamic_cast<BigAd*>(&b))
            a->ShowBigAd();
        else
            static_cast<BigAdTwo&>(b).ShowBigAd();
    }
    // Runs `n` frames, asking `b` to show before each when `ask` is set; counts cards put up.
    void frames(int n, Behaviour* ask = nullptr) {
        for (int i = 0; i < n; ++i) {
            if (ask) show(*ask);
            if (rt.ads().cardShown() && !wasShown) ++shows;
            wasShown = rt.ads().cardShown();
            rt.step(0);
        }
    }
};

TEST_F(AdHolderTest, TheRunSceneAtLevelOneOrNoneAsksForNothingAndShowsNothing) {
    for (const int level : {kNoLevel, 0, 1}) {
        SCOPED_TRACE(level);
        storeLevel(level);
        Behaviour& ad = holder(false);
        EXPECT_EQ(handle(ad), nullptr);
        frames(20, &ad);
        // A level that rises later changes nothing for this creation.
        rt.store().setInt("CURRENTLEVEL", 2);
        frames(20, &ad);
        EXPECT_EQ(shows, 0);
        EXPECT_FALSE(rt.paused());
        rt.replaceScene(rt.makeScene("Ads"));
        rt.store().setInt("CURRENTLEVEL", 1);
    }
}

TEST_F(AdHolderTest, AHolderThatAsksShowsItsAdvertOnceHoweverOftenAsked) {
    struct Case {
        bool two;
        int level;
    };
    for (const Case c :
         {Case{false, 2}, Case{false, 7}, Case{true, kNoLevel}, Case{true, 1}, Case{true, 4}}) {
        SCOPED_TRACE(::testing::Message() << (c.two ? "BigAdTwo" : "BigAd") << " " << c.level);
        rt.store().setInt("CURRENTLEVEL", 0);
        storeLevel(c.level);
        shows = 0;
        Behaviour& ad = holder(c.two);
        ASSERT_NE(handle(ad), nullptr);
        // Asked on every frame tick, through the card and long after it closed.
        frames(60, &ad);
        EXPECT_EQ(shows, 1);
        EXPECT_FALSE(handle(ad)->isLoaded());
        rt.replaceScene(rt.makeScene("Ads"));
    }
}

TEST_F(AdHolderTest, AShowWhileLoadingIsNotRemembered) {
    Behaviour& ad = holder(true);
    frames(5, &ad);  // 1.25 s: still loading
    EXPECT_EQ(shows, 0);
    frames(10);  // arrived, but nobody asks again
    EXPECT_TRUE(handle(ad)->isLoaded());
    EXPECT_EQ(shows, 0);
    EXPECT_FALSE(rt.paused());
    show(ad);
    frames(1);
    EXPECT_EQ(shows, 1);
}

TEST_F(AdHolderTest, AFailedLoadNeverShowsAndNeverHoldsTheGameUp) {
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off);
        rt.ads().settings.enabled = !off;
        rt.ads().settings.failLoads = !off;
        rt.store().setInt("CURRENTLEVEL", 3);
        Behaviour& run = holder(false);
        Behaviour& title = holder(true);
        const float start = rt.clock().time();
        for (int i = 0; i < 40; ++i) {
            show(title);
            frames(1, &run);
        }
        EXPECT_EQ(shows, 0);
        EXPECT_FLOAT_EQ(rt.clock().time() - start, 40 * 0.25f);
        EXPECT_FALSE(handle(run)->isLoaded());
        rt.replaceScene(rt.makeScene("Ads"));
    }
}

TEST_F(AdHolderTest, EachCreationOfTheSceneAsksAfreshEvenIfTheLastAdvertWasNeverShown) {
    Behaviour& first = holder(true);
    frames(10);
    ASSERT_TRUE(handle(first)->isLoaded());
    rt.replaceScene(rt.makeScene("Ads"));  // frees the unshown advert with its holder
    Behaviour& second = holder(true);
    EXPECT_FALSE(handle(second)->isLoaded());
    frames(20, &second);
    EXPECT_EQ(shows, 1);
}

TEST(RunSceneAdvert, TheRunSceneCarriesItsHolderWhichAsksPastLevelOne) {
    for (const int level : {1, 2}) {
        SCOPED_TRACE(level);
        Runtime rt;
        rt.store().setInt("CURRENTLEVEL", level);
        ASSERT_TRUE(
            setUpHeadless(rt, {.frameTime = 0.02, .project = true, .scene = "SampleScene"}));
        BigAd* holder = nullptr;
        rt.scene().forEachObject([&](SceneObject& o) {
            if (o.name() == "BigAd") holder = &o.get<BigAd>();
        });
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->Interstitial.get() != nullptr, level > 1);
    }
}

}  // namespace
}  // namespace vr::testing_support
