/*
 * Adds each frame's capped duration to two clocks, one of which stops while paused.
 */
#include "platform/core/Clock.h"

#include <algorithm>

namespace vr {

void Clock::advance(double realSeconds) {
    double dt = fixedFrameTime > 0 ? fixedFrameTime : realSeconds;
    // Negated so that NaN, like a negative time, becomes 0.
    if (!(dt >= 0)) dt = 0;
    lastReal = std::min(dt, maxFrameTime);
    lastFrame = paused ? 0 : lastReal;
    now += lastFrame;
    realNow += lastReal;
}

}  // namespace vr
