// The window backend: an SDL window with a GLES 3 context, the renderer drawing into it, and
// the window's events turned into the runtime's input, pause and quit.
#include <SDL.h>

#include <cstdio>
#include <filesystem>

#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SdlAudio.h"
#include "platform/input/SdlInput.h"
#include "platform/render/GlesRenderer.h"
#include "platform/render/GlesWindow.h"
#include "platform/render/Renderer.h"

namespace vr {

namespace {

class WindowBackend final : public AppBackend {
public:
    WindowBackend(Runtime& rt, std::unique_ptr<GlesWindow> w, GlesRenderer& r, const AppOptions& o)
        : runtime(rt),
          window(std::move(w)),
          renderer(r),
          options(o),
          last(SDL_GetPerformanceCounter()) {}
    ~WindowBackend() override {
        // The renderer's GL objects go while their context still exists.
        runtime.setRenderer(nullptr);
    }

    bool poll(Runtime& rt) override {
        SDL_Event e;
        bool open = true;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT)
                open = false;
            else if (e.type == SDL_WINDOWEVENT)
                windowEvent(e.window, rt, open);
            else if (e.type == SDL_KEYDOWN && !e.key.repeat && fullscreenKey(e.key.keysym))
                window->toggleFullscreen();
            input.handle(e, SdlInputTarget{rt.input(), rt.screen(), rt.reports()});
        }
        // The frame reads the drawable's size; only this backend writes it.
        window->drawableSize(rt.screen().width, rt.screen().height);
        return open;
    }

    double elapsed() override {
        const Uint64 now = SDL_GetPerformanceCounter();
        const double s = double(now - last) / double(SDL_GetPerformanceFrequency());
        last = now;
        return s;
    }

    void present(Runtime& rt, long long frame, bool lastFrame) override {
        const bool finalShot = lastFrame && !options.screenshot.empty();
        const bool everyShot = options.screenshotEvery > 0 && frame % options.screenshotEvery == 0;
        if (finalShot || everyShot) renderer.keepNextFrame();
        renderer.render(rt.renderFrame());
        if (finalShot) save(rt, options.screenshot);
        if (everyShot) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%06lld.png", frame);
            std::error_code ec;
            std::filesystem::create_directories(options.screenshotDir, ec);
            save(rt, (std::filesystem::path(options.screenshotDir) / name).string());
        }
    }

private:
    static bool fullscreenKey(const SDL_Keysym& k) {
        return k.sym == SDLK_F11 ||
               ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT));
    }

    void windowEvent(const SDL_WindowEvent& w, Runtime& rt, bool& open) {
        switch (w.event) {
            case SDL_WINDOWEVENT_CLOSE:
                open = false;
                return;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:  // also a browser tab the player left
                minimised = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                minimised = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focused = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                focused = true;
                break;
            default:
                return;
        }
        // The game stands still while the player is away from it, sound included.
        const bool pause = minimised || !focused;
        if (pause != paused) {
            paused = pause;
            if (pause)
                rt.pause(PauseReason::Away);
            else
                rt.resume(PauseReason::Away);
            rt.audio().setPaused(pause);
        }
    }

    void save(Runtime& rt, const std::string& path) {
        if (!renderer.screenshot(path)) rt.reports().notice("cannot write the screenshot " + path);
    }

    Runtime& runtime;
    std::unique_ptr<GlesWindow> window;
    SdlInputState input;  // after the window: it needs SDL started
    GlesRenderer& renderer;
    AppOptions options;
    Uint64 last;
    bool minimised = false, focused = true, paused = false;
};

}  // namespace

std::unique_ptr<AppBackend> makeWindowBackend(Runtime& runtime, const AppOptions& options,
                                              std::string& error) {
    WindowDef def;
    def.width = options.width;
    def.height = options.height;
    def.fullscreen = options.fullscreen;
    def.vsync = options.vsync;
    auto window = GlesWindow::open(def, error);
    if (!window) return nullptr;
    auto renderer = GlesRenderer::create(*window, error);
    if (!renderer) {
        error = "cannot start the renderer: " + error;
        return nullptr;
    }
    GlesRenderer& r = *renderer;
    runtime.setRenderer(std::move(renderer));
    if (options.noBrowser)
        runtime.urlOpener = [](const std::string&) { return true; };
    else
        runtime.urlOpener = [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; };
    runtime.setAudio(makeSdlAudio(runtime.clock(), runtime.reports(), options.mute));
    // The game never forces a windowed player into full screen: a lowered render resolution is
    // drawn at its size and scaled to fill the window.
    Screen& screen = runtime.screen();
    screen.onResolution = nullptr;
    // Set-up code reads the screen size before the first frame is drawn.
    window->drawableSize(screen.width, screen.height);
    return std::make_unique<WindowBackend>(runtime, std::move(window), r, options);
}

}  // namespace vr
