#pragma once
// The window's drawable and the render resolution. The window backend writes the drawable size
// before each frame; everything else only reads it.
#include <functional>

namespace vr {

// What the game runs on, as the window backend learns it from the system: a TV is watched from
// across the room, and a phone is held in the hand.
enum class FormFactor { Desktop, Phone, Tv };

struct Screen {
    // The window's drawable size in pixels.
    int width = 1280;
    int height = 720;
    // The render resolution; 0 means "the drawable size".
    int renderWidth = 0;
    int renderHeight = 0;
    bool fullScreen = false;
    // The share of the render resolution the 3-D picture is drawn at, on top of any cap: the
    // runtime's render scale writes it. The screen-space layer is drawn over the scaled-up
    // picture, so it keeps the full size.
    float renderScale = 1.0f;
    FormFactor formFactor = FormFactor::Desktop;
    // Sets the render resolution. The window backend listens; the picture is rendered at this
    // size and scaled to fill the window, which is not forced to full screen.
    void setResolution(int w, int h, bool full) {
        renderWidth = w;
        renderHeight = h;
        fullScreen = full;
        if (onResolution) onResolution(w, h, full);
    }
    // Caps the render resolution at `maxWidth` pixels wide, its height from `aspect` (width /
    // height), when the drawable is wider; a narrower drawable keeps its resolution.
    void capResolution(int maxWidth, float aspect) {
        if (width <= maxWidth) return;
        setResolution(maxWidth, int((1.0f / aspect) * float(maxWidth)), true);
    }
    int resolutionWidth() const { return renderWidth > 0 ? renderWidth : width; }
    int resolutionHeight() const { return renderHeight > 0 ? renderHeight : height; }
    float aspect() const { return height > 0 ? float(width) / float(height) : 1.0f; }
    std::function<void(int, int, bool)> onResolution;
};

}  // namespace vr
