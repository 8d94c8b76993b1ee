// How fast --verify checks a recorded run: two minutes (7,200 frames at 1/60 s) that the
// autoplayer played from a direct launch, kept as the replays of the runs it played (a level is
// won or lost in under a minute, and each reload is a run of its own). The content is loaded
// once, outside the timed part; its loading, with the content's identity, is timed apart.
//
// Counters: real_time_x, how many times faster than the game time the replays play by the wall
// clock (the goal is 1,000 or more on one core), cpu_time_x the same by this thread's processor
// time (what a shared machine's other programs do not change); frames; bytes, the replays' size.
#include <time.h>

#include <vector>

#include <benchmark/benchmark.h>

#include "autoplay/Autoplayer.h"
#include "platform/ads/HouseAds.h"
#include "platform/app/Runtime.h"
#include "platform/content/ContentLibrary.h"
#include "platform/scene/Scene.h"
#include "tests/support/Headless.h"

namespace {

constexpr int kRecordedFrames = 7200;
constexpr double kFrameTime = 1.0 / 60.0;

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

bool setUpContent(vr::Runtime& rt) {
    return vr::testing_support::setUpHeadless(
        rt, {.frameTime = kFrameTime, .project = true, .input = true});
}

// The replays of the runs of two minutes of autoplay, made once.
const std::vector<std::vector<uint8_t>>& recordedRuns() {
    static const std::vector<std::vector<uint8_t>> runs = [] {
        std::vector<std::vector<uint8_t>> out;
        vr::Runtime rt;
        if (!setUpContent(rt)) return out;
        rt.recordingDone = [&out](const std::vector<uint8_t>& bytes) { out.push_back(bytes); };
        static_cast<vr::SeededRandom&>(rt.random()).reseed(3);
        rt.setLaunchSeed(3);
        rt.ads().settings.autoCloseSeconds = 3;
        if (!rt.loadSceneNow("SampleScene")) return out;
        vr::Autoplayer play;
        for (int i = 0; i < kRecordedFrames; ++i) {
            play(rt.scene(), rt.input(), rt.ads());
            rt.step(0);
        }
        rt.quit();
        return out;
    }();
    return runs;
}

void VerifyReplays(benchmark::State& state) {
    const auto& runs = recordedRuns();
    if (runs.empty()) {
        state.SkipWithError("the runs could not be recorded");
        return;
    }
    vr::Runtime rt;
    if (!setUpContent(rt)) {
        state.SkipWithError("the content cannot be loaded");
        return;
    }
    uint64_t frames = 0;
    size_t bytes = 0;
    const double cpu0 = threadSeconds();
    for (auto _ : state) {
        frames = 0;
        bytes = 0;
        for (const auto& run : runs) {
            if (!rt.playReplayNow(run).empty()) {
                state.SkipWithError("a recorded run cannot be played");
                return;
            }
            while (!rt.playbackOver()) rt.step(0);
            frames += rt.playedBackFrames();
            bytes += run.size();
        }
    }
    const double cpu = threadSeconds() - cpu0;
    const double seconds = double(frames) * kFrameTime;
    state.counters["cpu_time_x"] = seconds * double(state.iterations()) / cpu;
    state.counters["frames"] = double(frames);
    state.counters["runs"] = double(runs.size());
    state.counters["bytes"] = double(bytes);
    state.counters["real_time_x"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(VerifyReplays)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What --verify does before the first frame: the project, the input, the content's identity
// and the run scene's first build.
void VerifyContentLoad(benchmark::State& state) {
    for (auto _ : state) {
        vr::Runtime rt;
        if (!setUpContent(rt) || !rt.loadSceneNow("SampleScene")) {
            state.SkipWithError("the content cannot be loaded");
            return;
        }
        benchmark::DoNotOptimize(rt.contentId());
    }
}
BENCHMARK(VerifyContentLoad)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
