// The sky pass: the graphics' sky colour or texture, drawn behind everything else.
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

// Sets the depth, cull and blend state for the sky, then has drawSkyGrid() issue the one draw call
// with the material's texture and colour. Without a sky material it returns before touching any GL
// state or the draw count.
void GlesRenderer::drawSky(const RenderFrame& frame, const CameraView& view) {
    const MaterialRef& sky = frame.scene.graphics().skyMaterial;
    if (!sky) return;
    // After the opaque meshes, at the far plane: only pixels they left empty are shaded.
    glEnable(GL_DEPTH_TEST);
    // A fragment at depth 1.0 ties with the cleared depth, and GL_LESS would reject it.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    drawSkyGrid(cache.texture(sky->texture(Material::kMainTex), true), sky->color, view);
    // The mask also governs glClear, so left off it would keep the next depth clear from working.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    ++stats.drawCalls;
}

// Depth, cull and blend state are the caller's to set; warmUp() calls this too.
void GlesRenderer::drawSkyGrid(GLuint texture, Color color, const CameraView& view) {
    skyProgram.use();
    skyProgram.set("uInverseViewProjection", glm::inverse(view.viewProjection));
    skyProgram.set("uCameraPosition", view.position);
    skyProgram.set("uLens", view.lens);
    skyProgram.set("uColor", color);
    skyProgram.set("uTexture", 0);
    skyProgram.set("uGrid", Vec2(float(shaders::kSkyGrid[0]), float(shaders::kSkyGrid[1])));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(emptyArray);
    // Six vertices, two triangles, for each grid cell: 4 by 3 cells would take 72.
    glDrawArrays(GL_TRIANGLES, 0, shaders::kSkyGrid[0] * shaders::kSkyGrid[1] * 6);
    glBindVertexArray(0);
}

}  // namespace vr
