#pragma once
// Calm flashes (Comfort::calmFlashes): what a flashing light shows, toned down, and changed at
// most Comfort::kCalmFlashesPerSecond times a second. A flash that comes sooner than that after
// the last change shows what was shown before (or stays dark); going dark is shown at once, as it
// is no flash. GL-free, so that tests can drive it with times of their own.
#include <unordered_map>

#include "platform/core/Math.h"

namespace vr {

class Light;

class FlashCalmer {
public:
    // Starts a frame at `now` seconds.
    void begin(double now);
    // The colour (already times intensity) to draw a lit flashing light with this frame.
    Vec3 present(const Light& light, Vec3 color);
    // Ends the frame: lights not presented in it count as dark from now on.
    void end();

    // The toned-down look: much of the colour's hue and most of its brightness gone.
    static Vec3 toneDown(Vec3 color);

private:
    struct Shown {
        Vec3 color{0};
        bool lit = false;
        double changedAt = -1e9;
        bool seen = false;
    };
    std::unordered_map<const Light*, Shown> shown;
    double now = 0;
};

}  // namespace vr
