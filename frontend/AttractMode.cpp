#include "frontend/AttractMode.h"

#include <cmath>

#include "platform/input/Input.h"
#include "platform/scene/GameHost.h"
#include "platform/scene/Scene.h"
#include "platform/store/RunStore.h"
#include "run/RunKinds.h"

namespace vr {

VR_BEHAVIOUR(AttractMode, s) {
    s.field("Seconds", &AttractMode::Seconds);
}

namespace {
// A stick resting off centre is no one's input.
constexpr float kStickMoved = 0.35f;
}  // namespace

bool AttractMode::inputCame() const {
    const Input& in = input();
    if (in.anyPressed() || !in.pointerEvents().empty() || !in.calls().empty()) return true;
    for (int i = 0; i < Input::kPadAxes; ++i)
        if (std::fabs(in.padAxisValue(i)) > kStickMoved) return true;
    return false;
}

void AttractMode::menuTick(float) {
    // Every frame, paused or not: a press in a menu counts as much as one on the title.
    const GameHost& host = service<GameHost>();
    if (inputCame() || host.paused() || host.loadUnderway()) idle = 0;
}

void AttractMode::frameTick() {
    if (playing || service<GameHost>().loadUnderway()) return;
    idle += frameTime();
    if (idle < Seconds) return;
    idle = 0;  // nothing to play, or it cannot be played here: wait as long again
    RunPlays* plays = runPlaysOf(scene());
    if (!plays) return;
    if (std::optional<KeptRun> best = plays->keptRuns().bestRun())
        playing = plays->startPlayback(best->replay, RunKind::Attract);
}

}  // namespace vr
