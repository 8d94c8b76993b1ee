#pragma once
// How trails and particles move on, frame by frame (step 8 of the frame order). GL-free, so
// effects advance the same headless, in tests and under the flight recorder as on screen; the
// renderer only turns their state into triangles (EffectBuffer).
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/render/SceneComponents.h"

namespace vr {

class Scene;

// Appends the object's position at game time `now` and drops points older than the trail's
// time. A paused clock moves the newest point instead of piling up points of the same time.
void updateTrail(Trail& trail, Vec3 position, float now);

// Random numbers for particle spawns only, so effects never take draws from the game's random
// stream (whose order the game's behaviours depend on).
class EffectRandom {
public:
    explicit EffectRandom(uint64_t seed = 0x9e3779b97f4a7c15ull) : state(seed) {}
    float unit();      // 0..1
    Vec3 direction();  // a unit vector, uniform over the sphere
    // Where the stream is: EffectRandom(position()) goes on with the same sparks.
    uint64_t position() const { return state; }

private:
    uint64_t state;
};

// Ages, moves and spawns particles for `dt` seconds at the emitter `origin`. A burst is emitted
// once, the first time the emitter runs.
void stepParticles(Particles& particles, Vec3 origin, float dt, EffectRandom& random);

// Every live trail takes its object's position at game time `now`; every live emitter runs for
// the frame time `dt` at its object's position.
void advanceEffects(Scene& scene, float now, float dt, EffectRandom& random);

}  // namespace vr
