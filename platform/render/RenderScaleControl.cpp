/*
 * Each measured frame joins a sliding window of frame times, and the scale moves by at most one
 * step when their median leaves a band around the budget. choose() switches between this and a
 * fixed step.
 */
#include "platform/render/RenderScaleControl.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vr {

void RenderScaleControl::choose(float choice) {
    const bool wantAuto = !(choice > 0);
    if (wantAuto) {
        if (!isAuto) {
            // From full size again, measured afresh from the next frame.
            isAuto = true;
            step = 0;
            started = false;
            samples.clear();
        }
        return;
    }
    isAuto = false;
    int nearest = 0;
    // The strict comparison lets the larger scale win a tie: 0.875 gives 1.0.
    for (int i = 1; i < kStepCount; ++i)
        if (std::abs(kSteps[i] - choice) < std::abs(kSteps[nearest] - choice)) nearest = i;
    step = nearest;
    samples.clear();
}

void RenderScaleControl::setBudget(double seconds) {
    frameBudget = seconds > 0 ? seconds : 1.0 / 60.0;
}

void RenderScaleControl::restart(double now) {
    samples.clear();
    measureFrom = now;
    lastChange = now;
}

double RenderScaleControl::median() const {
    std::vector<double> times;
    times.reserve(samples.size());
    for (const Sample& s : samples) times.push_back(s.seconds);
    // With an even count this is the upper middle: four samples give the third smallest. There
    // must be at least one sample.
    const size_t mid = times.size() / 2;
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(mid), times.end());
    return times[mid];
}

bool RenderScaleControl::frame(double now, double seconds) {
    if (!isAuto) return false;
    if (!started) {
        started = true;
        // Both clocks start after the settling time, so with the default tuning the first change
        // comes at least 2 + 4 = 6 seconds after the first frame.
        restart(now + tuning.settle);
    }
    if (now < measureFrom) return false;
    samples.push_back({now, seconds});
    while (!samples.empty() && samples.front().at < now - tuning.window) samples.pop_front();
    // A whole window of frames at this scale, and long enough since the last change.
    if (now - measureFrom < tuning.window || now - lastChange < tuning.hold) return false;
    const double m = median();
    int next = step;
    // At 60 Hz a median above about 19.2 ms steps down and one below about 11.7 ms steps up; in
    // between the scale stays.
    if (m > frameBudget * tuning.slowMargin && step + 1 < kStepCount)
        ++next;
    else if (m < frameBudget * tuning.headroom && step > 0)
        --next;
    if (next == step) return false;
    step = next;
    restart(now);
    return true;
}

}  // namespace vr
