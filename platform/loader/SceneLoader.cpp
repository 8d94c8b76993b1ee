#include "platform/loader/SceneLoader.h"

#include "platform/core/Reports.h"
#include "platform/loader/SceneLoads.h"
#include "platform/scene/Scene.h"

namespace vr {

SceneLoads& SceneLoader::loads() const {
    // A loader that was never placed on an object has no runtime to ask.
    if (!hasOwner()) failContent("scene loader is not on a scene object");
    return object().scene().service<SceneLoads>();
}

bool SceneLoader::load(const std::string& name) {
    return loads().requestSceneLoad(name);
}

bool SceneLoader::loading() const {
    return loads().loadUnderway();
}

float SceneLoader::progress() const {
    return loads().loadProgress();
}

}  // namespace vr
