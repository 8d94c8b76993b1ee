// The run scene simulated headless at a fixed 1/60 s frame: the cost of an ordinary frame and of
// the worst one (a frame that creates and populates a segment).
#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/app/Runtime.h"
#include "platform/scene/Scene.h"
#include "tests/support/Headless.h"

namespace {

void RunSceneFrames(benchmark::State& state) {
    vr::Runtime rt;
    if (!vr::testing_support::setUpHeadless(
            rt,
            {.frameTime = 1.0 / 60.0, .project = true, .input = true, .scene = "SampleScene"})) {
        state.SkipWithError("SampleScene cannot be loaded");
        return;
    }
    vr::testing_support::stepFrames(rt, 60);  // settle: first ticks done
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
