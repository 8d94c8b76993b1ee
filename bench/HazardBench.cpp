// The run scene with its hazards, headless at a fixed 1/60 s frame and played by the
// autoplayer, so the runner lives on through enemies, rocks and moving obstacles: the cost of an
// ordinary frame and of the worst one. The autoplayer's own reading of the scene is not timed,
// and the level's target is put out of reach so that no win reloads the scene mid-measure (a
// lost run still would; "scene_loads" tells).
#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "autoplay/Autoplayer.h"
#include "hazards/ShootAtPlayer.h"
#include "platform/app/Runtime.h"
#include "platform/scene/Scene.h"
#include "run/PlayerScriptPlatformer.h"
#include "tests/support/Headless.h"

namespace {

void RunSceneFramesWithHazards(benchmark::State& state) {
    vr::Runtime rt;
    if (!vr::testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                 .project = true,
                                                 .input = true,
                                                 .seed = 4,
                                                 .scene = "SampleScene"})) {
        state.SkipWithError("SampleScene cannot be loaded");
        return;
    }
    vr::Scene* scene = &rt.scene();
    scene->findWithTag("Player")->get<vr::PlayerScriptPlatformer>().PlayerLevelTarget = 1 << 30;
    vr::Autoplayer player;
    for (int i = 0; i < 60; ++i) {  // settle: first ticks done
        player(rt);
        rt.step(0);
    }
    std::vector<double> micros;
    size_t rocks = 0, enemies = 0, loads = 0;
    for (auto _ : state) {
        player(rt);
        const auto t0 = std::chrono::steady_clock::now();
        rt.step(0);
        const auto t1 = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        micros.push_back(us);
        state.SetIterationTime(us * 1e-6);
        if (&rt.scene() != scene) {
            scene = &rt.scene();
            ++loads;
        }
        size_t r = 0, e = 0;
        rt.scene().forEachObject([&](vr::SceneObject& o) {
            r += o.templateName() == "Boulder" || o.templateName() == "Firework";
            e += o.find<vr::ShootAtPlayer>() != nullptr;
        });
        rocks = std::max(rocks, r);
        enemies = std::max(enemies, e);
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["worst_us"] = micros.back();
    state.counters["objects"] = double(rt.scene().objectCount());
    state.counters["max_rocks"] = double(rocks);
    state.counters["max_enemies"] = double(enemies);
    state.counters["scene_loads"] = double(loads);
}
BENCHMARK(RunSceneFramesWithHazards)
    ->UseManualTime()
    ->Iterations(3600)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
