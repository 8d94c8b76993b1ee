/*
 * Draws a sky and then a character from the random stream when the scene is created, stores the
 * character's index and switches on the child at that index.
 */
#include "frontend/ChooseRandomPlayer.h"

#include "platform/core/Reports.h"
#include "platform/scene/Graphics.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "run/Progress.h"

namespace vr {

VR_BEHAVIOUR(ChooseRandomPlayer, s) {
    s.field("TheChosenPlayer", &ChooseRandomPlayer::TheChosenPlayer)
        .field("Skybox", &ChooseRandomPlayer::Skybox);
}

void ChooseRandomPlayer::whenCreated() {
    RandomStream& rnd = random();
    scene().graphics().skyMaterial = at(Skybox, rnd.range(0, int(Skybox.size())), "Skybox");
    TheChosenPlayer = rnd.range(0, kCharacterCount);
    // Not flushed: the run's level change or restart writes it to storage.
    storeCharacter(service<SettingsStore>(), TheChosenPlayer);
    // The index doubles as the child's position, so the order of the children matters.
    object().child(TheChosenPlayer).setActive(true);
}

}  // namespace vr
