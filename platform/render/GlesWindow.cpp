#include "platform/render/GlesWindow.h"

#include <algorithm>
#include <cstdlib>

#include <SDL.h>
#include <SDL_syswm.h>  // the X display, to look for a window manager

namespace vr {

namespace {
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}
}  // namespace

bool GlesWindow::chooseVideoDriver(std::string& error) {
    if (envSet("SDL_VIDEODRIVER") || SDL_GetHint(SDL_HINT_VIDEODRIVER)) return true;
#if defined(__linux__) && !defined(__ANDROID__)
    // Left to itself SDL tries wayland and KMSDRM first, which on a machine without a session
    // fails slowly or grabs the console; name the driver the session offers instead.
    if (envSet("DISPLAY")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, envSet("WAYLAND_DISPLAY") ? "x11,wayland" : "x11");
        return true;
    }
    if (envSet("WAYLAND_DISPLAY")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
        return true;
    }
    error = "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
#else
    (void)error;
    return true;
#endif
}

std::unique_ptr<GlesWindow> GlesWindow::open(const WindowDef& def, std::string& error) {
    if (!chooseVideoDriver(error)) return nullptr;
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<GlesWindow> w(new GlesWindow);
    w->driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (def.hidden) flags |= SDL_WINDOW_HIDDEN;
    w->window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 def.width, def.height, flags);
    if (!w->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->context = SDL_GL_CreateContext(w->window);
    if (!w->context) {
        error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window, static_cast<SDL_GLContext>(w->context));
    // Once the window exists, so that the way to full screen can depend on the window manager.
    if (def.fullscreen) w->setFullscreen(true);
    // Adaptive vsync where the driver has it, else plain vsync; no vsync on request.
    if (!def.vsync)
        SDL_GL_SetSwapInterval(0);
    else if (SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
    return w;
}

GlesWindow::~GlesWindow() {
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(kSubsystems);
}

void GlesWindow::drawableSize(int& w, int& h) const {
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window, &w, &h);
}

float GlesWindow::pixelScale() const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    drawableSize(dw, dh);
    return ww > 0 ? float(dw) / float(ww) : 1.0f;
}

void GlesWindow::swap() {
    SDL_GL_SwapWindow(window);
}

void GlesWindow::makeCurrent() {
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
}

bool GlesWindow::isFullscreen() const {
    return covering || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void GlesWindow::setFullscreen(bool on) {
    if (on == isFullscreen()) return;
    if (windowManaged()) {
        SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    if (on) {
        coverDisplay(true);
        return;
    }
    if (covering)
        coverDisplay(false);
    else
        SDL_SetWindowFullscreen(window, 0);
}

void GlesWindow::coverDisplay(bool on) {
    if (on) {
        SDL_GetWindowPosition(window, &windowedX, &windowedY);
        SDL_GetWindowSize(window, &windowedW, &windowedH);
        SDL_Rect bounds{};
        SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &bounds);
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        SDL_RaiseWindow(window);
    } else {
        SDL_SetWindowSize(window, windowedW, windowedH);
        SDL_SetWindowPosition(window, windowedX, windowedY);
        SDL_SetWindowBordered(window, SDL_TRUE);
    }
    covering = on;
}

bool GlesWindow::windowManaged() const {
#if defined(VR_WITH_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    // A running window manager names its check window on the root window (EWMH); asked each
    // time, since one may start or stop while the game runs.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    return status == Success && count == 1;
#else
    return true;
#endif
}

}  // namespace vr
