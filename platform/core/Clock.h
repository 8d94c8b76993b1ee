#pragma once
// Frame time and game clock. Headless runs use a fixed frame time so runs repeat exactly.

namespace vr {

class Clock {
public:
    // Real seconds since the last frame; ignored when a fixed frame time is set.
    void advance(double realSeconds);
    void setFixedFrameTime(double seconds) { fixedFrameTime = seconds; }
    void setMaxFrameTime(double seconds) { maxFrameTime = seconds; }
    void setPaused(bool p) { paused = p; }
    bool isPaused() const { return paused; }

    // Duration of the last frame in seconds (0 while paused).
    float frameTime() const { return float(lastFrame); }
    // Duration of the last frame whether paused or not (capped, or the fixed frame time): what
    // the UI layer, which runs through a pause, moves by.
    float realFrameTime() const { return float(lastReal); }
    // Seconds of game time since the game started.
    float time() const { return float(now); }
    double timePrecise() const { return now; }
    // Real seconds (each frame's realFrameTime) since the game started, pauses included: the
    // time of what runs through a pause, such as the menus' sounds without a sound device.
    double realTimePrecise() const { return realNow; }
    double fixed() const { return fixedFrameTime; }
    // Puts the clocks back where a recorded run found them.
    void restore(double gameTime, double realTime, double lastFrameTime, double lastRealTime) {
        now = gameTime;
        realNow = realTime;
        lastFrame = lastFrameTime;
        lastReal = lastRealTime;
    }

private:
    double now = 0;
    double realNow = 0;
    double lastFrame = 0;
    double lastReal = 0;
    double fixedFrameTime = 0;
    double maxFrameTime = 1.0 / 3.0;
    bool paused = false;
};

}  // namespace vr
