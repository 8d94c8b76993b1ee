#include "frontend/ShowRecords.h"

#include <string>

#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "run/RunRecords.h"

namespace vr {

VR_BEHAVIOUR(ShowRecords, s) {}

void ShowRecords::whenCreated() {
    const SettingsStore& store = service<SettingsStore>();
    std::string& text = object().get<TextDisplay>().text;
    const int runs = store.getInt(RunRecords::kRuns);
    if (runs <= 0) {
        text.clear();
        return;
    }
    // A short column rather than one long line, so it keeps to the side of the character.
    text = "BEST LEVEL " + std::to_string(store.getInt(RunRecords::kBestLevel)) + "\nOBSTACLES " +
           std::to_string(store.getInt(RunRecords::kObstacles)) + "\nRUNS " + std::to_string(runs);
}

}  // namespace vr
