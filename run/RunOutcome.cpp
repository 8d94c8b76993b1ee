// How a level ends, and the three on-screen texts. A win stores the next level and reloads the
// run scene; a loss waits for the death animation, resets the level and returns to the title.
#include <string>

#include "platform/loader/SceneLoader.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "run/PlayerScriptPlatformer.h"
#include "run/Progress.h"
#include "run/Saturating.h"

namespace vr {

namespace {
constexpr const char* kTitleScene = "IntroScene";
constexpr float kSceneChangeDelay = 3;
constexpr float kFallLimit = -3;
}  // namespace

void PlayerScriptPlatformer::lossByLife() {
    if (PlayerLife >= 1) return;
    YouWin->setActive(false);
    YouLose->setActive(true);
    anim->setFlag("DEATH", true);
}

void PlayerScriptPlatformer::win() {
    if (PlayerLevel < PlayerLevelTarget || PlayerWon) return;
    PlayerWon = true;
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
    if (!anim->currentStateHasTag("DEATH") || restartLevel) return;
    if (storedLevel(service<SettingsStore>()) > 1) askForBigAd();
    AnticipateRestart();
}

void PlayerScriptPlatformer::showTexts() {
    TextDisplay& life = LifeText->get<TextDisplay>();
    TextDisplay& power = PointsText->get<TextDisplay>();
    const int stored = storedLevel(service<SettingsStore>());
    TextDisplay& level = LevelText->get<TextDisplay>();
    const std::string& place = at(locationNames, ChosenCountry, "locationNames");
    const ShownTexts* was = shownTexts ? &*shownTexts : nullptr;
    if (was && was->lifeText == &life && was->powerText == &power && was->levelText == &level &&
        was->life == PlayerLife && was->points == Points && was->storedLevel == stored &&
        was->level == PlayerLevel && was->levelTarget == PlayerLevelTarget && was->place == place)
        return;
    shownTexts = ShownTexts{
        &life, &power, &level, PlayerLife, Points, stored, PlayerLevel, PlayerLevelTarget, place};
    life.text = "Player : " + std::to_string(PlayerLife);
    power.text = "Power: " + std::to_string(Points);
    level.text = "LEVEL: " + std::to_string(stored) + "\n" + place + " : " +
                 std::to_string(PlayerLevel) + "/" + std::to_string(PlayerLevelTarget);
}

void PlayerScriptPlatformer::AnticipateRestart() {
    restartLevel = true;
    schedule("RestartLevel", kSceneChangeDelay);
}

void PlayerScriptPlatformer::RestartLevel() {
    storeFirstLevel();
    SceneLoader->get<vr::SceneLoader>().load(kTitleScene);
}

void PlayerScriptPlatformer::storeFirstLevel() {
    levelStored = true;
    SettingsStore& store = service<SettingsStore>();
    storeLevel(store, 1);
    store.flush();
}

void PlayerScriptPlatformer::AnticipatedChangeLevel() {
    restartLevel = true;
    schedule("ChangeLevel", kSceneChangeDelay);
}

void PlayerScriptPlatformer::ChangeLevel() {
    if (ChangedIsDone) return;
    storeNextLevel();
    SceneLoader->get<vr::SceneLoader>().load(scene().name());
}

void PlayerScriptPlatformer::storeNextLevel() {
    if (ChangedIsDone) return;
    // Before the load is asked for, which tells this run it is being left.
    ChangedIsDone = true;
    levelStored = true;
    // One more than the level this run started at, whatever the store holds by now.
    CurrentLevelInt = saturatingAdd(CurrentLevelInt, 1);
    SettingsStore& store = service<SettingsStore>();
    storeLevel(store, CurrentLevelInt);
    store.flush();
}

void PlayerScriptPlatformer::whenLeaving() {
    // A scene change that already ran has stored what it meant to; a win comes first, since a
    // fall after it still reaches the next level by its own scheduled change.
    if (levelStored) return;
    if (PlayerWon)
        storeNextLevel();
    else if (anim.isValid() && anim->flag("DEATH"))
        storeFirstLevel();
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
