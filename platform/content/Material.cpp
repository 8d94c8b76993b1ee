/*
 * Reads a material's textures by property name without adding entries to the map; a property with
 * no slot gives no texture, offset 0 and scale 1, the same as a fresh TextureSlot.
 */
#include "platform/content/Material.h"

namespace vr {

const TextureSlot* Material::slot(const std::string& property) const {
    auto it = textures.find(property);
    return it == textures.end() ? nullptr : &it->second;
}

TextureRef Material::texture(const std::string& property) const {
    const TextureSlot* s = slot(property);
    return s ? s->texture : nullptr;
}

Vec2 Material::textureOffset(const std::string& property) const {
    const TextureSlot* s = slot(property);
    return s ? s->offset : Vec2(0);
}

Vec2 Material::textureScale(const std::string& property) const {
    const TextureSlot* s = slot(property);
    return s ? s->scale : Vec2(1);
}

}  // namespace vr
