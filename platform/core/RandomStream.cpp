#include "platform/core/RandomStream.h"

#include <algorithm>
#include <cmath>

namespace vr {

int SeededRandom::range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    std::uniform_int_distribution<int> d(lo, hiExclusive - 1);
    return d(engine);
}

float SeededRandom::range(float lo, float hi) {
    if (!(hi > lo)) return lo;
    // 24 random bits over [0, 2^24] so that both ends can come out.
    std::uniform_int_distribution<uint32_t> d(0, 1u << 24);
    const float u = float(d(engine)) / float(1u << 24);
    return lo + (hi - lo) * u;
}

Vec3 SeededRandom::insideUnitSphere() {
    for (;;) {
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
