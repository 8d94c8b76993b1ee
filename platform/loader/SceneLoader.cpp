#include "platform/loader/SceneLoader.h"

#include "platform/app/Runtime.h"
#include "platform/content/ComponentParsers.h"
#include "platform/core/Reports.h"
#include "platform/scene/SceneObject.h"

namespace vr {

Runtime& SceneLoader::runtime() const {
    // A loader that was never placed on an object has no runtime to ask.
    if (!hasOwner()) failContent("scene loader is not on a scene object");
    return object().runtime();
}

bool SceneLoader::load(const std::string& name) {
    return runtime().requestSceneLoad(name);
}

bool SceneLoader::loading() const {
    return runtime().loadUnderway();
}

float SceneLoader::progress() const {
    return runtime().loadProgress();
}

// Content: {"type": "SceneLoader"}; the loader has no settings of its own.
VR_COMPONENT_PARSER(SceneLoader, r, ctx) {
    return std::make_unique<SceneLoader>();
}

}  // namespace vr
