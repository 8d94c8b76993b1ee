#pragma once
// The one random stream of the game. Behaviours draw from it in the orders their rules give, so
// tests swap in a ScriptedRandom that hands out given values and records every draw.
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace vr {

class RandomStream {
public:
    virtual ~RandomStream() = default;
    // An integer in [lo, hiExclusive); lo when the range is empty.
    virtual int range(int lo, int hiExclusive) = 0;
    // A real in [lo, hi], both ends included.
    virtual float range(float lo, float hi) = 0;
    // A point inside (or on) the unit sphere.
    virtual Vec3 insideUnitSphere() = 0;
};

// One recorded draw: the kind ("int", "real" or "sphere"), the bounds asked for and the value
// given.
struct RandomDraw {
    std::string kind;
    float lo = 0;
    float hi = 0;
    float value = 0;
};

// The same seed gives the same draws with every standard library and on every platform: the
// engine is fully specified, and the mapping onto a range is our own, because the standard
// distributions may differ from one library to the next.
class SeededRandom final : public RandomStream {
public:
    explicit SeededRandom(uint64_t seed = 1) : engine(seed) {}
    void reseed(uint64_t seed) { engine.seed(seed); }
    // A seed for a stream of its own (a run's), taken from this one as one raw draw.
    uint64_t drawSeed() { return engine(); }
    int range(int lo, int hiExclusive) override;
    float range(float lo, float hi) override;
    Vec3 insideUnitSphere() override;

    // Told of every integer and real draw (the flight recorder listens here).
    std::function<void(const RandomDraw&)> observer;

private:
    // A uniform value in [0, n), n > 0.
    uint64_t below(uint64_t n);

    std::mt19937_64 engine;
};

// Hands out queued values in order; when the queue is empty it gives the lower bound (ints and
// reals) or the origin (sphere points). Values outside the asked range are clamped into it so a
// scripted test cannot produce what the real stream never would.
class ScriptedRandom final : public RandomStream {
public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<float> values) : queue(values) {}
    void push(float v) { queue.push_back(v); }
    void pushPoint(Vec3 p) { points.push_back(p); }
    int range(int lo, int hiExclusive) override;
    float range(float lo, float hi) override;
    Vec3 insideUnitSphere() override;

    std::vector<RandomDraw> draws;
    std::deque<float> queue;
    std::deque<Vec3> points;
};

}  // namespace vr
