// The effects pass: trails and particles, as triangles built on the CPU (EffectBuffer).
#include "platform/render/GlesRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Clock.h"
#include "platform/input/Input.h"
#include "platform/render/GlesWindow.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneComponents.h"
#include "platform/render/Shaders.h"
#include "platform/scene/Graphics.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace vr {

// Uploads the triangles that collect() gathered into the effect buffer and draws them with a
// single call, blended over what the target already holds. With nothing gathered it returns before
// touching any state.
void GlesRenderer::drawEffects(const CameraView& view, Vec2 curvature, const Graphics& g) {
    const auto& v = effects.data();
    if (v.empty()) return;
    glEnable(GL_DEPTH_TEST);
    // Depth is tested but not written, so nearer meshes hide the effects while overlapping
    // triangles do not cut each other out.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    effectProgram.use();
    effectProgram.set("uViewProjection", view.viewProjection);
    effectProgram.set("uCameraPosition", view.position);
    effectProgram.set("uCameraForward", view.forward);
    effectProgram.set("uLens", view.lens);
    effectProgram.set("uCurvature", curvature);
    effectProgram.set("uFogColor", Vec3(g.fogColor));
    // A negative density counts as zero.
    effectProgram.set("uFogDensity", std::max(g.fogDensity, 0.0f));
    glBindVertexArray(effectArray);
    glBindBuffer(GL_ARRAY_BUFFER, effectBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(EffectVertex)), v.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
    ++stats.drawCalls;
    glBindVertexArray(0);
    // Depth writes go back on here because glClear obeys the mask too: left off, a later depth
    // clear would do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace vr
