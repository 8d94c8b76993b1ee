#pragma once
// The renderer contract a backend fills in. The headless runtime has none.
#include <string>

namespace vr {

class Runtime;

class Renderer {
public:
    virtual ~Renderer() = default;
    // Draws the active scene, the screen-space overlay and the loading screen, and presents.
    virtual void render(Runtime& runtime) = 0;
    // Writes the last rendered frame as PNG; false when it cannot.
    virtual bool screenshot(const std::string& path) = 0;
    // Draw calls issued for the last frame.
    virtual int drawCalls() const = 0;
};

}  // namespace vr
