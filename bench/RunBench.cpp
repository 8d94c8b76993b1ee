// The run scene simulated headless at a fixed 1/60 s frame: the cost of an ordinary frame and of
// the worst one (a frame that creates and populates a segment), with nobody playing and with the
// autoplayer playing (volleys, hits, pickups, a won level and its reload).
//
// Each frame is timed twice: by the wall clock, and by this thread's processor time, which does
// not count the time other programs on a shared machine take the core away (the wall clock's
// worst frame on a busy machine is mostly that).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "autoplay/Autoplayer.h"
#include "hazards/ShootAtPlayer.h"
#include "platform/ads/HouseAds.h"
#include "platform/app/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "run/PlayerScriptPlatformer.h"
#include "tests/support/Headless.h"

namespace {

double threadMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) * 1e-3;
}

// The frames' times, wall and processor, in microseconds.
struct FrameTimes {
    struct Timed {
        double wall, cpu;
    };
    std::vector<double> wall, cpu;

    // Runs `frame` once and times it; the benchmark's iteration takes the wall time.
    template <class F>
    static Timed time(benchmark::State& state, F&& frame) {
        const double c0 = threadMicros();
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        const auto t1 = std::chrono::steady_clock::now();
        const Timed t{std::chrono::duration<double, std::micro>(t1 - t0).count(),
                      threadMicros() - c0};
        state.SetIterationTime(t.wall * 1e-6);
        return t;
    }
    void keep(Timed t) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }

    void report(benchmark::State& state) {
        if (wall.empty()) return;
        std::sort(wall.begin(), wall.end());
        std::sort(cpu.begin(), cpu.end());
        state.counters["median_us"] = wall[wall.size() / 2];
        state.counters["p99_us"] = wall[wall.size() * 99 / 100];
        state.counters["worst_us"] = wall.back();
        state.counters["over_1ms"] =
            double(wall.end() - std::upper_bound(wall.begin(), wall.end(), 1000.0));
        state.counters["cpu_median_us"] = cpu[cpu.size() / 2];
        state.counters["cpu_worst_us"] = cpu.back();
    }
};

bool setUpRun(vr::Runtime& rt, benchmark::State& state) {
    if (vr::testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                .project = true,
                                                .input = true,
                                                .seed = 1,
                                                .scene = "SampleScene"}))
        return true;
    state.SkipWithError("SampleScene cannot be loaded");
    return false;
}

void RunSceneFrames(benchmark::State& state) {
    vr::Runtime rt;
    if (!setUpRun(rt, state)) return;
    vr::testing_support::stepFrames(rt, 60);  // settle: first ticks done
    FrameTimes times;
    for (auto _ : state) times.keep(FrameTimes::time(state, [&] { rt.step(0); }));
    times.report(state);
    state.counters["objects"] = double(rt.scene().objectCount());
}
BENCHMARK(RunSceneFrames)->UseManualTime()->Iterations(3600)->Unit(benchmark::kMicrosecond);

// What the autoplayer did, read off the run record frame by frame.
struct PlayCount {
    const vr::PlayerScriptPlatformer* run = nullptr;
    float shotAt = 0;
    int level = 0, points = 0, life = 0;
    double volleys = 0, hits = 0, pickups = 0, reloads = 0;
    double maxRocks = 0, maxEnemies = 0;  // hazards alive at once

    void look(vr::Runtime& rt) {
        double rocks = 0, enemies = 0;
        rt.scene().forEachObject([&](vr::SceneObject& o) {
            rocks += o.templateName() == "Boulder" || o.templateName() == "Firework";
            enemies += o.find<vr::ShootAtPlayer>() != nullptr;
        });
        maxRocks = std::max(maxRocks, rocks);
        maxEnemies = std::max(maxEnemies, enemies);
        vr::SceneObject* player = rt.scene().findWithTag("Player").get();
        const auto* now = player ? player->find<vr::PlayerScriptPlatformer>() : nullptr;
        if (!now) return;
        if (now != run) {
            reloads += run != nullptr;
            run = now;
        } else {
            const bool tossed = now->motion.youCanShootNow != shotAt;
            const int scored = now->score.PlayerLevel - level;
            volleys += tossed;
            hits += scored;
            // Power that neither a hit nor a toss explains, and any life gained, came from
            // pickups; a frame with a toss in it is not counted.
            if (!tossed && now->score.Points - points - 30 * scored > 0) ++pickups;
            if (now->score.PlayerLife > life) ++pickups;
        }
        shotAt = now->motion.youCanShootNow;
        level = now->score.PlayerLevel;
        points = now->score.Points;
        life = now->score.PlayerLife;
    }
};

// Two minutes of level-1 play by the autoplayer, through a won level and into the next, with the
// track's enemies, rocks and moving obstacles (the most alive at once are counted). The
// frame that swaps in the reloaded scene (the end of the loading screen) is left out of the
// frame figures and reported on its own as reload_us.
void RunSceneAutoplayed(benchmark::State& state) {
    vr::Runtime rt;
    if (!setUpRun(rt, state)) return;
    // As in a headless game: an advert card past level 1 closes by itself.
    rt.ads().settings.autoCloseSeconds = 3;
    vr::Autoplayer autoplayer;
    PlayCount count;
    auto frame = [&] {
        autoplayer(rt.scene(), rt.input(), rt.ads());
        rt.step(0);
    };
    for (int i = 0; i < 60; ++i) {  // settle: first ticks done
        frame();
        count.look(rt);
    }
    FrameTimes times;
    double reload = 0;
    for (auto _ : state) {
        const vr::Scene* before = &rt.scene();
        const FrameTimes::Timed t = FrameTimes::time(state, frame);
        if (&rt.scene() == before)
            times.keep(t);
        else
            reload = std::max(reload, t.wall);
        count.look(rt);
    }
    times.report(state);
    state.counters["reload_us"] = reload;
    state.counters["volleys"] = count.volleys;
    state.counters["hits"] = count.hits;
    state.counters["pickups"] = count.pickups;
    state.counters["reloads"] = count.reloads;
    state.counters["max_rocks"] = count.maxRocks;
    state.counters["max_enemies"] = count.maxEnemies;
}
BENCHMARK(RunSceneAutoplayed)->UseManualTime()->Iterations(7200)->Unit(benchmark::kMicrosecond);

}  // namespace
