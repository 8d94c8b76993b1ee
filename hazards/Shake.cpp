/*
 * Turns the `start` flag into a routine: the frame tick clears the flag and runs the first step,
 * then the scene's routines carry on, each shake keeping its own elapsed time.
 */
#include "hazards/Shake.h"

#include <memory>

#include "platform/core/Clock.h"
#include "platform/scene/Scene.h"

namespace vr {

VR_BEHAVIOUR(Shake, s) {
    s.field("start", &Shake::start)
        .field("curve", &Shake::curve)
        .field("duration", &Shake::duration)
        .field("startPosition", &Shake::startPosition);
}

void Shake::beforeFirstTick() {
    startPosition = object().localPosition();
}

void Shake::frameTick() {
    if (!start) return;
    start = false;
    Shaking();
}

void Shake::Shaking() {
    struct State {
        float elapsed = 0;
        double resumedAt = 0;
    };
    // Shared, so copies of the step advance the same elapsed time.
    auto state = std::make_shared<State>();
    // One step of the routine; false once it has put the object back.
    auto step = [this, state] {
        Clock& clock = scene().clock();
        if (clock.timePrecise() == state->resumedAt) return true;  // once per frame
        state->resumedAt = clock.timePrecise();
        if (state->elapsed < duration) {
            state->elapsed += frameTime();
            // Time is added before the curve is read, so the last fraction can pass 1: 0.98 plus
            // 0.04 over 1 second gives 1.02.
            const float k = curve.evaluate(state->elapsed / duration);
            object().setLocalPosition(startPosition + k * random().insideUnitSphere());
            return true;
        }
        object().setLocalPosition(startPosition);
        return false;
    };
    // A time the clock does not show, so the first step passes the once-per-frame test even at
    // time 0.
    state->resumedAt = -1;
    if (step()) scene().routines().start(*this, step);
}

}  // namespace vr
