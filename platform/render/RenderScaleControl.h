#pragma once
// The size the 3-D picture is drawn at, as a share of the render resolution, before the post
// pass scales it up: the player's fixed choice, or chosen by the frame rate. Automatic, it starts
// at full size and steps down (100 %, 75 %, 50 %) when the median of the last few seconds' frame
// times is over the display's budget, and back up one step when that median leaves plenty of
// room; it waits a while between changes, so a passing stall never makes the picture pump.
// Fed with real frame times and a clock of seconds; it reads no clock of its own.
#include <deque>

namespace vr {

class RenderScaleControl {
public:
    // The choice that leaves the scale to the frame rate.
    static constexpr float kAuto = 0.0f;
    // The scales there are, from the top.
    static constexpr float kSteps[] = {1.0f, 0.75f, 0.5f};
    static constexpr int kStepCount = 3;

    struct Tuning {
        double window = 3.0;  // seconds of frames the median is taken over
        double hold = 4.0;    // seconds at least between two changes
        // Seconds after the first frame that are not measured at all: the first frames load,
        // compile shaders and fill caches, and say nothing of the game's speed.
        double settle = 2.0;
        double slowMargin = 1.15;  // over budget x this steps down
        double headroom = 0.7;     // under budget x this steps up
    };

    RenderScaleControl() = default;
    explicit RenderScaleControl(Tuning t) : tuning(t) {}

    // kAuto or one of kSteps (anything else is taken as the nearest step). A fixed choice holds
    // its scale; going back to automatic starts it again from full size.
    void choose(float choice);
    bool automatic() const { return isAuto; }
    // The display's time for one frame (1 / refresh rate); none known means 60 Hz.
    void setBudget(double seconds);
    double budget() const { return frameBudget; }

    // One drawn frame took `seconds` of real time, ending at `now` (seconds on any clock that
    // only goes forward). True when the scale changed.
    bool frame(double now, double seconds);

    float scale() const { return kSteps[step]; }

private:
    void restart(double now);
    double median() const;

    Tuning tuning;
    bool isAuto = true;
    int step = 0;
    double frameBudget = 1.0 / 60.0;
    bool started = false;
    double measureFrom = 0;  // frames ending before this are not counted
    double lastChange = 0;
    struct Sample {
        double at, seconds;
    };
    std::deque<Sample> samples;
};

}  // namespace vr
