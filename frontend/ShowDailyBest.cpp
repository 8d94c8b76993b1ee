#include "frontend/ShowDailyBest.h"

#include <algorithm>
#include <cmath>

#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/store/RunStore.h"
#include "run/RunKinds.h"

namespace vr {

VR_BEHAVIOUR(ShowDailyBest, s) {}

namespace {
// Two short lines a result, so the column stays narrow beside the character.
std::string resultLines(const char* heading, const RunResult& r) {
    return std::string(heading) + ": LEVEL " + std::to_string(r.level) + "\n" +
           std::to_string(r.destroyed) + " OBSTACLES, " +
           std::to_string(long(std::lround(std::max(0.0, r.distance)))) + " M";
}
}  // namespace

std::string ShowDailyBest::text(const RunStore& runs, const std::string& today) {
    const std::optional<KeptRun> week = runs.dailyBestOfWeek(today, RunStore::Bytes::Without);
    if (!week) return "";
    const std::optional<KeptRun> day = runs.dailyBest(today, RunStore::Bytes::Without);
    return (day ? resultLines("DAILY TODAY", day->result) : std::string("DAILY TODAY: NOT YET")) +
           "\n" + resultLines("BEST OF 7 DAYS", week->result);
}

void ShowDailyBest::whenCreated() {
    // Shown at once, even under an advert card that holds the first frame back; the first
    // frame shows it again by the clock a test may have set.
    beforeFirstTick();
}

void ShowDailyBest::beforeFirstTick() {
    const RunPlays* plays = runPlaysOf(scene());
    object().get<TextDisplay>().text = plays ? text(plays->keptRuns(), todayUtc(wallClock)) : "";
}

}  // namespace vr
