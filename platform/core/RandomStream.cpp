/*
 * Draws integers, reals and sphere points, either from a seeded engine or from queues filled
 * beforehand. Seeded ranges share one integer draw, and seeded points are built from the real
 * range, so a change to either can alter what a seed gives afterwards.
 */
#include "platform/core/RandomStream.h"

#include <algorithm>
#include <cmath>

namespace vr {

uint64_t SeededRandom::below(uint64_t n) {
    // Values from `limit` up are drawn again, so that every remainder is equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    uint64_t x = engine();
    while (x >= limit) x = engine();
    return x % n;
}

int SeededRandom::range(int lo, int hiExclusive) {
    int v = lo;
    // Widened to 64 bits because the span can exceed int, as from -2000000000 to 2000000000. An
    // empty range leaves the engine untouched.
    if (hiExclusive > lo)
        v = int(int64_t(lo) + int64_t(below(uint64_t(int64_t(hiExclusive) - int64_t(lo)))));
    if (observer) observer({"int", float(lo), float(hiExclusive), float(v)});
    return v;
}

float SeededRandom::range(float lo, float hi) {
    float v = lo;
    if (hi > lo) {
        // One of 2^24 + 1 evenly spaced steps, so that both ends can come out.
        const float u = float(below((uint64_t(1) << 24) + 1)) / float(1u << 24);
        v = lo + (hi - lo) * u;
    }
    if (observer) observer({"real", lo, hi, v});
    return v;
}

Vec3 SeededRandom::insideUnitSphere() {
    for (;;) {
        // A point outside the sphere is dropped whole, which keeps the rest uniform; the observer
        // hears three reals for each try.
        Vec3 p{range(-1.f, 1.f), range(-1.f, 1.f), range(-1.f, 1.f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

int ScriptedRandom::range(int lo, int hiExclusive) {
    int v = lo;
    if (!queue.empty()) {
        v = int(std::lround(queue.front()));
        queue.pop_front();
    }
    // A queued value is used up even when the range is empty. For range(0, 3) a queued 7 gives 2.
    if (hiExclusive > lo) v = std::clamp(v, lo, hiExclusive - 1);
    else v = lo;
    draws.push_back({"int", float(lo), float(hiExclusive), float(v)});
    return v;
}

float ScriptedRandom::range(float lo, float hi) {
    float v = lo;
    if (!queue.empty()) {
        v = queue.front();
        queue.pop_front();
    }
    v = hi >= lo ? std::clamp(v, lo, hi) : lo;
    draws.push_back({"real", lo, hi, v});
    return v;
}

Vec3 ScriptedRandom::insideUnitSphere() {
    Vec3 p{0, 0, 0};
    if (!points.empty()) {
        p = points.front();
        points.pop_front();
    }
    draws.push_back({"sphere", -1, 1, glm::length(p)});
    return p;
}

}  // namespace vr
