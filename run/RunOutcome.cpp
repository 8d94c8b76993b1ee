// How a level ends, and the three on-screen texts. A win stores the next level and reloads the
// run scene; a loss waits for the death animation, resets the level and returns to the title.
#include <string>

#include "platform/loader/SceneLoader.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "run/PlayerScriptPlatformer.h"
#include "run/Progress.h"
#include "run/RunKinds.h"
#include "run/Saturating.h"

namespace vr {

namespace {
constexpr const char* kTitleScene = "IntroScene";
constexpr float kSceneChangeDelay = 3;
constexpr float kFallLimit = -3;
}  // namespace

void PlayerScriptPlatformer::lossByLife() {
    if (score.PlayerLife >= 1) return;
    YouWin->setActive(false);
    YouLose->setActive(true);
    anim->setFlag("DEATH", true);
}

void PlayerScriptPlatformer::win() {
    if (!score.reachedTarget() || outcome.PlayerWon) return;
    outcome.PlayerWon = true;
    anim->setFlag("PLAYERWON", true);
    if (storedLevel(service<SettingsStore>()) > 1) askForBigAd();
    YouWin->setActive(true);
    YouLose->setActive(false);
    AnticipatedChangeLevel();
}

void PlayerScriptPlatformer::lossByFalling() {
    if (object().position().y > kFallLimit) return;
    anim->setFlag("DEATH", true);
    YouWin->setActive(false);
    YouLose->setActive(true);
}

void PlayerScriptPlatformer::deathState() {
    // restartLevel keeps a death state that lasts many ticks from scheduling more than once.
    if (!anim->currentStateHasTag("DEATH") || outcome.restartLevel) return;
    if (storedLevel(service<SettingsStore>()) > 1) askForBigAd();
    AnticipateRestart();
}

void PlayerScriptPlatformer::showTexts() {
    TextDisplay& life = LifeText->get<TextDisplay>();
    TextDisplay& power = PointsText->get<TextDisplay>();
    // The level being played where the run stores none: a daily run's is not the player's.
    const int stored =
        runKeepsProgress(scene()) ? storedLevel(service<SettingsStore>()) : startedAtLevel;
    TextDisplay& level = LevelText->get<TextDisplay>();
    const std::string& place = at(locationNames, ChosenCountry, "locationNames");
    const ShownTexts* was = shownTexts ? &*shownTexts : nullptr;
    if (was && was->lifeText == &life && was->powerText == &power && was->levelText == &level &&
        was->life == score.PlayerLife && was->points == score.Points &&
        was->storedLevel == stored && was->level == score.PlayerLevel &&
        was->levelTarget == score.PlayerLevelTarget && was->place == place)
        return;
    shownTexts = ShownTexts{&life,
                            &power,
                            &level,
                            score.PlayerLife,
                            score.Points,
                            stored,
                            score.PlayerLevel,
                            score.PlayerLevelTarget,
                            place};
    life.text = "Player : " + std::to_string(score.PlayerLife);
    power.text = "Power: " + std::to_string(score.Points);
    level.text = "LEVEL: " + std::to_string(stored) + "\n" + place + " : " +
                 std::to_string(score.PlayerLevel) + "/" + std::to_string(score.PlayerLevelTarget);
}

void PlayerScriptPlatformer::AnticipateRestart() {
    outcome.restartLevel = true;
    schedule("RestartLevel", kSceneChangeDelay);
}

void PlayerScriptPlatformer::RestartLevel() {
    storeFirstLevel();
    SceneLoader->get<vr::SceneLoader>().load(kTitleScene);
}

void PlayerScriptPlatformer::storeFirstLevel() {
    outcome.levelStored = true;
    if (!runKeepsProgress(scene())) return;
    SettingsStore& store = service<SettingsStore>();
    storeLevel(store, 1);
    store.flush();
}

void PlayerScriptPlatformer::AnticipatedChangeLevel() {
    outcome.restartLevel = true;
    schedule("ChangeLevel", kSceneChangeDelay);
}

void PlayerScriptPlatformer::ChangeLevel() {
    if (outcome.ChangedIsDone) return;
    // Stored before the load is asked for, which tells this run it is being left.
    storeNextLevel();
    // Only the player's own run goes on to the next level; a daily run is one level, and a
    // play-back ends with the run it recorded.
    SceneLoader->get<vr::SceneLoader>().load(runKeepsProgress(scene()) ? scene().name()
                                                                       : kTitleScene);
}

void PlayerScriptPlatformer::storeNextLevel() {
    const int next = outcome.advanceLevel();
    if (!runKeepsProgress(scene())) return;
    SettingsStore& store = service<SettingsStore>();
    storeLevel(store, next);
    store.flush();
}

void PlayerScriptPlatformer::whenLeaving() {
    tellRunEnded();
    // A scene change that already ran has stored what it meant to. A win counts even if the
    // runner fell after it: the win's scene change would have come first.
    if (outcome.levelStored) return;
    if (outcome.PlayerWon)
        storeNextLevel();
    else if (anim.isValid() && anim->flag("DEATH"))
        storeFirstLevel();
}

void PlayerScriptPlatformer::tellRunEnded() {
    if (endTold) return;
    endTold = true;
    RunPlays* plays = runPlaysOf(scene());
    if (!plays) return;
    RunResult result;
    result.won = outcome.PlayerWon;
    // Lost as the loss counts it when it stores level 1: the death was played, and no win came
    // first.
    result.lost = !result.won && anim.isValid() && anim->flag("DEATH");
    result.level = startedAtLevel;
    result.destroyed = score.PlayerLevel;
    result.gameTime = double(time() - startTime);
    result.distance = double(object().position().z - startZ);
    plays->runEnded(result);
}

int RunOutcome::advanceLevel() {
    ChangedIsDone = true;
    levelStored = true;
    // One more than the level this run started at, whatever the store holds by now.
    CurrentLevelInt = saturatingAdd(CurrentLevelInt, 1);
    return CurrentLevelInt;
}

void PlayerScriptPlatformer::ShowBigInt() {
    askForBigAd();
}

void PlayerScriptPlatformer::askForBigAd() {
    // By name, so the run needs nothing of the holder but the operation; a missing holder is
    // reported by the call itself and never holds up the outcome.
    scene().callByName(BigAd, "ShowBigAd", CallReach::Object, "PlayerScriptPlatformer");
}

}  // namespace vr
