#include "platform/render/GlesWindow.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <GLES3/gl3.h>
// After gl3.h, which it builds on.
#include <GLES2/gl2ext.h>  // GL_BGRA_EXT
#include <SDL.h>
#include <SDL_syswm.h>  // the X display, to look for a window manager

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#if defined(VR_WITH_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#define VR_X11_SCALING 1
#endif

namespace vr {

#if VR_X11_SCALING
// The picture goes into a shared-memory image, from there into a pixmap of its own size, and
// the server draws that pixmap over the window through a scaling transform with a bilinear
// filter (its edges padded, so the border keeps its colour).
struct GlesWindow::ScaledPresenter {
    Display* display = nullptr;
    ::Window window = 0;
    Picture windowPicture = 0;
    XRenderPictFormat* format = nullptr;  // of the pixmap: 24-bit RGB
    Visual* visual = nullptr;
    XShmSegmentInfo shm{};
    XImage* image = nullptr;
    Pixmap pixmap = 0;
    GC gc = nullptr;
    Picture source = 0;
    int w = 0, h = 0;        // the picture
    int outW = 0, outH = 0;  // what it is scaled to
    bool taken = false;      // a picture waits for the next swap
    bool uploaded = false;   // and is already in the pixmap
    bool readBgra = false;   // the context reads pixels in the image's byte order

