// What the menus cost a frame on the real run scene: the walk of every behaviour's menu tick
// (run each frame, paused or not), and a whole frame while the pause menu is up.
#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "frontend/PauseMenu.h"
#include "platform/app/Runtime.h"
#include "platform/scene/Scene.h"
#include "tests/support/Headless.h"

namespace {

bool settledRun(vr::Runtime& rt, benchmark::State& state) {
    if (!vr::testing_support::setUpHeadless(
            rt,
            {.frameTime = 1.0 / 60.0, .project = true, .input = true, .scene = "SampleScene"})) {
        state.SkipWithError("SampleScene cannot be loaded");
        return false;
    }
    vr::testing_support::stepFrames(rt, 60);
    return true;
}

void MenuTicksOfTheRunScene(benchmark::State& state) {
    vr::Runtime rt;
    if (!settledRun(rt, state)) return;
    for (auto _ : state) rt.scene().runMenuTicks(1.0f / 60.0f);
    state.counters["objects"] = double(rt.scene().objectCount());
}
BENCHMARK(MenuTicksOfTheRunScene)->Unit(benchmark::kMicrosecond);

void FrameWithThePauseMenuUp(benchmark::State& state) {
    vr::Runtime rt;
    if (!settledRun(rt, state)) return;
    rt.scene().findByPath("PauseMenu")->get<vr::PauseMenu>().PauseGame();
    std::vector<double> micros;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rt.step(0);
        const auto t1 = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        micros.push_back(us);
        state.SetIterationTime(us * 1e-6);
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
}
BENCHMARK(FrameWithThePauseMenuUp)
    ->UseManualTime()
    ->Iterations(1200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
