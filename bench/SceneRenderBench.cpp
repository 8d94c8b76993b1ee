// The real run scene through the GLES backend, played by the autoplayer: the game's own frame
// (input, step, render, present) 1,200 times at a fixed 1/60 s, as fast as it goes. Run it as a
// 2-core phone would be (scripts/bench does):
//   LP_NUM_THREADS=2 taskset -c 0,1 volley_bench --benchmark_filter=Scene
// Offscreen by default; SDL_VIDEODRIVER=x11 under xvfb-run draws into a real window.
// VR_BENCH_SIZE=WxH sets the window (960x540), VR_BENCH_SKIP=sky,opaque,transparent,effects,
// texts,ui,post leaves passes out to measure what each costs (light-culling: every batch runs
// every point light), and VR_BENCH_SCREENSHOT=FILE
// writes frame VR_BENCH_SHOT_FRAME (600) for comparing pictures between builds;
// VR_BENCH_FRAMES=N plays N frames instead of 1,200; VR_BENCH_SMOOTH=1 or 0 turns the edge
// smoothing on or off whatever the rasteriser; VR_BENCH_PRESENT_SCALE=0 leaves the scaling of a
// lowered resolution to the post pass even where the window's presentation could do it.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay/Autoplayer.h"
#include "bench/ProcessClock.h"
#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/render/GlesRenderer.h"
#include "platform/render/GlesWindow.h"
#include "platform/render/Screenshot.h"

namespace vr {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// CPU seconds used by every thread of this process so far: steadier than the wall clock on a
// shared machine, and on two cores half of it is the least a frame can take.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The process's resident memory now and at its peak, in MB.
void residentMegabytes(double& now, double& peak) {
    std::ifstream status("/proc/self/status");
    std::string line;
    now = peak = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) now = std::stod(line.substr(6)) / 1024.0;
        if (line.rfind("VmHWM:", 0) == 0) peak = std::stod(line.substr(6)) / 1024.0;
    }
}

// Resident pages that belong to no file: the heaps, buffers, compiled shader code, stacks and
// libraries' written data. The rest of the resident size is file pages (library code, read-only
// data), which the kernel can drop and read again, and memory shared with the display.
double anonymousMegabytes() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
        if (line.rfind("Anonymous:", 0) == 0) return std::stod(line.substr(10)) / 1024.0;
    return 0;
}

void countMemory(benchmark::State& state) {
    double rss = 0, peak = 0;
    residentMegabytes(rss, peak);
    state.counters["rss_mb"] = rss;
    state.counters["peak_rss_mb"] = peak;
    state.counters["anon_mb"] = anonymousMegabytes();
}

void windowSize(int& w, int& h) {
    w = 960;
    h = 540;
    if (const char* s = std::getenv("VR_BENCH_SIZE")) std::sscanf(s, "%dx%d", &w, &h);
}

