/*
 * Gives a renderer a private copy of its shared material on first write, and reports a content
 * failure when it has none.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Reports.h"
#include "platform/scene/SceneObject.h"

namespace vr {

Material& MeshRenderer::ownMaterial() {
    if (!material) failContent("renderer on \"" + object().name() + "\" has no material");
    if (!owned) {
        // Other holders keep the old object; later calls return this same copy.
        material = std::make_shared<Material>(*material);
        owned = true;
    }
    return *material;
}

const Material& MeshRenderer::currentMaterial() const {
    if (!material) failContent("renderer on \"" + object().name() + "\" has no material");
    return *material;
}

}  // namespace vr