    static std::unique_ptr<ScaledPresenter> create(SDL_Window* sdlWindow);
    ~ScaledPresenter() {
        release();
        if (windowPicture) XRenderFreePicture(display, windowPicture);
    }
    void release();
    bool resize(int width, int height);
    void scaleTo(int width, int height);
    void upload();
    void drawInto(Picture target, int width, int height);
};

namespace {
bool attachFailed = false;
int onAttachError(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}
}  // namespace

std::unique_ptr<GlesWindow::ScaledPresenter> GlesWindow::ScaledPresenter::create(
    SDL_Window* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    Display* display = info.info.x11.display;
    int event = 0, error = 0;
    if (!XRenderQueryExtension(display, &event, &error) || !XShmQueryExtension(display))
        return nullptr;
    const int screen = DefaultScreen(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return nullptr;
    XRenderPictFormat* windowFormat = XRenderFindVisualFormat(display, attributes.visual);
    XRenderPictFormat* format = XRenderFindStandardFormat(display, PictStandardRGB24);
    if (!windowFormat || !format || DefaultDepth(display, screen) != 24) return nullptr;
    auto p = std::make_unique<ScaledPresenter>();
    p->display = display;
    p->window = info.info.x11.window;
    p->format = format;
    p->visual = DefaultVisual(display, screen);
    p->windowPicture = XRenderCreatePicture(display, p->window, windowFormat, 0, nullptr);
    // A display on another machine has the extension but cannot share memory with this one;
    // that shows only when a first image is attached.
    if (!p->resize(16, 16)) return nullptr;
    return p;
}

void GlesWindow::ScaledPresenter::release() {
    if (source) XRenderFreePicture(display, source);
    if (pixmap) XFreePixmap(display, pixmap);
    if (gc) XFreeGC(display, gc);
    if (image) {
        XShmDetach(display, &shm);
        XSync(display, False);
        XDestroyImage(image);  // frees the struct only: its data is the shared segment
        shmdt(shm.shmaddr);
    }
    source = 0;
    pixmap = 0;
    gc = nullptr;
    image = nullptr;
    w = h = outW = outH = 0;
    taken = uploaded = false;
}

bool GlesWindow::ScaledPresenter::resize(int width, int height) {
    release();
    image = XShmCreateImage(display, visual, 24, ZPixmap, nullptr, &shm, unsigned(width),
                            unsigned(height));
    if (!image) return false;
    // Four bytes a pixel, blue first, rows packed: what glReadPixels writes in BGRA order.
    const bool layout = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                        image->bytes_per_line == width * 4 && image->red_mask == 0xff0000 &&
                        image->blue_mask == 0xff;
    // No segment is made for an image of another layout: it would outlive the process.
    shm.shmid = layout ? shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height),
                                IPC_CREAT | 0600)
                       : -1;
    if (shm.shmid < 0) {
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    attachFailed = false;
    auto previous = XSetErrorHandler(onAttachError);
    const bool attached = image->data != reinterpret_cast<char*>(-1) && XShmAttach(display, &shm) &&
                          (XSync(display, False), !attachFailed);
    XSetErrorHandler(previous);
    shmctl(shm.shmid, IPC_RMID, nullptr);  // gone once both sides have let go of it
    if (!attached) {
        if (image->data != reinterpret_cast<char*>(-1)) shmdt(shm.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
    pixmap = XCreatePixmap(display, window, unsigned(width), unsigned(height), 24);
    gc = XCreateGC(display, pixmap, 0, nullptr);
    XRenderPictureAttributes pad{};
    pad.repeat = RepeatPad;
    source = XRenderCreatePicture(display, pixmap, format, CPRepeat, &pad);
    XRenderSetPictureFilter(display, source, FilterBilinear, nullptr, 0);
    w = width;
    h = height;
    return true;
}

void GlesWindow::ScaledPresenter::scaleTo(int width, int height) {
    if (width == outW && height == outH) return;
    outW = width;
    outH = height;
    // From a window pixel to a picture pixel, upside down: GL's rows run bottom first.
    const double sx = double(w) / width, sy = double(h) / height;
    XTransform t = {{{XDoubleToFixed(sx), 0, 0},
                     {0, XDoubleToFixed(-sy), XDoubleToFixed(h)},
                     {0, 0, XDoubleToFixed(1)}}};
    XRenderSetPictureTransform(display, source, &t);
}

void GlesWindow::ScaledPresenter::upload() {
    if (uploaded) return;
    XShmPutImage(display, pixmap, gc, image, 0, 0, 0, 0, unsigned(w), unsigned(h), False);
    uploaded = true;
}

void GlesWindow::ScaledPresenter::drawInto(Picture target, int width, int height) {
    upload();
    XRenderComposite(display, PictOpSrc, source, None, target, 0, 0, 0, 0, 0, 0, unsigned(width),
                     unsigned(height));
}
#else
struct GlesWindow::ScaledPresenter {};
#endif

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
#ifdef __EMSCRIPTEN__
    // An opaque canvas: the browser copies it onto the page instead of blending it over.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
#endif
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, def.depthBuffer ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

#ifdef __EMSCRIPTEN__
    // The page sizes the canvas's drawing buffer from its CSS size, the pixel ratio and the
    // render scale (web/pre.js); SDL's own high-DPI sizing would multiply it again.
    Uint32 flags = SDL_WINDOW_OPENGL;
#else
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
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
    // What the context gave, which may be more than was asked for.
    GLint depthType = GL_NONE, depthBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
    if (depthType != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                              GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    w->depth = depthBits > 0;
#if VR_X11_SCALING
    if (w->driver == "x11") {
        w->scaler = ScaledPresenter::create(w->window);
        if (w->scaler) {
            GLint format = 0;
            glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
            w->scaler->readBgra = format == GL_BGRA_EXT;
        }
    }
#endif
    // Once the window exists, so that the way to full screen can depend on the window manager.
    if (def.fullscreen) w->setFullscreen(true);
    // Adaptive vsync where the driver has it, else plain vsync; no vsync on request.
    if (!def.vsync)
        SDL_GL_SetSwapInterval(0);
    else if (SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
    w->intervalSet = def.vsync && SDL_GL_GetSwapInterval() != 0;
    return w;
}

GlesWindow::~GlesWindow() {
    scaler.reset();
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(kSubsystems);
}

void GlesWindow::drawableSize(int& w, int& h) const {
#ifdef __EMSCRIPTEN__
    // The drawing buffer the page gave the canvas, which SDL does not know of.
    if (emscripten_get_canvas_element_size("#canvas", &w, &h) == EMSCRIPTEN_RESULT_SUCCESS &&
        w > 0 && h > 0)
        return;
#endif
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window, &w, &h);
}

float GlesWindow::pixelScale() const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    drawableSize(dw, dh);
    return ww > 0 ? float(dw) / float(ww) : 1.0f;
}

void SwapPacing::swapped(double seconds, double refreshSeconds) {
    const bool soon = last >= 0 && seconds - last < refreshSeconds * kQuick;
    last = seconds;
    quick = soon ? quick + 1 : 0;
    if (quick >= kQuickSwaps) unheld = true;
}

double GlesWindow::refreshSeconds() const {
    constexpr int kUnknownHz = 60;
    SDL_DisplayMode mode{};
    int hz = SDL_GetWindowDisplayMode(window, &mode) == 0 ? mode.refresh_rate : 0;
    if (hz <= 0 &&
        SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window), 0), &mode) == 0)
        hz = mode.refresh_rate;
    return 1.0 / double(hz > 0 ? hz : kUnknownHz);
}

