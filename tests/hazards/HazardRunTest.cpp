// The real run scene, headless, played by the autoplayer for ten minutes of game time: the
// enemies placed by the segments turn up, throw, and the standing ones go once passed; nothing
// in the content fails, and the scene does not grow without bound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "autoplay/Autoplayer.h"
#include "hazards/LookAtHorizontal.h"
#include "hazards/Shake.h"
#include "hazards/ShootAtPlayer.h"
#include "hazards/Spinners.h"
#include "hazards/Velocity.h"
#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/core/Clock.h"
#include "platform/scene/Scene.h"

namespace vr {
namespace {

// Whether anything scattered on the segment moves or throws.
bool holdsAHazard(const SceneObject& segment) {
    for (const SceneObject* item : segment.children())
        if (item->find<ShootAtPlayer>() || item->find<LookAtHorizontal>() ||
            item->find<Velocity>() || item->find<VelocityRand>() || item->find<Rotate360>() ||
            item->find<RotateRamdom>() || item->find<Shake>())
            return true;
    return false;
}

struct Watched {
    ObjectRef enemy;
    ObjectRef segment;  // what it was scattered on
    float rate = 0;
    double passedAt = -1;
};

TEST(HazardRun, TenMinutesOfEnemiesThrowingAndGoingOncePassed) {
    const auto data =
        std::filesystem::temp_directory_path() / ("vr-hazards-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    AppOptions options;
    options.headless = true;
    options.frameTime = 1.0 / 60.0;
    options.seed = 5;
    options.ads = false;
    options.scene = "SampleScene";
    options.dataDir = data.string();
    Application app(options);
    app.addInputSource(
        [play = Autoplayer{}](Runtime& rt) mutable { play(rt.scene(), rt.input(), rt.ads()); });
    ASSERT_FALSE(app.start().has_value());
    Runtime& rt = app.runtime();
    rt.reports().setQuiet(true);

    std::map<uint64_t, Watched> enemies;
    std::map<uint64_t, bool> rocksSeen;
    std::map<uint64_t, bool> segments;  // past the first four of each run: holds a hazard
    int flyers = 0, goneOncePassed = 0, goneLate = 0;
    size_t maxObjects = 0, maxRocks = 0;
    size_t maxObjectsFirstHalf = 0;
    const int frames = 10 * 60 * 60;
    for (int f = 0; f < frames && app.frame(); ++f) {
        Scene& scene = rt.scene();
        const double now = rt.clock().timePrecise();
        maxObjects = std::max(maxObjects, scene.objectCount());
        if (f < frames / 2) maxObjectsFirstHalf = maxObjects;
        if (scene.name() != "SampleScene") continue;
        const SceneObject* player = scene.findWithTag("Player").get();
        if (!player) continue;
        const float pz = player->position().z;
        size_t rocks = 0;
        scene.forEachObject([&](SceneObject& o) {
            // A segment is populated when it is made: judged at first sight, the first four of
            // each run (made at set-up, near z = 0) left out.
            if (o.templateName() == "Platform" && o.position().z > 350 && !segments.count(o.id()))
                segments[o.id()] = holdsAHazard(o);
            if (o.templateName() == "Boulder" || o.templateName() == "Firework") {
                ++rocks;
                rocksSeen[o.id()] = true;
            }
            const auto* s = o.find<ShootAtPlayer>();
            if (!s || !s->isStarted()) return;
            auto [it, fresh] = enemies.try_emplace(o.id());
            Watched& w = it->second;
            if (fresh) {
                w = {o.ref(), o.parent() ? o.parent()->ref() : ObjectRef(), s->ShootingRate};
                flyers += s->CanFly;
            }
            if (w.passedAt < 0 && pz > o.position().z) w.passedAt = now;
        });
        maxRocks = std::max(maxRocks, rocks);
        for (auto it = enemies.begin(); it != enemies.end();) {
            const Watched& w = it->second;
            if (w.enemy.isValid()) {
                ++it;
                continue;
            }
            // Gone while its segment still stands: it took itself away, at its next throw time.
            if (w.segment.isValid() && w.passedAt >= 0) {
                ++goneOncePassed;
                if (now - w.passedAt > w.rate + 0.05) ++goneLate;
            }
            it = enemies.erase(it);
        }
    }
    app.finish();
    std::filesystem::remove_all(data);

    for (const std::string& m : rt.reports().messages())
        EXPECT_EQ(m.find("content failure"), std::string::npos) << m;
    EXPECT_GT(flyers, 0);
    EXPECT_GT(rocksSeen.size(), 20u);
    EXPECT_GT(goneOncePassed, 3);
    EXPECT_EQ(goneLate, 0);
    EXPECT_LE(maxRocks, 8u);
    int withHazard = 0;
    for (const auto& [id, holds] : segments) withHazard += holds;
    EXPECT_GT(withHazard * 4, int(segments.size()) * 3) << "fewer than three in four segments";
    // The second five minutes never hold much more than the first did.
    EXPECT_LE(maxObjects, maxObjectsFirstHalf + maxObjectsFirstHalf / 4);
    std::printf(
        "hazard run: %zu rocks thrown, at most %zu alive; %d flying enemies; %d standing "
        "enemies gone once passed; %d of %zu segments hold a hazard; at most %zu live "
        "objects (%zu in the first half)\n",
        rocksSeen.size(), maxRocks, flyers, goneOncePassed, withHazard, segments.size(), maxObjects,
        maxObjectsFirstHalf);
}

}  // namespace
}  // namespace vr
