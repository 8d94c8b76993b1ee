#pragma once
// Scene-wide render state that behaviours write and the renderer reads: the sky material, the fog
// colour, ambient light, global shader vectors by property id, and the screen.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Assets.h"

namespace vr {

// Ids of shader property names ("_Curvature", "_MainTex"): looked up once by name, then used.
class PropertyIds {
public:
    int id(const std::string& name);
    const std::string& name(int id) const;

private:
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};

struct Screen {
    // The window's drawable size in pixels.
    int width = 1280;
    int height = 720;
    // The render resolution; 0 means "the drawable size".
    int renderWidth = 0;
    int renderHeight = 0;
    bool fullScreen = false;
    // Sets the render resolution. The window backend listens; the picture is rendered at this
    // size and scaled to fill the window, which is not forced to full screen.
    void setResolution(int w, int h, bool full);
    int resolutionWidth() const { return renderWidth > 0 ? renderWidth : width; }
    int resolutionHeight() const { return renderHeight > 0 ? renderHeight : height; }
    std::function<void(int, int, bool)> onResolution;
};

struct Graphics {
    MaterialRef skyMaterial;
    Color fogColor{0.7f, 0.8f, 0.9f, 1.0f};
    float fogDensity = 0.006f;
    Color ambient{0.45f, 0.45f, 0.5f, 1.0f};
    PropertyIds properties;
    std::unordered_map<int, Vec4> globalVectors;
    Screen screen;

    void setGlobalVector(int id, Vec4 v) { globalVectors[id] = v; }
    Vec4 globalVector(int id) const {
        auto it = globalVectors.find(id);
        return it == globalVectors.end() ? Vec4(0) : it->second;
    }
    // Back to the defaults a newly loaded scene starts from (the screen stays).
    void resetForScene();
};

}  // namespace vr
