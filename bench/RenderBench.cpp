// The GLES renderer on a scene shaped like a run: about 120 objects over 20 meshes, a sky, fog,
// the curved-world bend, three HUD texts, trails, a particle emitter and the lens-distortion
// pass, at 960 x 540. Run it as a 2-core phone would be:
//   SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 taskset -c 0,1 volley_bench
//   --benchmark_filter=Render
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "bench/ProcessClock.h"
#include "platform/app/Runtime.h"
#include "platform/content/MeshData.h"
#include "platform/content/TextureData.h"
#include "platform/render/GlesRenderer.h"
#include "platform/render/GlesWindow.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"

namespace vr {
namespace {

// Measures drawing through a real GLES window, once as a steady run of frames and once as a cold
// start. Both benchmarks open the window with openWindow, create the renderer from it and fill a
// Runtime with buildRunLikeScene. Each frame then steps the Runtime and hands its renderFrame to
// the renderer, and glFinish waits for the drawing before the clock is read. Times are taken by
// hand and passed to SetIterationTime, which is why both are registered with UseManualTime.
constexpr int kWidth = 960, kHeight = 540;

struct Movers {
    // Not owned: the pointers hold only while the scene built in the Runtime lives.
    std::vector<SceneObject*> objects;
};

// Builds the benchmark scene into `rt`; returns the objects that carry trails.
Movers buildRunLikeScene(Runtime& rt) {
    Scene& s = rt.replaceScene(rt.makeScene("bench"));
    // Fetched after the scene is replaced, so these settings land on the new scene.
    Graphics& g = rt.scene().graphics();
    auto sky = std::make_shared<Material>();
    sky->shader = Material::Shader::Sky;
    sky->setTexture(Material::kMainTex, makeTexture("sky", {{"kind", "gradient"},
                                                            {"width", 1},
                                                            {"top", "#3a7bd5"},
                                                            {"bottom", "#d9ecff"}}));
    g.skyMaterial = sky;
    g.fogColor = {0.75f, 0.82f, 0.9f, 1};
    g.fogDensity = 0.012f;
    g.setGlobalVector(g.properties.id("_Curvature"), {0, 0.0005f, 0, 0});

    SceneObject& cam = s.create("camera");
    cam.setTag("MainCamera");
    cam.setLocalPosition({0, 4, -8});
    cam.setLocalRotation(quatFromEuler({12, 0, 0}));
    cam.add<Camera>();
    cam.add<LensDistortion>().amount = 0.3f;
    SceneObject& sun = s.create("sun");
    sun.setLocalRotation(quatFromEuler({50, 30, 0}));
    auto& light = sun.add<Light>();
    light.kind = Light::Kind::Directional;
    light.color = {1.1f, 1.05f, 0.95f, 1};

    nlohmann::json colors = nlohmann::json::array();
    // A 5 by 5 spread: red grows with i % 5 and green with i / 5, from (0.2, 0.3, 0.4) at 0 to
    // (0.8, 0.7, 0.4) at 24.
    for (int i = 0; i < 25; ++i) colors.push_back({0.2 + 0.15 * (i % 5), 0.3 + 0.1 * (i / 5), 0.4});
    auto palette = makeTexture("palette", {{"kind", "palette"}, {"colors", colors}});
    auto diffuse = std::make_shared<Material>();
    diffuse->setTexture(Material::kMainTex, palette);
    // Shows a fifth of the texture each way, the size of one tile; the items' offsets below then
    // choose the tile.
    diffuse->setTextureScale(Material::kMainTex, Vec2(0.2f));
    auto plain = std::make_shared<Material>();

    std::vector<MeshDataRef> meshes;
    for (const char* kind :
         {"box", "sphere", "cylinder", "cone", "capsule", "torus", "plane", "quad"})
        meshes.push_back(builtinMesh(kind));
    // Fills up from the 8 built-in shapes to 20 with 12 rocks, each from its own seed so that no
    // two share a recipe.
    for (int i = 0; meshes.size() < 20; ++i)
        meshes.push_back(makeMesh("rock" + std::to_string(i),
                                  {{"kind", "rock"}, {"seed", i + 1}, {"subdivisions", 1}}));

    SceneObject& ground = s.create("ground");
    ground.setLocalScale({12, 1, 200});
    ground.setLocalPosition({0, 0, 90});
    auto& gr = ground.add<MeshRenderer>();
    // Enough rows that the curved-world bend, applied per vertex, bends the road smoothly.
    gr.mesh = makeMesh("road", {{"kind", "plane"}, {"segments", {1, 48}}});
    gr.setSharedMaterial(diffuse);
    for (int i = 0; i < 118; ++i) {
        SceneObject& o = s.create("item");
        const float z = float(i) * 1.6f;
        // 7 and 11 have no common factor, so the items visit all 11 columns from -5 to 5 before
        // repeating: x is -5, 2, -2 for the first three.
        o.setLocalPosition({float((i * 7) % 11) - 5.0f, 0.6f, z});
        o.setLocalRotation(quatFromEuler({0, float(i * 37 % 360), 0}));
        auto& mr = o.add<MeshRenderer>();
        mr.mesh = meshes[size_t(i) % meshes.size()];
        mr.setSharedMaterial(i % 3 == 0 ? plain : diffuse);
        // Own copies with their own tile, as the dressing behaviours make them.
        Material& own = mr.ownMaterial();
        // Steps of 0.2 match the texture scale. Item 7 gets (0.4, 0.2), and the choice repeats
        // after 25 items. Changing the own copy leaves the shared material, and so the other
        // items, as they were.
        own.setTextureOffset(Material::kMainTex, {0.2f * float(i % 5), 0.2f * float((i / 5) % 5)});
        // Every third item uses the untextured material, so its colour comes from here. The hue
        // stays below 1, as the last such item is 117 of 118.
        if (i % 3 == 0) own.color = colorFromHsv(float(i) / 118.0f, 0.6f, 0.9f);
    }
    Movers movers;
    for (int i = 0; i < 6; ++i) {
        SceneObject& b = s.create("bullet");
        auto& t = b.add<Trail>();
        t.startColor = colorFromHsv(float(i) / 6.0f, 1, 1);
        t.time = 0.4f;
        // Left at the origin here; moveTrails gives the bullets their places.
        movers.objects.push_back(&b);
    }
    SceneObject& fire = s.create("fire");
    fire.setLocalPosition({2, 0.5f, 10});
    auto& p = fire.add<Particles>();
    p.rate = 60;
    p.startColor = {1, 0.6f, 0.1f, 1};
    p.endColor = {1, 0.1f, 0, 0};
    const char* texts[] = {"Player : 100", "Power: 120", "LEVEL: 3\nSpain : 4/30"};
    const Vec2 anchors[] = {{0, 0}, {1, 0}, {0.5f, 0}};
    for (int i = 0; i < 3; ++i) {
        SceneObject& o = s.create("text");
        auto& td = o.add<TextDisplay>();
        td.text = texts[i];
        td.place.anchor = anchors[i];
        // Offsets point inward from the anchor: right by 12 at the left edge, left by 12 at the
        // right edge, none in the middle.
        td.place.offset = {i == 1 ? -12.0f : i == 0 ? 12.0f : 0.0f, 12};
    }
    // Started only once the whole scene is built, so a starting object finds the others in place.
    for (SceneObject* o : s.roots()) s.start(*o);
    return movers;
}

void moveTrails(const Movers& m, float t) {
    for (size_t i = 0; i < m.objects.size(); ++i) {
        // Adding the index sets the bullets apart, in their swing and by 5 units along z. z runs
        // from 6 to 46 and then starts over: at t = 1 bullet 0 is at 26, while bullet 5 has
        // wrapped round to 11.
        const float a = t * 3 + float(i);
        m.objects[i]->setLocalPosition({std::sin(a) * 4, 1.5f + 0.5f * std::cos(a * 2),
                                        6 + std::fmod(t * 20 + float(i) * 5, 40)});
    }
}

std::unique_ptr<GlesWindow> openWindow(std::string& error) {
    // A driver already chosen by hint or environment wins; offscreen is only the default. It must
    // be set before the window is opened, as SDL reads it when video starts.
    if (!SDL_GetHint(SDL_HINT_VIDEODRIVER) && !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    WindowDef def;
    def.width = kWidth;
    def.height = kHeight;
    // With vsync on, the swap would wait for the display and the frame rate would show its
    // refresh, not the renderer.
    def.vsync = false;
    return GlesWindow::open(def, error);
}

void BM_RenderRunScene(benchmark::State& state) {
    std::string error;
    auto window = openWindow(error);
    // Without a window the renderer stays null and `error` keeps the window's message, so one
    // check covers both failures. The renderer is declared after the window and so is destroyed
    // before it.
    std::unique_ptr<GlesRenderer> renderer =
        window ? GlesRenderer::create(*window, error) : nullptr;
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    Runtime rt;
    // Scene time moves on by the same amount each frame, however slow the drawing, so each run
    // draws the same 300 frames: 5 seconds of play.
    rt.clock().setFixedFrameTime(1.0 / 60.0);
    const Movers movers = buildRunLikeScene(rt);
    for (int i = 0; i < 10; ++i) {  // uploads and shader warm-up stay out of the figures
        rt.step(1.0 / 60.0);
        renderer->render(rt.renderFrame());
    }
    // Waits for the warm-up's drawing, which would otherwise be charged to the first timed frame.
    glFinish();
    std::vector<double> frames;
    double drawCalls = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Moved before the step, so that the step and the frame drawn from it see the new places.
        moveTrails(movers, rt.clock().time());
        rt.step(1.0 / 60.0);
        renderer->render(rt.renderFrame());
        glFinish();  // the software rasteriser works behind the calls; count its work too
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        frames.push_back(s);
        drawCalls += renderer->drawCalls();
    }
    std::sort(frames.begin(), frames.end());
    // With 300 frames this is entry 150 of the sorted times. The fixed iteration count also means
    // the list is not empty here.
    state.counters["fps_median"] = 1.0 / frames[frames.size() / 2];
    state.counters["draw_calls"] = drawCalls / double(frames.size());
    // From the last frame alone, while draw_calls is the mean of all timed frames; both are read
    // before the extra frame below.
    state.counters["instances"] = renderer->lastFrame().instances;
    if (const char* shot = std::getenv("VR_BENCH_SCREENSHOT")) {
        // Asked for before drawing, since it applies to the next frame. This frame comes after the
        // timed loop and is in none of the figures.
        renderer->keepNextFrame();
        renderer->render(rt.renderFrame());
        renderer->screenshot(shot);
    }
}
BENCHMARK(BM_RenderRunScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// From nothing to the first presented frame: video start, window, context, shaders, font,
// scene, first draw and swap. The first run also reports the time since the process began.
void BM_RenderFirstFrame(benchmark::State& state) {
    // Later passes would count the earlier ones in the time since the process began. Benchmarks
    // that ran before this one count too, so filter to this one alone for a true start-up figure.
    bool first = true;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::string error;
        auto window = openWindow(error);
        std::unique_ptr<GlesRenderer> renderer =
            window ? GlesRenderer::create(*window, error) : nullptr;
        if (!renderer) {
            state.SkipWithError(error.c_str());
            return;
        }
        {
            // Lives in its own block so that the scene is gone before the renderer and window are.
            // That happens before the time is taken, so its teardown is part of the figure.
            Runtime rt;
            buildRunLikeScene(rt);
            rt.step(1.0 / 60.0);
            renderer->render(rt.renderFrame());
            glFinish();
            if (first)
                state.counters["since_process_start_s"] = vr::bench::secondsSinceProcessStart();
            first = false;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        // Closed after the time is taken, the renderer first because it was created from the
        // window. The next pass opens both anew.
        renderer.reset();
        window.reset();
    }
}
BENCHMARK(BM_RenderFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vr
