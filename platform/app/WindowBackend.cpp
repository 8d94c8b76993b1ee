// The window backend: an SDL window with a GLES 3 context, the renderer drawing into it, and
// the window's events turned into the runtime's input, pause and quit.
#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SdlAudio.h"
#include "platform/content/ContentLibrary.h"
#include "platform/input/SdlInput.h"
#include "platform/render/GlesRenderer.h"
#include "platform/render/GlesWindow.h"
#include "platform/render/Renderer.h"
#include "platform/store/OptionsFile.h"

namespace vr {

namespace {

// The page sizes the canvas's drawing buffer (web/pre.js): after a resize or a rotation SDL
// sets it back to the canvas's CSS size, so it is fitted again before every frame reads it.
void fitCanvas() {
#ifdef __EMSCRIPTEN__
    EM_ASM(if (Module.vrFitCanvas) Module.vrFitCanvas(););
#endif
}

// The device, for the layouts that differ on a TV or a phone (platform/ui/ScreenLayout.h).
// VOLLEY_RUN_DEVICE=tv|phone|desktop overrides it, to try a layout on a desktop.
FormFactor deviceFormFactor(Reports& reports) {
    if (const char* named = std::getenv("VOLLEY_RUN_DEVICE"); named && *named) {
        const std::string v = named;
        if (v == "tv") return FormFactor::Tv;
        if (v == "phone") return FormFactor::Phone;
        if (v == "desktop") return FormFactor::Desktop;
        reports.notice("VOLLEY_RUN_DEVICE: expected tv, phone or desktop, got \"" + v + "\"");
    }
#if defined(__ANDROID__)
    return SDL_IsAndroidTV() ? FormFactor::Tv : FormFactor::Phone;
#elif defined(__IPHONEOS__)
    return FormFactor::Phone;
#else
    return FormFactor::Desktop;
#endif
}

class WindowBackend final : public AppBackend {
public:
    WindowBackend(Runtime& rt, std::unique_ptr<GlesWindow> w, const AppOptions& o)
        : runtime(rt), window(std::move(w)), options(o), last(SDL_GetPerformanceCounter()) {}
    ~WindowBackend() override {
        // The renderer's GL objects go while their context still exists.
        runtime.setRenderer(nullptr);
        runtime.fullScreenSwitch = nullptr;
    }

    // The shaders, the font and the warm-up draws, while the content loads.
    bool prepare(std::string& error) override {
        built = GlesRenderer::create(*window, error);
        if (!built) return false;
        built->warmUp();
        renderer = built.get();
        return true;
    }

    void attach(Runtime& rt) override { rt.setRenderer(std::move(built)); }

    bool poll(Runtime& rt) override {
        // The first frame is drawn: now the sound device, and the clips its game hears.
        if (drawn > 0 && !soundStarted) {
            soundStarted = true;
            rt.audio().startDevice();
            rt.content().synthesizeClipsAtLoad(rt.audio().hearsSamples());
        }
        bool open = true;
        if (woken) handle(*woken, rt, open);
        woken.reset();
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e, rt, open);
        // The frame reads the drawable's size; only this backend writes it.
        fitCanvas();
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
        if (finalShot || everyShot) renderer->keepNextFrame();
        renderer->render(rt.renderFrame());
        ++drawn;
        if (finalShot) save(options.screenshot);
        if (everyShot) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%06lld.png", frame);
            std::error_code ec;
            std::filesystem::create_directories(options.screenshotDir, ec);
            save((std::filesystem::path(options.screenshotDir) / name).string());
        }
    }

    bool hidden() const override { return minimised || unmapped; }

    void waitForEvents(double seconds) override {
        // The event that wakes us is kept for the next poll; SDL's end-of-poll marker, left in
        // the queue by the last poll, is no reason to wake.
        if (woken) return;
        const Uint64 until = SDL_GetTicks64() + Uint64(seconds * 1000);
        SDL_Event e;
        for (Uint64 now = SDL_GetTicks64(); now < until; now = SDL_GetTicks64()) {
            if (!SDL_WaitEventTimeout(&e, int(until - now))) return;
            if (e.type != SDL_POLLSENTINEL) {
                woken = e;
                return;
            }
        }
    }