void GlesWindow::swap() {
#if VR_X11_SCALING
    if (scaler && scaler->taken) {
        int dw = 0, dh = 0;
        drawableSize(dw, dh);
        scaler->scaleTo(dw, dh);
        scaler->drawInto(scaler->windowPicture, dw, dh);
        XFlush(scaler->display);
        scaler->taken = false;
        swapped();
        return;
    }
#endif
    SDL_GL_SwapWindow(window);
    swapped();
}

void GlesWindow::swapped() {
    if (!intervalSet || !pacing.held()) return;
    pacing.swapped(double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()),
                   refreshSeconds());
}

bool GlesWindow::presentScaled(int width, int height) {
#if VR_X11_SCALING
    if (!scaler || width <= 0 || height <= 0) return false;
    if ((width != scaler->w || height != scaler->h) && !scaler->resize(width, height)) {
        scaler.reset();  // the server stopped sharing memory: back buffers from now on
        return false;
    }
    // The server has finished with the last picture before its memory is written again.
    XSync(scaler->display, False);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    auto* data = reinterpret_cast<unsigned char*>(scaler->image->data);
    glReadPixels(0, 0, width, height, scaler->readBgra ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE,
                 data);
    if (!scaler->readBgra)
        for (size_t i = 0, n = size_t(width) * size_t(height) * 4; i < n; i += 4)
            std::swap(data[i], data[i + 2]);
    scaler->taken = true;
    scaler->uploaded = false;
    return true;
#else
    (void)width;
    (void)height;
    return false;
#endif
}

Image GlesWindow::scaledPicture() {
    Image out;
#if VR_X11_SCALING
    if (!scaler || !scaler->taken) return out;
    int dw = 0, dh = 0;
    drawableSize(dw, dh);
    scaler->scaleTo(dw, dh);
    Display* d = scaler->display;
    const Pixmap canvas = XCreatePixmap(d, scaler->window, unsigned(dw), unsigned(dh), 24);
    const Picture target = XRenderCreatePicture(d, canvas, scaler->format, 0, nullptr);
    scaler->drawInto(target, dw, dh);
    XImage* shown = XGetImage(d, canvas, 0, 0, unsigned(dw), unsigned(dh), AllPlanes, ZPixmap);
    XRenderFreePicture(d, target);
    XFreePixmap(d, canvas);
    if (!shown) return out;
    out.width = dw;
    out.height = dh;
    out.rgba.resize(size_t(dw) * size_t(dh) * 4);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            const unsigned long px = XGetPixel(shown, x, y);
            uint8_t* o = &out.rgba[(size_t(dh - 1 - y) * size_t(dw) + size_t(x)) * 4];
            o[0] = uint8_t(px >> 16);
            o[1] = uint8_t(px >> 8);
            o[2] = uint8_t(px);
            o[3] = 255;
        }
    XDestroyImage(shown);
#endif
    return out;
}

void GlesWindow::makeCurrent() {
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
}

bool GlesWindow::isFullscreen() const {
#ifdef __EMSCRIPTEN__
    // The page's full screen, the one its own button uses too: the canvas fills the page in it
    // as out of it.
    return EM_ASM_INT({ return Module.vrIsFullscreen && Module.vrIsFullscreen() ? 1 : 0; }) != 0;
#endif
    return covering || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void GlesWindow::setFullscreen(bool on) {
    if (on == isFullscreen()) return;
#ifdef __EMSCRIPTEN__
    EM_ASM(
        {
            if (Module.vrSetFullscreen) Module.vrSetFullscreen($0 != 0);
        },
        on);
    return;
#endif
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
