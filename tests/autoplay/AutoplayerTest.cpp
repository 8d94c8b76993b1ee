// The autoplayer plays the real game from launch through the same input a person uses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "autoplay/Autoplayer.h"
#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {
namespace {

struct Played {
    bool leftTitle = false;
    int destroyed = 0;
    int life = 0;
};

Played play(unsigned long long seed, double seconds) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("vr-autoplay-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
    std::filesystem::remove_all(data);
    AppOptions options;
    options.headless = true;
    options.frameTime = 1.0 / 60.0;
    options.seed = seed;
    options.ads = false;
    options.dataDir = data.string();
    Application app(options);
    app.addInputSource(Autoplayer{});
    Played out;
    if (app.start()) return out;
    Runtime& rt = app.runtime();
    rt.reports().setQuiet(true);
    for (int f = 0; f < int(seconds * 60) && app.frame(); ++f) {
        if (rt.scene().name() != "SampleScene") continue;
        out.leftTitle = true;
        if (SceneObject* player = rt.scene().findWithTag("Player").get())
            if (auto* record = player->find<PlayerScriptPlatformer>()) {
                // A won level reloads the run and counts from 0 again: keep the best.
                out.destroyed = std::max(out.destroyed, record->PlayerLevel);
                out.life = record->PlayerLife;
            }
    }
    app.finish();
    std::filesystem::remove_all(data);
    return out;
}

// Without it nobody presses start and nothing is ever thrown, so both checks fail.
TEST(Autoplayer, StartsTheRunFromTheTitleAndShootsDownObstaclesWhileStayingAlive) {
    for (unsigned long long seed : {2ull, 3ull}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Played p = play(seed, 40);
        EXPECT_TRUE(p.leftTitle);
        EXPECT_GE(p.destroyed, 4);
        EXPECT_GT(p.life, 0);
    }
}

}  // namespace
}  // namespace vr
