#include "run/RunRecords.h"

#include <string>

#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "run/PlayerScriptPlatformer.h"
#include "run/Progress.h"
#include "run/RunKinds.h"
#include "run/Saturating.h"

namespace vr {

VR_BEHAVIOUR(RunRecords, s) {
    s.field("NewBest", &RunRecords::NewBest);
}

void RunRecords::beforeFirstTick() {
    // After the run's set-up, which runs when the player object is created.
    player = findWithTag("Player");
}

void RunRecords::frameTick() {
    // The records are the player's own runs': a daily run or a play-back adds nothing.
    if (!runKeepsProgress(scene())) return;
    const PlayerScriptPlatformer& run = player->get<PlayerScriptPlatformer>();
    SettingsStore& store = service<SettingsStore>();
    if (run.score.PlayerLevel > counted) {
        addObstacles(store, run.score.PlayerLevel - counted);
        counted = run.score.PlayerLevel;
    }
    if (!run.outcome.restartLevel) return;
    if (!played) {
        played = true;
        addRun(store);
        raiseBestLevel(store, run.outcome.CurrentLevelInt);
    }
    // A win may come after a loss has already been counted; it still reaches the next level.
    if (run.outcome.PlayerWon && !won) {
        won = true;
        const int reached =
            saturatingAdd(run.outcome.CurrentLevelInt, run.outcome.ChangedIsDone ? 0 : 1);
        if (!raiseBestLevel(store, reached) || !NewBest) return;
        NewBest->setActive(true);
        if (auto* caption = NewBest->find<ScreenImage>())
            caption->text = "NEW BEST: LEVEL " + std::to_string(reached);
    }
}

}  // namespace vr
