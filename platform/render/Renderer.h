#pragma once
// The renderer contract a backend fills in. The headless runtime has none.
#include <string>

#include "platform/ui/UiDraw.h"

namespace vr {

class Scene;
class Clock;
class Input;
struct Screen;

// What a renderer reads to draw one frame.
// The player's comfort choices. They change only how the picture is drawn, never the game.
struct Comfort {
    float lensScale = 1;  // the lens distortion is drawn at this share of its amount
    float rollScale = 1;  // the camera's roll about its view direction, likewise
    // Lights marked as flashing are drawn toned down, and what they show changes at most
    // kCalmFlashesPerSecond times a second (switching off is always shown at once).
    bool calmFlashes = false;
    static constexpr float kCalmFlashesPerSecond = 3;
};

struct RenderFrame {
    const Scene& scene;
    const Screen& screen;
    const Input& input;
    const Clock& clock;
    // The UI layer's primitives, drawn over the picture in order.
    const UiDrawList& ui;
    // The loading screen: shown while a load is under way, with its bar at `loadProgress`.
    bool loading = false;
    float loadProgress = 1;
    Comfort comfort{};
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Draws the scene, the screen-space overlay and the loading screen, and presents.
    virtual void render(const RenderFrame& frame) = 0;
    // Writes the last rendered frame as PNG; false when it cannot.
    virtual bool screenshot(const std::string& path) = 0;
    // Draw calls issued for the last frame.
    virtual int drawCalls() const = 0;
};

}  // namespace vr
