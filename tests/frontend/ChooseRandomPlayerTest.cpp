/*
 * Runs the chooser on a holder with a hundred inactive children, while a scripted random source
 * hands out fixed draws so that every outcome can be checked exactly. The tests push the sky's
 * draw and then the character's, and only then start the holder, because the draws are made during
 * the start. The results are read back from the scene's graphics, the chooser, the store and the
 * children's active flags.
 */
#include "frontend/ChooseRandomPlayer.h"

#include <filesystem>
#include <memory>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/content/Material.h"
#include "platform/scene/Graphics.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

class ChooseRandomPlayerTest : public ::testing::Test {
protected:
    Runtime rt;
    // Not owned: the runtime holds the source after SetUp moves it in, so the raw pointer is taken
    // before the move.
    ScriptedRandom* rnd = nullptr;
    SceneObject* holder = nullptr;
    ChooseRandomPlayer* chooser = nullptr;

    void SetUp() override {
        auto r = std::make_unique<ScriptedRandom>();
        rnd = r.get();
        rt.setRandom(std::move(r));
        testing_support::setUpHeadless(rt, {.frameTime = 0.1, .emptyScene = "IntroScene"});
        holder = &rt.scene().create("Characters");
        for (int i = 0; i < 100; ++i)
            rt.scene().create("Character" + std::to_string(i), holder).setActive(false);
        chooser = &holder->add<ChooseRandomPlayer>();
        chooser->Skybox = {std::make_shared<Material>(), std::make_shared<Material>(),
                           std::make_shared<Material>()};
    }

    void start() { rt.scene().start(*holder); }

    std::vector<int> activeChildren() const {
        std::vector<int> out;
        for (int i = 0; i < holder->childCount(); ++i)
            if (holder->child(i).activeSelf()) out.push_back(i);
        return out;
    }
};

TEST_F(ChooseRandomPlayerTest, DrawsTheSkyThenOneOfNinetyNineCharacters) {
    rnd->push(2);
    rnd->push(41);
    start();
    ASSERT_EQ(rnd->draws.size(), 2u);
    std::ostringstream s;
    for (const RandomDraw& d : rnd->draws) s << d.kind << " " << d.lo << ":" << d.hi << " ";
    // The upper ends are excluded: 0:3 covers the three Skybox materials, and 0:99 stops at index
    // 98 although the holder has 100 children.
    EXPECT_EQ(s.str(), "int 0:3 int 0:99 ");
    EXPECT_EQ(rt.scene().graphics().skyMaterial, chooser->Skybox[2]);
    EXPECT_EQ(chooser->TheChosenPlayer, 41);
    EXPECT_EQ(rt.store().getInt("CHOSENPLAYER"), 41);
    EXPECT_EQ(activeChildren(), std::vector<int>{41});
    EXPECT_TRUE(rt.reports().messages().empty());
}

TEST_F(ChooseRandomPlayerTest, TheLastIndexShowsTheNinetyNinthChildOnly) {
    // The hundredth child is there to show that the draw never reaches it.
    for (float drawn : {98.0f, 99.0f}) {
        // Gives each pass a new scripted source, holder and chooser, so no draw or active child
        // carries over.
        SetUp();
        rnd->push(0);
        rnd->push(drawn);
        start();
        EXPECT_EQ(chooser->TheChosenPlayer, 98) << drawn;
        EXPECT_EQ(rt.store().getInt("CHOSENPLAYER"), 98) << drawn;
        EXPECT_EQ(activeChildren(), std::vector<int>{98}) << drawn;
    }
}

TEST_F(ChooseRandomPlayerTest, StoresTheIndexWithoutFlushing) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("vr-title-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Must come before start(), so that the chooser writes to the store whose file is looked for
    // below.
    rt.setStore(std::make_unique<SettingsStore>(dir / SettingsStore::kFileName));
    rnd->push(0);
    rnd->push(7);
    start();
    EXPECT_EQ(rt.store().getInt("CHOSENPLAYER"), 7);
    EXPECT_FALSE(std::filesystem::exists(dir / SettingsStore::kFileName));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vr::testing
