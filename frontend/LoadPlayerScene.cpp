#include "frontend/LoadPlayerScene.h"

#include "frontend/BigAdTwo.h"
#include "platform/loader/SceneLoader.h"
#include "platform/scene/GameHost.h"
#include "platform/scene/Scene.h"
#include "platform/store/RunStore.h"
#include "run/RunKinds.h"

namespace vr {

VR_BEHAVIOUR(LoadPlayerScene, s) {
    s.field("SceneLoader", &LoadPlayerScene::SceneLoader)
        .field("BigAd", &LoadPlayerScene::BigAd)
        .field("WatchButton", &LoadPlayerScene::WatchButton)
        .op("FirstLevel", &LoadPlayerScene::FirstLevel)
        .op("DailyRun", &LoadPlayerScene::DailyRun)
        .op("Watch", &LoadPlayerScene::Watch)
        .op("LeaveAReview", &LoadPlayerScene::LeaveAReview)
        .op("MoreGames", &LoadPlayerScene::MoreGames);
}

void LoadPlayerScene::whenCreated() {
    const RunPlays* plays = runPlaysOf(scene());
    if (SceneObject* watch = WatchButton.get())
        watch->setActive(plays && plays->keptRuns().bestRun(RunStore::Bytes::Without).has_value());
}

void LoadPlayerScene::FirstLevel() {
    BigAd->get<BigAdTwo>().ShowBigAd();
    // A second press while the run is loading is ignored by the loader.
    SceneLoader->get<vr::SceneLoader>().load("SampleScene");
}

void LoadPlayerScene::DailyRun() {
    const std::string date = todayUtc(wallClock);
    BigAd->get<BigAdTwo>().ShowBigAd();
    service<RunPlays>().startDailyRun(date, dailySeed(date));
}

void LoadPlayerScene::Watch() {
    RunPlays& plays = service<RunPlays>();
    // The button hides when there is nothing to watch; a press left over from before is quiet.
    if (std::optional<KeptRun> best = plays.keptRuns().bestRun())
        plays.startPlayback(best->replay, RunKind::Replay);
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
