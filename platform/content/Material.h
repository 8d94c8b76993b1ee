#pragma once
// A material: a shader kind, a colour, and textures by property name, each with its own offset
// and scale. Renderers share a material until code asks for an object's own copy.
#include <map>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/scene/Assets.h"

namespace vr {

struct TextureSlot {
    TextureRef texture;
    Vec2 offset{0};
    Vec2 scale{1};
};

class Material {
public:
    enum class Shader { Lit, Unlit, Sky, Transparent };
    static constexpr const char* kMainTex = "_MainTex";

    std::string name;
    Shader shader = Shader::Lit;
    Color color{1, 1, 1, 1};
    Color emission{0, 0, 0, 1};
    // Whether the curved-world bend applies (sky and screen-space materials turn it off).
    bool curved = true;
    std::map<std::string, TextureSlot> textures;

    void setTexture(const std::string& property, TextureRef t) { textures[property].texture = std::move(t); }
    TextureRef texture(const std::string& property) const;
    void setTextureOffset(const std::string& property, Vec2 offset) { textures[property].offset = offset; }
    Vec2 textureOffset(const std::string& property) const;
    void setTextureScale(const std::string& property, Vec2 s) { textures[property].scale = s; }
    Vec2 textureScale(const std::string& property) const;
    const TextureSlot* slot(const std::string& property) const;
};

}  // namespace vr
