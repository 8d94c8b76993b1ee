/*
 * Turns the run record into lasting totals by comparing it with what was already counted.
 * Obstacles are added as a difference on each tick, before the check for a scheduled scene change.
 * After that check, the played and won latches stop the ticks of the waiting time from counting
 * the same outcome again.
 */
#include "run/RunRecords.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {

VR_BEHAVIOUR(RunRecords, s) {
    s.field("NewBest", &RunRecords::NewBest);
}

// A negative stored value or amount counts as 0. Room is worked out before adding, so a total 2
// below the limit given 5 grows by 2.
void RunRecords::addTo(SettingsStore& store, const char* key, int amount) {
    const int now = std::max(store.getInt(key), 0);
    const int room = std::numeric_limits<int>::max() - now;
    store.setInt(key, now + std::min(std::max(amount, 0), room));
}

void RunRecords::beforeFirstTick() {
    // After the run's set-up, which runs when the player object is created.
    player = findWithTag("Player");
}

void RunRecords::frameTick() {
    const PlayerScriptPlatformer& run = player->get<PlayerScriptPlatformer>();
    SettingsStore& store = service<SettingsStore>();
    if (run.PlayerLevel > counted) {
        addTo(store, kObstacles, run.PlayerLevel - counted);
        counted = run.PlayerLevel;
    }
    if (!run.restartLevel) return;
    if (!played) {
        played = true;
        addTo(store, kRuns, 1);
        if (run.CurrentLevelInt > store.getInt(kBestLevel))
            store.setInt(kBestLevel, run.CurrentLevelInt);
    }
    // A win may come after a loss has already been counted; it still reaches the next level.
    if (run.PlayerWon && !won) {
        won = true;
        // ChangeLevel raises CurrentLevelInt itself, so a win at level 4 gives 5 both before and
        // after it runs.
        const int reached = run.CurrentLevelInt + (run.ChangedIsDone ? 0 : 1);
        if (reached <= store.getInt(kBestLevel)) return;
        store.setInt(kBestLevel, reached);
        if (!NewBest) return;
        NewBest->setActive(true);
        if (auto* caption = NewBest->find<ScreenImage>())
            caption->text = "NEW BEST: LEVEL " + std::to_string(reached);
    }
}

}  // namespace vr