    long long framesDrawn() const override { return drawn; }

    double frameBudget() const override { return window->refreshSeconds(); }

    double restingFramePeriod() const override {
        // --no-vsync is for measuring the game's own speed: it runs free everywhere.
        if (!options.vsync || window->vsyncInForce()) return 0;
        return window->refreshSeconds();
    }

private:
    void handle(const SDL_Event& e, Runtime& rt, bool& open) {
        if (e.type == SDL_QUIT)
            open = false;
        else if (e.type == SDL_WINDOWEVENT)
            windowEvent(e.window, rt, open);
        else if (e.type == SDL_KEYDOWN && fullscreenKey(e.key.keysym)) {
            if (!e.key.repeat) toggleFullScreen(rt);
            // Not the game's key as well: Alt+Return would also accept the focused button.
            return;
        }
        input.handle(e, SdlInputTarget{rt.input(), rt.screen(), rt.reports()});
    }

    // The keys are the player's choice as much as the options page's row is: they change the
    // same option, which is saved, and end what --fullscreen asked for this launch.
    void toggleFullScreen(Runtime& rt) {
        // What the player sees is what they toggle: the window may have gone full screen by the
        // window manager's own key, unknown to the options.
        const bool on = !window->isFullscreen();
        OptionsFile& o = rt.options();
        o.fullScreenThisLaunch = false;
        if (o.values.fullScreen != on) {
            o.values.fullScreen = on;
            o.save();
        }
        rt.applyPlayerOptions();
        // Applying only passes on a change of the options; the window follows the keys anyway.
        window->setFullscreen(on);
    }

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
                minimised = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                minimised = false;
                break;
            case SDL_WINDOWEVENT_HIDDEN:  // also a browser tab the player left
                unmapped = true;
                break;
            case SDL_WINDOWEVENT_SHOWN:
                unmapped = false;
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
        const bool pause = hidden() || !focused;
        if (pause != paused) {
            paused = pause;
            if (pause)
                rt.pause(PauseReason::Away);
            else
                rt.resume(PauseReason::Away);
            rt.audio().setPaused(pause);
        }
    }

    std::string failure() const override { return failed; }

    void save(const std::string& path) {
        if (!renderer->screenshot(path) && failed.empty())
            failed = "cannot write the screenshot " + path;
    }

    Runtime& runtime;
    std::unique_ptr<GlesWindow> window;
    // Ours until attach() gives it to the runtime; before the window, so it goes first.
    std::unique_ptr<GlesRenderer> built;
    GlesRenderer* renderer = nullptr;
    SdlInputState input;  // after the window: it needs SDL started
    AppOptions options;
    Uint64 last;
    bool minimised = false, unmapped = false, focused = true, paused = false;
    long long drawn = 0;
    bool soundStarted = false;
    std::optional<SDL_Event> woken;
    std::string failed;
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
    GlesWindow& w = *window;
    runtime.fullScreenSwitch = [&w](bool on) {
        if (w.isFullscreen() != on) w.setFullscreen(on);
    };
    if (options.noBrowser)
        runtime.urlOpener = [](const std::string&) { return true; };
    else
        runtime.urlOpener = [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; };
#if defined(__EMSCRIPTEN__)
    constexpr bool kClipsAtLoad = false;
#else
    constexpr bool kClipsAtLoad = true;
#endif
    // The device opens after the first frame (see poll). The page has one thread, so its clips
    // wait for the device too; elsewhere they are made on the loader's thread, beside the
    // renderer's start.
    runtime.setAudio(
        makeSdlAudioOpenedLater(runtime.clock(), runtime.reports(), options.mute, kClipsAtLoad));
    // The game never forces a windowed player into full screen: a lowered render resolution is
    // drawn at its size and scaled to fill the window.
    Screen& screen = runtime.screen();
    screen.onResolution = nullptr;
    screen.formFactor = deviceFormFactor(runtime.reports());
    // Set-up code reads the screen size before the first frame is drawn.
    fitCanvas();
    window->drawableSize(screen.width, screen.height);
    return std::make_unique<WindowBackend>(runtime, std::move(window), options);
}

}  // namespace vr
