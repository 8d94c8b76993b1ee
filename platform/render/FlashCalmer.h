#pragma once
// Calm flashes (Comfort::calmFlashes): what a flashing light shows, toned down, and changed at
// most Comfort::kCalmFlashesPerSecond times a second. A flash that comes sooner than that after
// the last change shows what was shown before (or stays dark); going dark is shown at once, as it
// is no flash. Worked out by the frame loop with the effects, on the game clock, and left on
// each light (Light::calmColor) for the renderer to draw. GL-free, so that tests can drive it
// with times of their own.
//
// A light is known by its object's handle, which goes dead with the object: a light of a scene
// that has been replaced is never taken for a new one that happens to live at the same address.
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/ObjectRef.h"

namespace vr {

class Light;
class Scene;

class FlashCalmer {
public:
    // One frame at `now` seconds: each live flashing light that is on is presented (with
    // `calm`; without, none is, so that turning calming on starts afresh) and takes the colour
    // to draw it with into its calmColor.
    void step(Scene& scene, double now, bool calm);

    // Starts a frame at `now` seconds.
    void begin(double now);
    // The colour (already times intensity) to draw a lit flashing light with this frame. The
    // light is on an object.
    Vec3 present(const Light& light, Vec3 color);
    // Ends the frame: lights not presented in it count as dark from now on.
    void end();

    // The toned-down look: much of the colour's hue and most of its brightness gone.
    static Vec3 toneDown(Vec3 color);

private:
    struct Shown {
        ObjectRef object;
        // Tells apart the lights of one object; looked at only while `object` is there, and an
        // object keeps its components for its life.
        const Light* light = nullptr;
        Vec3 color{0};
        bool lit = false;
        double changedAt = -1e9;
        bool seen = false;
    };
    std::vector<Shown> shown;  // a handful of flashing lights at most
    double now = 0;
};

}  // namespace vr
