#pragma once
// Draws a mesh with a material. The material is shared with every renderer that uses it until
// ownMaterial() is called, which gives this renderer a copy of its own.
#include <memory>
#include <string>

#include "platform/content/Material.h"
#include "platform/scene/Component.h"

namespace vr {

class MeshRenderer : public ComponentOf<MeshRenderer> {
public:
    static constexpr const char* kTypeName = "MeshRenderer";
    std::shared_ptr<const MeshData> mesh;
    bool castShadow = true;

    const MaterialRef& sharedMaterial() const { return material; }
    // Assigning drops any own copy: the renderer shares `m` from now on.
    void setSharedMaterial(MaterialRef m) {
        material = std::move(m);
        owned = false;
    }
    // The renderer's own copy of its material, made on first use; later changes touch only
    // this renderer.
    Material& ownMaterial();
    bool hasOwnMaterial() const { return owned; }
    // A content failure when there is no material at all.
    const Material& currentMaterial() const;

    // A clone shares the template's material again: copies are per object, never per template.
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& o)
        : ComponentOf<MeshRenderer>(o),
          mesh(o.mesh),
          castShadow(o.castShadow),
          material(o.material),
          owned(false) {
        if (o.owned && o.material) material = std::make_shared<Material>(*o.material), owned = true;
    }

private:
    MaterialRef material;
    bool owned = false;
};

}  // namespace vr
