#include "frontend/ShowStoredLevel.h"

#include <string>

#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "run/Progress.h"

namespace vr {

VR_BEHAVIOUR(ShowStoredLevel, s) {}

void ShowStoredLevel::whenCreated() {
    // Only reading here: the run's set-up stores the first level.
    const int level = storedLevel(service<SettingsStore>());
    object().get<TextDisplay>().text = "LEVEL: " + std::to_string(level);
}

}  // namespace vr
