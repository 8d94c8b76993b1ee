#pragma once
// A scene's look, which its behaviours write and the renderer reads: the sky material, the fog
// colour, ambient light and global shader vectors by property id. Each scene has its own, so a
// newly loaded scene starts from the defaults and a failed load leaves the running one's alone.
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
    // The id of a name already looked up; 0 (no property) otherwise.
    int find(const std::string& name) const;
    const std::string& name(int id) const;

private:
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};

struct Graphics {
    MaterialRef skyMaterial;
    Color fogColor{0.7f, 0.8f, 0.9f, 1.0f};
    float fogDensity = 0.006f;
    Color ambient{0.45f, 0.45f, 0.5f, 1.0f};
    PropertyIds properties;
    std::unordered_map<int, Vec4> globalVectors;

    void setGlobalVector(int id, Vec4 v) { globalVectors[id] = v; }
    Vec4 globalVector(int id) const {
        auto it = globalVectors.find(id);
        return it == globalVectors.end() ? Vec4(0) : it->second;
    }
};

}  // namespace vr
