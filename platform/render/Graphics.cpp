/*
 * Numbers shader property names in the order they are first asked for, and holds the steps that
 * change the resolution or reset the shared render state.
 */
#include "platform/render/Graphics.h"

namespace vr {

int PropertyIds::id(const std::string& name) {
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    // Ids start at 1 and a name sits at index id - 1: the first name gets id 1 and slot 0.
    const int id = int(names.size()) + 1;
    ids.emplace(name, id);
    names.push_back(name);
    return id;
}

const std::string& PropertyIds::name(int id) const {
    static const std::string none;
    return id >= 1 && size_t(id) <= names.size() ? names[size_t(id) - 1] : none;
}

void Screen::setResolution(int w, int h, bool full) {
    renderWidth = w;
    renderHeight = h;
    fullScreen = full;
    if (onResolution) onResolution(w, h, full);
}

void Graphics::resetForScene() {
    skyMaterial.reset();
    fogColor = {0.7f, 0.8f, 0.9f, 1.0f};
    fogDensity = 0.006f;
    ambient = {0.45f, 0.45f, 0.5f, 1.0f};
    globalVectors.clear();
}

}  // namespace vr
