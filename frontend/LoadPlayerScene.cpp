/*
 * Binds the operations the title scene's controls call by name: one asks for the advert and then
 * for the run's scene, the other two hand a fixed key to the host, which opens the address
 * configured under it.
 */
#include "frontend/LoadPlayerScene.h"

#include "frontend/BigAdTwo.h"
#include "platform/loader/SceneLoader.h"
#include "platform/scene/GameHost.h"
#include "platform/scene/Scene.h"

namespace vr {

VR_BEHAVIOUR(LoadPlayerScene, s) {
    s.field("SceneLoader", &LoadPlayerScene::SceneLoader)
        .field("BigAd", &LoadPlayerScene::BigAd)
        .op("FirstLevel", &LoadPlayerScene::FirstLevel)
        .op("LeaveAReview", &LoadPlayerScene::LeaveAReview)
        .op("MoreGames", &LoadPlayerScene::MoreGames);
}

void LoadPlayerScene::FirstLevel() {
    // Neither reference is checked here, so the scene must set both.
    BigAd->get<BigAdTwo>().ShowBigAd();
    // A second press while the run is loading is ignored by the loader.
    SceneLoader->get<vr::SceneLoader>().load("SampleScene");
}

void LoadPlayerScene::LeaveAReview() {
    openPage("storePage");
}

void LoadPlayerScene::MoreGames() {
    openPage("developerPage");
}

void LoadPlayerScene::openPage(const char* key) {
    service<GameHost>().openConfiguredUrl(key);
}

}  // namespace vr
