/*
 * Operations the title's controls reach by name: one asks for the advert and then loads the run,
 * the other two pass a key to openPage, which looks up the address and opens it.
 */
#include "frontend/LoadPlayerScene.h"

#include "frontend/BigAdTwo.h"
#include "platform/app/Runtime.h"
#include "platform/loader/SceneLoader.h"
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
    Runtime& runtime = service<Runtime>();
    const auto it = runtime.settings.urls.find(key);
    // The lookup happens at the press, so a key left out of the project file is reported then, by
    // name.
    if (it == runtime.settings.urls.end())
        failContent(std::string("project.json has no \"") + key + "\" address in \"urls\"");
    runtime.openUrl(it->second);
}

}  // namespace vr
