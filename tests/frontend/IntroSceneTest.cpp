// The real title scene, headless: what it shows and the three menu buttons.
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "frontend/ChooseRandomPlayer.h"
#include "platform/app/Runtime.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Graphics.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiButton.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

// Each case builds its own Runtime, so a level stored for one cannot reach the other. With no
// stored level the key stays unset, and the text must still read as level 1.
TEST(IntroScene, LoadsWithoutFailuresAndShowsTheStoredCharacterAndLevel) {
    struct Case {
        std::optional<int> storedLevel;
        const char* levelText;
    };
    for (const Case& c : {Case{std::nullopt, "LEVEL: 1"}, Case{4, "LEVEL: 4"}}) {
        Runtime rt;
        if (c.storedLevel) rt.store().setInt("CURRENTLEVEL", *c.storedLevel);
        ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                        .project = true,
                                                        .input = true,
                                                        .seed = 11,
                                                        .scene = "IntroScene"}));
        // At 60 frames a second this is five seconds, time for footfalls to leave puffs and for
        // the early ones to go again.
        testing_support::stepFrames(rt, 300);
        // Each message becomes a failure of its own with its text, and the checks below still run.
        for (const std::string& m : rt.reports().messages()) ADD_FAILURE() << m;

        Scene& sc = rt.scene();
        SceneObject* holder = sc.findByPath("Characters");
        ASSERT_NE(holder, nullptr);
        // The stored choice indexes these children further down, so there must be at least one for
        // each character.
        EXPECT_GE(holder->childCount(), ChooseRandomPlayer::kCharacterCount);
        int active = 0;
        for (int i = 0; i < holder->childCount(); ++i) active += holder->child(i).activeSelf();
        EXPECT_EQ(active, 1);
        // The test never writes this key, so whatever it reads must be the index of the one active
        // child.
        const int chosen = rt.store().getInt("CHOSENPLAYER");
        EXPECT_TRUE(holder->child(chosen).activeSelf());
        EXPECT_EQ(holder->get<ChooseRandomPlayer>().Skybox.size(), 4u);
        EXPECT_NE(sc.graphics().skyMaterial, nullptr);
        EXPECT_EQ(sc.findByPath("LevelText")->get<TextDisplay>().text, c.levelText);
        // The run cycle's foot strikes leave dust on the stage, and it clears away.
        int puffs = 0;
        // The comparison adds 0 or 1 for each object. The bounds below accept 1 to 9 puffs: none
        // means no dust was made, ten or more that it piles up.
        sc.forEachObject([&](SceneObject& o) { puffs += o.templateName() == "RunPuffObject"; });
        EXPECT_GT(puffs, 0);
        EXPECT_LT(puffs, 10);
        EXPECT_EQ(sc.findByPath("Title")->get<TextDisplay>().text, "Volley Run");
        // The title only reads the level; the run's set-up writes it.
        EXPECT_EQ(rt.store().hasKey("CURRENTLEVEL"), c.storedLevel.has_value());
    }
}

// Finds the menu's buttons by the handler they call, then checks their size, focus and order.
TEST(IntroScene, OffersStartFocusedFirstThenRateAndMoreGamesOnTheMenu) {
    Runtime rt;
    ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                    .project = true,
                                                    .input = true,
                                                    .seed = 3,
                                                    .scene = "IntroScene"}));
    testing_support::stepFrames(rt, 2);
    Scene& sc = rt.scene();
    const SceneObject* menu = sc.findByPath("Menu");
    // Without a menu the filter below would match buttons that have no target, so the test stops
    // here.
    ASSERT_NE(menu, nullptr);
    // The title's own five controls call the menu's handlers; the options screen's buttons
    // call their own object.
    std::map<std::string, const UiButton*> byOperation;
    // The walk has to reach inactive objects as well, since the hidden WATCH button is expected in
    // the map.
    sc.forEachObject([&](SceneObject& o) {
        if (const UiButton* b = o.find<UiButton>(); b && b->target.get() == menu)
            byOperation[b->operation] = b;
    });
    // The map is keyed by operation, so this counts distinct handlers; two buttons with the same
    // operation would count as one.
    ASSERT_EQ(byOperation.size(), 5u);
    for (const char* op : {"FirstLevel", "DailyRun", "Watch", "LeaveAReview", "MoreGames"}) {
        // This is asserted before the lookup because operator[] on a missing key would insert a
        // null pointer, which the next line would dereference.
        ASSERT_EQ(byOperation.count(op), 1u) << op;
        const UiButton& b = *byOperation[op];
        EXPECT_EQ(b.target.get(), menu) << op;
        EXPECT_FALSE(b.label.empty()) << op;
        EXPECT_GE(b.size.x, 200) << op;
        EXPECT_GE(b.size.y, 56) << op;
    }
    EXPECT_TRUE(byOperation["FirstLevel"]->focused());
    EXPECT_FALSE(byOperation["LeaveAReview"]->focused());
    EXPECT_FALSE(byOperation["MoreGames"]->focused());
    EXPECT_FALSE(byOperation["DailyRun"]->focused());
    // Without a kept run there is nothing to watch.
    EXPECT_FALSE(byOperation["Watch"]->object().activeInHierarchy());
    // The order values must rise from start to daily run to review to more games.
    EXPECT_LT(byOperation["FirstLevel"]->order, byOperation["DailyRun"]->order);
    EXPECT_LT(byOperation["DailyRun"]->order, byOperation["LeaveAReview"]->order);
    EXPECT_LT(byOperation["FirstLevel"]->order, byOperation["LeaveAReview"]->order);
    EXPECT_LT(byOperation["LeaveAReview"]->order, byOperation["MoreGames"]->order);
}

}  // namespace
}  // namespace vr::testing
