#include "frontend/TitleRuns.h"

#include "frontend/BigAdTwo.h"
#include "platform/scene/Scene.h"
#include "platform/store/RunStore.h"
#include "run/RunKinds.h"

namespace vr {

VR_BEHAVIOUR(TitleRuns, s) {
    s.field("BigAd", &TitleRuns::BigAd)
        .field("WatchButton", &TitleRuns::WatchButton)
        .op("DailyRun", &TitleRuns::DailyRun)
        .op("Watch", &TitleRuns::Watch);
}

void TitleRuns::whenCreated() {
    const RunPlays* plays = runPlaysOf(scene());
    if (SceneObject* watch = WatchButton.get())
        watch->setActive(plays && plays->keptRuns().bestRun(RunStore::Bytes::Without));
}

void TitleRuns::DailyRun() {
    const std::string date = todayUtc(wallClock);
    BigAd->get<BigAdTwo>().ShowBigAd();
    // A second press while the run is loading is refused by the runtime.
    service<RunPlays>().startDailyRun(date, dailySeed(date));
}

void TitleRuns::Watch() {
    RunPlays& plays = service<RunPlays>();
    // The button hides when there is nothing to watch; a press left over from before is quiet.
    if (std::optional<KeptRun> best = plays.keptRuns().bestRun())
        plays.startPlayback(best->replay, RunKind::Replay);
}

}  // namespace vr
