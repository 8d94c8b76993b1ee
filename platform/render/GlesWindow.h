#pragma once
// An SDL window with an OpenGL ES 3.0 context: what the window backend presents into and what
// the render tests draw into (on the offscreen driver, without any display).
#include <memory>
#include <string>

#include "platform/render/Screenshot.h"

struct SDL_Window;

namespace vr {

struct WindowDef {
    std::string title = "Volley Run";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
    bool hidden = false;
    // Without one the renderer draws the 3-D picture into its own target, which has one, and
    // copies it over. That spares the window's (a software rasteriser keeps it resident: eight
    // megabytes at 1920x1080) where every frame goes through the target anyway, and costs a
    // copy a frame where none would.
    bool depthBuffer = true;
};

// Whether presents are held to the display's refresh. Told when each swap came back, it says
// no once several swaps in a row came back well within a refresh of the one before: a driver
// that takes the swap interval and ignores it (a virtual X server, some drivers) never starts
// minding it, so the answer stays.
class SwapPacing {
public:
    // A swap came back at `seconds` (any steady clock) on a display refreshing every
    // `refreshSeconds`.
    void swapped(double seconds, double refreshSeconds);
    bool held() const { return !unheld; }

    static constexpr int kQuickSwaps = 8;
    // Closer than this share of a refresh, a swap did not wait for the display.
    static constexpr double kQuick = 0.75;

private:
    double last = -1;
    int quick = 0;
    bool unheld = false;
};

class GlesWindow {
public:
    // Picks the video driver when the environment names none: x11 or wayland by what the
    // session offers. Returns false with `error` (one line) when no display is available.
    static bool chooseVideoDriver(std::string& error);

    // Initialises SDL video (and game controllers), then opens the window and its context;
    // nullptr with `error` set when either fails.
    static std::unique_ptr<GlesWindow> open(const WindowDef& def, std::string& error);
    ~GlesWindow();
    GlesWindow(const GlesWindow&) = delete;
    GlesWindow& operator=(const GlesWindow&) = delete;

    SDL_Window* sdlWindow() const { return window; }
    // The size of the picture in pixels (larger than the window size on high-DPI screens).
    void drawableSize(int& w, int& h) const;
    // Drawable pixels per window unit, for turning window coordinates into pixels.
    float pixelScale() const;
    // Shows the back buffer, or the picture handed to presentScaled() since the last swap.
    void swap();

    // Whether presentation can scale a smaller picture up to fill the window: on an X server
    // with the RENDER and shared-memory extensions, where the server scales several times
    // faster than a software rasteriser draws the same pixels.
    bool canPresentScaled() const { return scaler != nullptr; }
    // Takes the bound framebuffer's picture of `width` x `height` pixels now; the next swap()
    // shows it scaled to fill the drawable (smoothly) instead of the back buffer. False (and
    // nothing taken) when the window cannot.
    bool presentScaled(int width, int height);
    // The picture presentScaled() took, as the next swap() shows it on the window: the
    // drawable's size, rows bottom first. Empty when nothing was taken.
    Image scaledPicture();
    // Makes this window's context the current one (when several windows exist).
    void makeCurrent();
    bool isFullscreen() const;
    // Full screen on the window's display. SDL asks the window manager for it; with none (a
    // bare X server, a kiosk or TV box) nobody would act on that while SDL already reports the
    // display's size, so the picture would be drawn for a size the window never took. There
    // the window is moved and sized over the display by hand instead.
    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!isFullscreen()); }
    const std::string& videoDriver() const { return driver; }
    // Whether the window's own framebuffer has a depth buffer.
    bool hasDepthBuffer() const { return depth; }
    // Whether presents wait for the display: a swap interval was set and the swaps keep to it.
    // A picture the X server scales (presentScaled) never waits.
    bool vsyncInForce() const { return intervalSet && pacing.held(); }
    // The refresh period of the window's display; a 60 Hz one where the display does not say.
    double refreshSeconds() const;

    // False on an X server without a window manager; true everywhere else.
    bool windowManaged() const;

private:
    GlesWindow() = default;
    void coverDisplay(bool on);
    void swapped();
    struct ScaledPresenter;  // the X server's side of presentScaled()
    std::unique_ptr<ScaledPresenter> scaler;

    SDL_Window* window = nullptr;
    // Full screen done by hand, and the window's place to go back to.
    bool covering = false;
    int windowedX = 0, windowedY = 0, windowedW = 0, windowedH = 0;
    void* context = nullptr;
    std::string driver;
    bool depth = false;
    bool intervalSet = false;
    SwapPacing pacing;
};

}  // namespace vr
