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
    // One camera-facing quad per live particle. A particle so near the eye that it would fill
    // much of the picture fades out on its way there: smoke the runner passes through would
    // otherwise be blended over the whole screen, several puffs deep, in the frames it is
    // least worth seeing.
    void addParticles(const Particles& particles, const CameraView& view);
    // How much of a particle of this half size at this depth is drawn: 1 while it covers at
    // most kNearFadeStart of the picture's half extent, 0 from kNearFadeEnd.
    static float nearFade(float halfSize, float depth, const CameraView& view);
    static constexpr float kNearFadeStart = 0.2f;
    static constexpr float kNearFadeEnd = 0.4f;
    // One triangle as it stands (the renderer's warm-up draws one).
    void addTriangle(const EffectVertex& a, const EffectVertex& b, const EffectVertex& c) {
        vertices.insert(vertices.end(), {a, b, c});
    }
    const std::vector<EffectVertex>& data() const { return vertices; }

private:
    std::vector<EffectVertex> vertices;  // triangles
};

}  // namespace vr
