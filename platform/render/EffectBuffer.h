#pragma once
// The camera-facing triangles the renderer draws for trails and particles, from the state the
// frame loop advanced (Effects.h).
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
