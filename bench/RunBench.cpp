// The run scene simulated headless at a fixed 1/60 s frame: the cost of an ordinary frame and of
// the worst one (a frame that creates and populates a segment).
#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/app/Runtime.h"
#include "platform/content/ContentLibrary.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"

namespace {

void RunSceneFrames(benchmark::State& state) {
    vr::Runtime rt;
    rt.reports().setQuiet(true);
    rt.content().loadProject(rt.settings);
    rt.applySettings();
    rt.input().loadDefinitions((rt.content().root() / "input.json").string());
    rt.clock().setFixedFrameTime(1.0 / 60.0);
    if (!rt.loadSceneNow("SampleScene")) {
        state.SkipWithError("SampleScene cannot be loaded");
        return;
    }
    for (int i = 0; i < 60; ++i) rt.step(0);  // settle: first ticks done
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
    state.counters["worst_us"] = micros.back();
    state.counters["objects"] = double(rt.scene().objectCount());
}
BENCHMARK(RunSceneFrames)->UseManualTime()->Iterations(3600)->Unit(benchmark::kMicrosecond);

}  // namespace
