#pragma once
// Trails and particles: their per-frame update (trail points aged on the game clock, particles
// simulated on the frame time) and the camera-facing triangles the renderer draws for them.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/SceneComponents.h"

namespace vr {

class CameraView;

struct EffectVertex {
    Vec3 position;
    Color color;
    Vec2 uv;  // 0..1 across a particle or a ribbon; the shader rounds the edges off
};

// Appends the object's position at game time `now` and drops points older than the trail's
// time. A paused clock moves the newest point instead of piling up points of the same time.
void updateTrail(Trail& trail, Vec3 position, float now);

// The renderer's own random numbers for particle spawns, so effects never take draws from the
// game's random stream (whose order the game's behaviours depend on).
class EffectRandom {
public:
    explicit EffectRandom(uint64_t seed = 0x9e3779b97f4a7c15ull) : state(seed) {}
    float unit();      // 0..1
    Vec3 direction();  // a unit vector, uniform over the sphere

private:
    uint64_t state;
};

// Ages, moves and spawns particles for `dt` seconds at the emitter `origin`. A burst is emitted
// once, the first time the emitter runs.
void stepParticles(Particles& particles, Vec3 origin, float dt, EffectRandom& random);

class EffectBuffer {
public:
    void clear() { vertices.clear(); }
    // A ribbon along the trail's points, newest at the start colour, oldest at the end colour.
    void addTrail(const Trail& trail, float now, const CameraView& view);
    // One camera-facing quad per live particle.
    void addParticles(const Particles& particles, const CameraView& view);
    const std::vector<EffectVertex>& data() const { return vertices; }

private:
    std::vector<EffectVertex> vertices;  // triangles
};

}  // namespace vr
