#include "platform/core/Clock.h"

#include <algorithm>

namespace vr {

void Clock::advance(double realSeconds) {
    if (paused) {
        lastFrame = 0;
        return;
    }
    double dt = fixedFrameTime > 0 ? fixedFrameTime : realSeconds;
    if (!(dt >= 0)) dt = 0;
    lastFrame = std::min(dt, maxFrameTime);
    now += lastFrame;
}

}  // namespace vr
