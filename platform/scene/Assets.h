#pragma once
// References to assets that content names: templates, materials, textures, audio clips.
#include <memory>
#include <string>

#include "platform/scene/ObjectRef.h"

namespace vr {

class Material;
struct TextureData;
struct AudioClip;
struct MeshData;

// A template: a prototype object tree, parsed once, that clones copy.
struct Template {
    std::string name;
    ObjectRef root;  // in the content library's prototype scene
};
using TemplateRef = const Template*;
using MaterialRef = std::shared_ptr<Material>;
using TextureRef = std::shared_ptr<const TextureData>;
using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace vr
