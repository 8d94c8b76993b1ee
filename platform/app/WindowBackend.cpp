// The window backend: an SDL window with a GLES 3 context, the renderer drawing into it, and
// the window's events turned into the runtime's input, pause and quit.
#include <SDL.h>

#include <cstdio>
#include <filesystem>

#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/render/GlesRenderer.h"
#include "platform/render/GlesWindow.h"

namespace vr {

namespace {

Key keyFromSdl(SDL_Keycode k) {
    switch (k) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_RETURN: return Key::Return;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_a: return Key::A;
        case SDLK_d: return Key::D;
        case SDLK_w: return Key::W;
        case SDLK_s: return Key::S;
        case SDLK_F11: return Key::F11;
        case SDLK_LALT: return Key::LeftAlt;
        case SDLK_RALT: return Key::RightAlt;
        default: return Key::Unknown;
    }
}

// Keys, mouse and touch into the runtime's input. Pointer positions are in drawable pixels,
// the space the screen-space layer is laid out in.
void translateInput(const SDL_Event& e, Runtime& rt, const GlesWindow& window) {
    InputEvent ev;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Held keys repeat on some systems; a repeat is not a new press.
            if (e.key.repeat) return;
            ev.key = keyFromSdl(e.key.keysym.sym);
            if (ev.key == Key::Unknown) return;
            ev.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
            ev.position = Vec2(float(e.button.x), float(e.button.y)) * window.pixelScale();
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            ev.kind = InputEvent::Kind::PointerMove;
            ev.position = Vec2(float(e.motion.x), float(e.motion.y)) * window.pixelScale();
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            int w = 0, h = 0;
            window.drawableSize(w, h);
            ev.kind = e.type == SDL_FINGERDOWN ? InputEvent::Kind::PointerDown
                      : e.type == SDL_FINGERUP ? InputEvent::Kind::PointerUp
                                               : InputEvent::Kind::PointerMove;
            ev.index = int(e.tfinger.fingerId);
            ev.position = {e.tfinger.x * float(w), e.tfinger.y * float(h)};
            break;
        }
        default: return;
    }
    rt.input().push(ev);
}

class WindowBackend final : public AppBackend {
public:
    WindowBackend(Runtime& rt, std::unique_ptr<GlesWindow> w, GlesRenderer& r, const AppOptions& o)
        : runtime(rt), window(std::move(w)), renderer(r), options(o), last(SDL_GetPerformanceCounter()) {}
    ~WindowBackend() override {
        // The renderer's GL objects go while their context still exists.
        runtime.setRenderer(nullptr);
    }

    bool poll(Runtime& rt) override {
        SDL_Event e;
        bool open = true;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) open = false;
            else if (e.type == SDL_WINDOWEVENT) windowEvent(e.window, rt, open);
            else if (e.type == SDL_KEYDOWN && !e.key.repeat && fullscreenKey(e.key.keysym)) {
                window->toggleFullscreen();
                continue;
            }
            translateInput(e, rt, *window);
        }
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
        renderer.render(rt);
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
        return k.sym == SDLK_F11 || ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT));
    }

    void windowEvent(const SDL_WindowEvent& w, Runtime& rt, bool& open) {
        switch (w.event) {
            case SDL_WINDOWEVENT_CLOSE: open = false; return;
            case SDL_WINDOWEVENT_MINIMIZED: minimised = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: minimised = false; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: focused = false; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: focused = true; break;
            default: return;
        }
        // The game stands still while the player is away from it, sound included.
        const bool pause = minimised || !focused;
        if (pause != paused) {
            paused = pause;
            rt.clock().setPaused(pause);
            rt.audio().setPaused(pause);
        }
    }

    void save(Runtime& rt, const std::string& path) {
        if (!renderer.screenshot(path)) rt.reports().notice("cannot write the screenshot " + path);
    }

    Runtime& runtime;
    std::unique_ptr<GlesWindow> window;
    GlesRenderer& renderer;
    AppOptions options;
    Uint64 last;
    bool minimised = false, focused = true, paused = false;
};

}  // namespace

std::unique_ptr<AppBackend> makeWindowBackend(Runtime& runtime, const AppOptions& options, std::string& error) {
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
    if (options.noBrowser) runtime.urlOpener = [](const std::string&) { return true; };
    else runtime.urlOpener = [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; };
    // The game never forces a windowed player into full screen: a lowered render resolution is
    // drawn at its size and scaled to fill the window.
    Screen& screen = runtime.graphics().screen;
    screen.onResolution = nullptr;
    // Set-up code reads the screen size before the first frame is drawn.
    window->drawableSize(screen.width, screen.height);
    return std::make_unique<WindowBackend>(runtime, std::move(window), r, options);
}

}  // namespace vr
