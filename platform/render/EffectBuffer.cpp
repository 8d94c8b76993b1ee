#include "platform/render/EffectBuffer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/CameraView.h"

namespace vr {

void updateTrail(Trail& trail, Vec3 position, float now) {
    auto& pts = trail.points;
    if (!pts.empty() && pts.back().time >= now)
        pts.back() = {position, now};
    else
        pts.push_back({position, now});
    const float oldest = now - std::max(trail.time, 0.0f);
    auto keep = std::find_if(pts.begin(), pts.end(),
                             [&](const Trail::Point& p) { return p.time >= oldest; });
    pts.erase(pts.begin(), keep);
}

float EffectRandom::unit() {
    // splitmix64: small, fast and good enough for where a spark flies.
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return float(z >> 40) / float(1ull << 24);
}

Vec3 EffectRandom::direction() {
    const float z = unit() * 2 - 1;
    const float a = unit() * 6.2831853f;
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

void stepParticles(Particles& p, Vec3 origin, float dt, EffectRandom& random) {
    for (auto& q : p.live) {
        q.age += dt;
        q.velocity.y -= p.gravity * dt;
        q.position += q.velocity * dt;
    }
    std::erase_if(p.live, [](const Particles::Particle& q) { return q.age >= q.lifetime; });

    int spawn = 0;
    if (!p.burstDone) {
        spawn += std::max(p.burst, 0);
        p.burstDone = true;
    }
    if (p.emitting && p.rate > 0) {
        p.carry += p.rate * dt;
        const int whole = int(p.carry);
        spawn += whole;
        p.carry -= float(whole);
    }
    // A runaway rate must not grow without bound; an effect this dense looks the same capped.
    constexpr size_t kMaxLive = 2000;
    spawn = int(std::min<size_t>(size_t(spawn), kMaxLive - std::min(kMaxLive, p.live.size())));
    const float spread = std::clamp(p.spread, 0.0f, 1.0f);
    for (int i = 0; i < spawn; ++i) {
        Vec3 dir = glm::mix(kUp, random.direction(), spread);
        const float len = glm::length(dir);
        dir = len > 1e-4f ? dir / len : kUp;
        // Spread the spawn ages over the frame so a steady stream does not come in clumps.
        const float age = dt > 0 ? random.unit() * std::min(dt, p.lifetime) : 0.0f;
        Particles::Particle q{origin, dir * p.speed, age, std::max(p.lifetime, 1e-3f)};
        q.position += q.velocity * age;
        p.live.push_back(q);
    }
}

namespace {
void quad(std::vector<EffectVertex>& out, const EffectVertex& a, const EffectVertex& b,
          const EffectVertex& c, const EffectVertex& d) {
    // a-b on one edge, d-c on the other: two triangles.
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    out.push_back(a);
    out.push_back(c);
    out.push_back(d);
}
}  // namespace

void EffectBuffer::addTrail(const Trail& trail, float now, const CameraView& view) {
    const auto& pts = trail.points;
    if (pts.size() < 2 || trail.width <= 0) return;
    const float life = std::max(trail.time, 1e-4f);
    auto colorAt = [&](float t) {
        return glm::mix(trail.startColor, trail.endColor, std::clamp((now - t) / life, 0.0f, 1.0f));
    };
    const float half = trail.width * 0.5f;
    Vec3 lastSide{0};
    bool haveSide = false;
    std::vector<Vec3> sides(pts.size());
    // The side vector of each point: across the ribbon and across the line of sight.
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vec3 prev = pts[i > 0 ? i - 1 : i].position;
        const Vec3 next = pts[i + 1 < pts.size() ? i + 1 : i].position;
        const Vec3 along = next - prev;
        const Vec3 toEye = view.position - pts[i].position;
        Vec3 side = glm::cross(along, toEye);
        const float len = glm::length(side);
        if (len > 1e-6f) {
            side = side / len * half;
            if (haveSide && glm::dot(side, lastSide) < 0) side = -side;
            lastSide = side;
            haveSide = true;
        } else {
            side = lastSide;
        }
        sides[i] = side;
    }
    if (!haveSide) return;
    for (size_t i = 0; i < pts.size(); ++i)
        if (sides[i] == Vec3(0)) sides[i] = lastSide;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const Color c0 = colorAt(pts[i].time), c1 = colorAt(pts[i + 1].time);
        quad(vertices, {pts[i].position - sides[i], c0, {0, 0.5f}},
             {pts[i + 1].position - sides[i + 1], c1, {0, 0.5f}},
             {pts[i + 1].position + sides[i + 1], c1, {1, 0.5f}},
             {pts[i].position + sides[i], c0, {1, 0.5f}});
    }
}

void EffectBuffer::addParticles(const Particles& particles, const CameraView& view) {
    const Vec3 right = glm::normalize(Vec3(glm::inverse(view.view) * Vec4(1, 0, 0, 0)));
    const Vec3 up = glm::normalize(Vec3(glm::inverse(view.view) * Vec4(0, 1, 0, 0)));
    for (const auto& q : particles.live) {
        const float t = std::clamp(q.age / q.lifetime, 0.0f, 1.0f);
        const Color c = glm::mix(particles.startColor, particles.endColor, t);
        const float h = 0.5f * glm::mix(particles.startSize, particles.endSize, t);
        const Vec3 r = right * h, u = up * h;
        quad(vertices, {q.position - r - u, c, {0, 0}}, {q.position + r - u, c, {1, 0}},
             {q.position + r + u, c, {1, 1}}, {q.position - r + u, c, {0, 1}});
    }
}

}  // namespace vr
