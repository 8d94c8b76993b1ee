// The browser's side of the main loop: the page's animation callback runs one
// Application::frame() and returns, so nothing may block; the progress store's folder lives in
// memory and is copied to the browser's lasting storage after every flush (web/pre.js).
#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>

#include "platform/app/Application.h"
#include "platform/app/MainLoop.h"
#include "platform/app/Runtime.h"
#include "platform/input/Input.h"
#include "platform/store/OptionsFile.h"
#include "platform/store/RunStore.h"
#include "platform/store/SettingsStore.h"

namespace vr {

namespace {

struct WebRun {
    std::unique_ptr<Application> app;
    long long frames = 0;
    double firstFrameAt = 0;  // ms since the page started loading
};

// The run the page's callbacks reach: the page's own keys (a remote's Back, Menu and media keys,
// keys the browser sends without a code) come through vr_page_key, which has no argument to
// carry it. Set once the main loop starts; never freed, as the loop never ends on its own.
WebRun* pageRun = nullptr;

void copyStoreToLastingStorage() {
    EM_ASM(if (Module.vrSyncStore) Module.vrSyncStore(););
}

void frameCallback(void* arg) {
    auto* run = static_cast<WebRun*>(arg);
    const bool more = run->app->frame();
    if (++run->frames == 1) {
        run->firstFrameAt = emscripten_performance_now();
        std::printf("volley-run: first frame at %.0f ms\n", run->firstFrameAt);
        // The page puts its own controls away: none may lie over the game's picture.
        EM_ASM(if (Module.vrStarted) Module.vrStarted(););
    }
    if (more) return;
    emscripten_cancel_main_loop();
    const int status = run->app->finish();
    const double seconds = (emscripten_performance_now() - run->firstFrameAt) / 1000.0;
    const long long frames = run->frames;
    // The page keeps showing the last frame, so the window (and the run) stay; the flight
    // recorder's last lines come out before the end line.
    run->app->runtime().trace().close();
    std::printf("volley-run: ended with status %d after %lld frames, %.1f frames per second\n",
                status, frames, frames > 1 && seconds > 0 ? double(frames - 1) / seconds : 0.0);
    std::fflush(stdout);
    EM_ASM(
        {
            if (Module.vrEnded) Module.vrEnded($0);
        },
        status);
}

}  // namespace

int runMainLoop(std::unique_ptr<Application> app) {
    app->runtime().store().committed = copyStoreToLastingStorage;
    app->runtime().options().committed = copyStoreToLastingStorage;
    // A daily run or a quit to the title keeps a run without flushing the progress.
    if (RunStore* runs = app->runtime().runs()) runs->committed = copyStoreToLastingStorage;
    // Start-up may already have set a damaged file aside or written the store.
    copyStoreToLastingStorage();
    auto* run = new WebRun{std::move(app)};
    pageRun = run;
    // The page's animation callback paces the frames; without vsync they run back to back (a
    // measure of the game's own speed).
    const bool vsync = run->app->appOptions().vsync;
    emscripten_set_main_loop_arg(frameCallback, run, 0, false);
    if (!vsync) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    // The loop holds the game from here on; main returns to the browser.
    return 0;
}

}  // namespace vr

// A key the page hands to the game by the game's own name ("back", "menu", "play pause",
// "return", ...): `down` non-zero for a press, zero for its release. An unknown name or a call
// before the game runs is dropped.
extern "C" EMSCRIPTEN_KEEPALIVE void vr_page_key(const char* name, int down) {
    if (!vr::pageRun || !name) return;
    const vr::Key key = vr::keyFromName(name);
    if (key == vr::Key::Unknown) return;
    vr::InputEvent e;
    e.kind = down ? vr::InputEvent::Kind::KeyDown : vr::InputEvent::Kind::KeyUp;
    e.key = key;
    vr::pageRun->app->runtime().input().push(e);
}

#endif
