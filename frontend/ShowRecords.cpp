#include "frontend/ShowRecords.h"

#include <string>

#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "run/Progress.h"

namespace vr {

VR_BEHAVIOUR(ShowRecords, s) {}

void ShowRecords::whenCreated() {
    const Records records = storedRecords(service<SettingsStore>());
    std::string& text = object().get<TextDisplay>().text;
    if (records.runs <= 0) {
        text.clear();
        return;
    }
    // A short column rather than one long line, so it keeps to the side of the character.
    text = "BEST LEVEL " + std::to_string(records.bestLevel) + "\nOBSTACLES " +
           std::to_string(records.obstacles) + "\nRUNS " + std::to_string(records.runs);
}

}  // namespace vr