std::unique_ptr<GlesWindow> openWindow(std::string& error) {
    if (!SDL_GetHint(SDL_HINT_VIDEODRIVER) && !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    WindowDef def;
    windowSize(def.width, def.height);
    def.vsync = false;
    return GlesWindow::open(def, error);
}

// The passes left in when those named in `skip` (a comma-separated list) are left out.
GlesRenderer::Passes passesWithout(const char* skip) {
    GlesRenderer::Passes p;
    if (!skip) return p;
    std::stringstream list(skip);
    std::string name;
    while (std::getline(list, name, ',')) {
        if (name == "sky") p.sky = false;
        if (name == "opaque") p.opaque = false;
        if (name == "transparent") p.transparent = false;
        if (name == "effects") p.effects = false;
        if (name == "texts") p.texts = false;
        if (name == "ui") p.ui = false;
        if (name == "post") p.post = false;
        if (name == "light-culling") p.allLightsEverywhere = true;
    }
    return p;
}

GlesRenderer::Passes passesFromEnvironment() {
    return passesWithout(std::getenv("VR_BENCH_SKIP"));
}

// The game's window backend without input, sound or pacing: it draws, waits for the software
// rasteriser to finish (so its work is counted in the frame it belongs to) and presents, timing
// the drawing and the presenting apart.
class BenchBackend final : public AppBackend {
public:
    std::unique_ptr<GlesWindow> window;
    std::unique_ptr<GlesRenderer> renderer;
    double drawSeconds = 0, swapSeconds = 0;  // of the last frame
    long long shotFrame = 0;
    std::string shotPath;

    // As the game's window backend does, while the content loads on the other thread.
    bool prepare(std::string& error) override {
        const auto t0 = Clock::now();
        renderer = GlesRenderer::create(*window, error);
        if (!renderer) return false;
        renderer->passes = passesFromEnvironment();
        if (const char* smooth = std::getenv("VR_BENCH_SMOOTH"))
            renderer->edgeSmoothing = std::string(smooth) == "1";
        if (const char* scale = std::getenv("VR_BENCH_PRESENT_SCALE"))
            renderer->presentScaling = std::string(scale) != "0";
        if (!std::getenv("VR_BENCH_NO_WARM_UP")) renderer->warmUp();
        rendererSeconds = since(t0);
        return true;
    }
    double rendererSeconds = 0;  // building the renderer and its warm-up

    bool poll(Runtime& rt) override {
        window->drawableSize(rt.screen().width, rt.screen().height);
        return true;
    }
    double elapsed() override { return 1.0 / 60.0; }
    // Set for a paired run: each frame is drawn with both sets of passes, in turns, and timed.
    std::optional<GlesRenderer::Passes> pairA, pairB;
    std::vector<double> pairedA, pairedB;

    void present(Runtime& rt, long long frame, bool) override {
        if (pairA) {
            const RenderFrame f = rt.renderFrame();
            for (int k = 0; k < 2; ++k) {
                const bool a = (k == 0) == (frame % 2 == 0);
                renderer->passes = a ? *pairA : *pairB;
                const auto t0 = Clock::now();
                renderer->draw(f);
                glFinish();
                (a ? pairedA : pairedB).push_back(since(t0));
            }
            window->swap();
            return;
        }
        const bool shot = frame == shotFrame && !shotPath.empty();
        auto t0 = Clock::now();
        renderer->draw(rt.renderFrame());
        glFinish();
        drawSeconds = since(t0);
        if (shot) {
            if (!writePng(shotPath, renderer->readFrame()))
                std::fprintf(stderr, "cannot write %s\n", shotPath.c_str());
        }
        t0 = Clock::now();
        window->swap();
        glFinish();
        swapSeconds = since(t0);
    }
};

struct Game {
    std::unique_ptr<Application> app;
    BenchBackend* backend = nullptr;
    std::string error;
    std::filesystem::path dataDir;

    // Seconds spent opening the window and context, building and warming up the renderer, and
    // starting the game (content and scene, while the renderer is built on the other thread).
    double windowSeconds = 0, rendererSeconds = 0, startSeconds = 0;

    Game() {
        auto t0 = Clock::now();
        auto b = std::make_unique<BenchBackend>();
        b->window = openWindow(error);
        if (!b->window) return;
        windowSeconds = since(t0);
        backend = b.get();
        char dir[] = "/tmp/volley-bench-XXXXXX";
        if (mkdtemp(dir)) dataDir = dir;
        AppOptions o;
        o.scene = "SampleScene";
        o.frameTime = 1.0 / 60.0;
        o.seed = 7;
        o.ads = false;
        o.mute = true;
        o.noBrowser = true;
        o.vsync = false;
        o.dataDir = dataDir.string();
        windowSize(o.width, o.height);
        app = std::make_unique<Application>(std::move(o), std::move(b));
        app->addInputSource(
            [play = Autoplayer{}](Runtime& rt) mutable { play(rt.scene(), rt.input(), rt.ads()); });
        app->runtime().reports().setQuiet(true);
        // Set-up code reads the screen before the first frame, as in the game.
        backend->window->drawableSize(app->runtime().screen().width,
                                      app->runtime().screen().height);
        t0 = Clock::now();
        if (auto failed = app->start()) {
            error = "the run scene cannot be started";
            app.reset();
            backend = nullptr;
            return;
        }
        startSeconds = since(t0);
        rendererSeconds = backend->rendererSeconds;
    }
    ~Game() {
        app.reset();
        std::error_code ec;
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
    }
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double median(const std::vector<double>& v) {
    return percentile(v, 0.5);
}

// 1,200 frames of the run scene; the frame time is the whole frame: the autoplayer's input,
// the step, the drawing and the present.
void BM_SceneRender(benchmark::State& state) {
    Game game;
    if (!game.app) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    BenchBackend& b = *game.backend;
    if (const char* shot = std::getenv("VR_BENCH_SCREENSHOT")) {
        b.shotPath = shot;
        const char* at = std::getenv("VR_BENCH_SHOT_FRAME");
        b.shotFrame = at ? std::atoll(at) : 600;
    }
    const char* count = std::getenv("VR_BENCH_FRAMES");
    const int kFrames = std::max(count ? std::atoi(count) : 1200, 120);
    constexpr int kSettle = 60;  // the first second's frames are warm-up
    std::vector<double> frame, draw, swap, sim;
    std::vector<int> slowFrames;
    int slow = 0;
    double worst = 0, cpu = 0;
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        frame.clear();
        draw.clear();
        swap.clear();
        sim.clear();
        for (int i = 0; i < kFrames; ++i) {
            const auto t0 = Clock::now();
            if (!game.app->frame()) {
                state.SkipWithError("the game stopped");
                return;
            }
            const double s = since(t0);
            frame.push_back(s);
            draw.push_back(b.drawSeconds);
            swap.push_back(b.swapSeconds);
            sim.push_back(s - b.drawSeconds - b.swapSeconds);
            if (i >= kSettle) {
                worst = std::max(worst, s);
                if (s > 1.0 / 30.0) {
                    ++slow;
                    slowFrames.push_back(i);
                }
            }
        }
        cpu = (processCpuSeconds() - cpu0) / kFrames;
        double total = 0;
        for (double s : frame) total += s;
        state.SetIterationTime(total);
    }
    // Where the slow frames went, for finding what makes them slow.
    for (int i : slowFrames)
        std::fprintf(stderr, "slow frame %d: %.1f ms (draw %.1f, present %.1f, the rest %.1f)\n", i,
                     frame[size_t(i)] * 1e3, draw[size_t(i)] * 1e3, swap[size_t(i)] * 1e3,
                     sim[size_t(i)] * 1e3);
    const double med = median(frame);
    state.counters["median_ms"] = med * 1e3;
    state.counters["p99_ms"] = percentile(frame, 0.99) * 1e3;
    state.counters["fps_median"] = 1.0 / med;
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["over_33ms"] = slow;
    state.counters["draw_ms"] = median(draw) * 1e3;
    state.counters["present_ms"] = median(swap) * 1e3;
    state.counters["sim_ms"] = median(sim) * 1e3;
    state.counters["cpu_ms"] = cpu * 1e3;
    state.counters["draw_calls"] = b.renderer->lastFrame().drawCalls;
    state.counters["triangles"] = b.renderer->lastFrame().triangles;
    state.counters["scaled_present"] = b.renderer->lastFrame().scaledPresent;
    countMemory(state);
}
BENCHMARK(BM_SceneRender)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The same frames drawn twice, with the passes VR_BENCH_SKIP leaves out (A) and with those
// VR_BENCH_AB leaves out (B), in turns: on a shared machine the ratio of the two is far
// steadier than two runs a minute apart.
void BM_ScenePaired(benchmark::State& state) {
    Game game;
    if (!game.app) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    BenchBackend& b = *game.backend;
    b.pairA = passesWithout(std::getenv("VR_BENCH_SKIP"));
    b.pairB = passesWithout(std::getenv("VR_BENCH_AB"));
    const char* count = std::getenv("VR_BENCH_FRAMES");
    const int frames = std::max(count ? std::atoi(count) : 1200, 120);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < frames; ++i) game.app->frame();
        state.SetIterationTime(since(t0));
    }
    std::vector<double> ratio;
    for (size_t i = 60; i < b.pairedA.size(); ++i) ratio.push_back(b.pairedB[i] / b.pairedA[i]);
    const std::vector<double> a(b.pairedA.begin() + 60, b.pairedA.end()),
        bb(b.pairedB.begin() + 60, b.pairedB.end());
    state.counters["a_ms"] = median(a) * 1e3;
    state.counters["b_ms"] = median(bb) * 1e3;
    state.counters["b_minus_a_ms"] = (median(bb) - median(a)) * 1e3;
    state.counters["b_over_a"] = median(ratio);
}
BENCHMARK(BM_ScenePaired)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// From process start to the run scene's first finished frame: video start, window, context,
// shaders, font, content, scene and the first draw. Meaningful only as the first case of a
// process (scripts/bench runs it alone, with the shader cache off). start_s is the whole start:
// the content and scene on one thread while renderer_s (the renderer and its warm-up draws)
// runs on this one; VR_BENCH_NO_WARM_UP=1 leaves the warm-up out, to see what it saves.
void BM_SceneFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Game game;
        if (!game.app) {
            state.SkipWithError(game.error.c_str());
            return;
        }
        game.app->frame();
        state.counters["since_process_start_s"] = vr::bench::secondsSinceProcessStart();
        state.counters["window_s"] = game.windowSeconds;
        state.counters["renderer_s"] = game.rendererSeconds;
        state.counters["start_s"] = game.startSeconds;
        state.counters["first_draw_s"] = game.backend->drawSeconds;
        state.SetIterationTime(since(t0));
    }
}
BENCHMARK(BM_SceneFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// What the driver costs before the game draws anything: a window and its GLES context,
// cleared and presented for a second's frames.
void BM_EmptyWindowMemory(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        auto window = openWindow(error);
        if (!window) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (int i = 0; i < 60; ++i) {
            glClearColor(0.2f, 0.3f, 0.4f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            window->swap();
        }
        glFinish();
        countMemory(state);
    }
}
BENCHMARK(BM_EmptyWindowMemory)->Iterations(1);

// The driver's part of the game's memory without any of the game's content: the same window,
// with the renderer built (its programs, font and post target) and warmed up as at start-up,
// then a second of frames of nothing. What the run scene adds above this is the content, the
// scene and the driver's copies of its meshes and textures.
void BM_RendererOnlyMemory(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        auto window = openWindow(error);
        auto renderer = window ? GlesRenderer::create(*window, error) : nullptr;
        if (!renderer) {
            state.SkipWithError(error.c_str());
            return;
        }
        renderer->warmUp();
        Runtime empty;  // no scene loaded
        for (int i = 0; i < 60; ++i) renderer->render(empty.renderFrame());
        glFinish();
#if defined(__GLIBC__)
        malloc_trim(0);  // as the game does after its first frames
#endif
        countMemory(state);
    }
}
BENCHMARK(BM_RendererOnlyMemory)->Iterations(1);

}  // namespace
}  // namespace vr
