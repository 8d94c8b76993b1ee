#include "platform/render/Effects.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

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

namespace {
// The emitter's position is asked for only when a particle is spawned: most frames of most
// emitters spawn none, and working out where an object is costs a matrix product.
template <class Origin>
void stepParticlesFrom(Particles& p, Origin&& originOf, float dt, EffectRandom& random) {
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
    if (spawn <= 0) return;
    const Vec3 origin = originOf();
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
}  // namespace

void stepParticles(Particles& p, Vec3 origin, float dt, EffectRandom& random) {
    stepParticlesFrom(
        p, [origin] { return origin; }, dt, random);
}

void advanceEffects(Scene& scene, float now, float dt, EffectRandom& random) {
    scene.forEachLive<Trail>([&](Trail& t) { updateTrail(t, t.object().position(), now); });
    scene.forEachLive<Particles>([&](Particles& p) {
        stepParticlesFrom(
            p, [&p] { return p.object().position(); }, dt, random);
    });
}

}  // namespace vr
