#include "frontend/ShowStoredLevel.h"

#include <string>

#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"

namespace vr {

VR_BEHAVIOUR(ShowStoredLevel, s) {}

void ShowStoredLevel::whenCreated() {
    const SettingsStore& store = service<SettingsStore>();
    // Before the first run has stored a level the run starts at 1, so that is what it shows;
    // only reading here, the run's set-up writes the key.
    const int level = store.hasKey("CURRENTLEVEL") ? store.getInt("CURRENTLEVEL") : 1;
    object().get<TextDisplay>().text = "LEVEL: " + std::to_string(level);
}

}  // namespace vr
