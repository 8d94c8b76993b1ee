// The opaque and the transparent pass: the batches' instances packed in one buffer and drawn
// with the plain or the point-lit mesh program, each batch with the point lights it reaches.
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

// Each pass packs the instances of its batches into one array, uploads that array once and draws
// every run of it with an instanced call. The opaque and the transparent pass share instanceData,
// packedRuns and the GL buffer, so one pass has to finish before the other packs. drawBatch finds
// the lights that reach its batch, which settles the program. meshProgramFor and setBatchLights
// remember what each program was given and skip repeated uniforms, and beginMeshPass resets that
// memory before the first batch. collect() must have filled the batches and lights beforehand.
void GlesRenderer::drawOpaque(const CameraView& view, Vec2 curvature, const Graphics& graphics) {
    packInstances(false);
    if (packedRuns.empty()) return;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    drawPacked(view, curvature, graphics, false);
}

void GlesRenderer::drawTransparent(const CameraView& view, Vec2 curvature,
                                   const Graphics& graphics) {
    packInstances(true);
    if (packedRuns.empty()) return;
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // A transparent surface must not hide another one drawn after it, so only the depth test stays
    // on, and opaque meshes in front still cover it.
    glDepthMask(GL_FALSE);
    drawPacked(view, curvature, graphics, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// A run starts at the array's size before its batch is appended: batches 0 and 1 with 3 and 2
// instances give the runs {0, 0} and {1, 3}.
void GlesRenderer::packInstances(bool transparent) {
    instanceData.clear();
    packedRuns.clear();
    for (size_t i = 0; i < batches.size(); ++i) {
        const Batch& b = batches[i];
        // Batch slots survive from earlier frames with their instances cleared, so empty ones are
        // normal here.
        if (b.instances.empty() || (b.key.shader == Material::Shader::Transparent) != transparent)
            continue;
        packedRuns.push_back({i, instanceData.size()});
        if (!transparent) {
            instanceData.insert(instanceData.end(), b.instances.begin(), b.instances.end());
            continue;
        }
        // Indices are sorted rather than the instances, which keeps depths and instances parallel.
        // Depths of 2, 9 and 5 give the order 1, 2, 0.
        depthOrder.resize(b.instances.size());
        std::iota(depthOrder.begin(), depthOrder.end(), size_t(0));
        std::sort(depthOrder.begin(), depthOrder.end(),
                  [&](size_t x, size_t y) { return b.depths[x] > b.depths[y]; });
        for (size_t k : depthOrder) instanceData.push_back(b.instances[k]);
    }
    // Opaque batches near to far, so the depth test spares the pixels hidden behind them.
    if (!transparent)
        std::stable_sort(packedRuns.begin(), packedRuns.end(), [&](const auto& x, const auto& y) {
            // Only the runs move, not the instance data; each run carries its own first instance
            // and still finds its data after the sort.
            return batches[x.first].nearest < batches[y.first].nearest;
        });
}

void GlesRenderer::drawPacked(const CameraView& view, Vec2 curvature, const Graphics& graphics,
                              bool transparent) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    beginMeshPass(view, graphics, transparent);
    // This has to come before the loop, since drawBatch only sets offsets into the buffer.
    uploadInstances();
    glActiveTexture(GL_TEXTURE0);
    for (auto [index, first] : packedRuns) drawBatch(batches[index], first, curvature);
    // Unbinding keeps later attribute or index buffer changes from landing in the last mesh's
    // vertex array.
    glBindVertexArray(0);
}

// Keeps pointers to the view and the graphics settings, so both must outlive the pass. The null
// current program makes the first batch bind its program again, whatever was bound between the
// passes.
void GlesRenderer::beginMeshPass(const CameraView& view, const Graphics& g, bool transparent) {
    meshPass = {&view, &g, transparent, {}, nullptr};
    // The point lights go per batch, only those that reach it.
    for (auto& set : programLightsSet) set = false;
}

ShaderProgram& GlesRenderer::meshProgramFor(bool pointLit, bool textured) {
    const int index = meshProgramIndex(pointLit, textured);
    ShaderProgram& p = meshPrograms[index];
    // The current program is already bound and has its pass uniforms. A program returned to later
    // in the pass is only bound again, as uniforms stay with their program.
    if (meshPass.current == &p) return p;
    meshPass.current = &p;
    p.use();
    bool& ready = meshPass.ready[index];
    if (ready) return p;
    ready = true;
    const CameraView& view = *meshPass.view;
    const Graphics& g = *meshPass.graphics;
    p.set("uViewProjection", view.viewProjection);
    p.set("uCameraPosition", view.position);
    p.set("uCameraForward", view.forward);
    p.set("uLens", view.lens);
    p.set("uAmbient", Vec3(g.ambient));
    p.set("uFogColor", Vec3(g.fogColor));
    p.set("uFogDensity", std::max(g.fogDensity, 0.0f));
    // Texture unit 0, the one drawPacked makes active.
    p.set("uTexture", 0);
    p.set("uBlend", meshPass.transparent ? 1.0f : 0.0f);
    const int dirCount = int(lights.directionalColor.size());
    p.set("uDirectionalCount", dirCount);
    // With no directional light the vectors are empty and have no element 0 to point at.
    if (dirCount > 0) {
        glUniform3fv(p.uniform("uDirectionalToLight"), dirCount,
                     glm::value_ptr(lights.directionalToLight[0]));
        glUniform3fv(p.uniform("uDirectionalColor"), dirCount,
                     glm::value_ptr(lights.directionalColor[0]));
    }
    return p;
}

// Clamping the light's position to the box gives the box's nearest point. For a box from 0 to 2 on
// each axis and a light at (5, 1, 1) that is (2, 1, 1), 3 away: a range of 4 reaches it, a range
// of exactly 3 does not. A light inside the box has distance 0.
void GlesRenderer::findBatchLights(const Batch& b) {
    batchLights.clear();
    for (size_t i = 0; i < lights.pointPositionRange.size(); ++i) {
        const Vec4 pr = lights.pointPositionRange[i];
        const Vec3 p(pr);
        // The distance from the light to the box around the batch's instances.
        const Vec3 nearest = glm::clamp(p, b.boundsMin, b.boundsMax);
        if (passes.allLightsEverywhere || glm::length(nearest - p) < pr.w)
            batchLights.push_back(int(i));
    }
}

void GlesRenderer::setBatchLights(ShaderProgram& program) {
    // Each point-lit program keeps the lights it was last given.
    const int index = int(&program - meshPrograms);
    // The stored indices alone are not enough: the same indices may mean other lights in the next
    // frame. The flag, cleared for each pass, forces the first upload.
    if (programLightsSet[index] && batchLights == programLights[index]) return;
    programLights[index] = batchLights;
    programLightsSet[index] = true;
    // These cannot overflow, because pickLights passes on at most kMaxPointLights lights and
    // batchLights holds each index once.
    Vec4 positionRange[shaders::kMaxPointLights];
    Vec3 color[shaders::kMaxPointLights];
    const int count = int(batchLights.size());
    for (int k = 0; k < count; ++k) {
        positionRange[k] = lights.pointPositionRange[size_t(batchLights[size_t(k)])];
        color[k] = lights.pointColor[size_t(batchLights[size_t(k)])];
    }
    program.set("uPointCount", count);
    if (count == 0) return;
    glUniform4fv(program.uniform("uPointPositionRange"), count, glm::value_ptr(positionRange[0]));
    glUniform3fv(program.uniform("uPointColor"), count, glm::value_ptr(color[0]));
}

void GlesRenderer::uploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceData.size() * sizeof(Instance)),
                 instanceData.data(), GL_STREAM_DRAW);
}

// Points the mesh's vertex array at the batch's run before drawing. OpenGL ES 3.0 has no base
// instance for a draw call, so the run's start goes into the attribute offsets, which are set anew
// for each batch.
void GlesRenderer::drawBatch(const Batch& b, size_t firstInstance, Vec2 curvature) {
    const GpuCache::Mesh& gm = cache.mesh(b.mesh);
    glBindVertexArray(gm.vertexArray);
    // A mesh uploaded just now leaves its own buffer bound; the instance attributes read ours.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const GLsizei stride = sizeof(Instance);
    const size_t base = firstInstance * sizeof(Instance);
    // A matrix attribute takes four consecutive locations, one per column. An Instance is 28
    // floats or 112 bytes, so for a run starting at instance 3 column 2 begins at byte 336 + 32 =
    // 368.
    for (GLuint col = 0; col < 4; ++col) {
        const GLuint loc = shaders::kModel0 + col;
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(Instance, model) +
                                                            col * 4 * sizeof(float)));
        // A divisor of 1 advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(loc, 1);
    }
    const std::pair<GLuint, size_t> perInstance[] = {
        {shaders::kColor, offsetof(Instance, color)},
        {shaders::kEmission, offsetof(Instance, emission)},
        {shaders::kUvTransform, offsetof(Instance, uvTransform)}};
    for (auto [loc, offset] : perInstance) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offset));
        glVertexAttribDivisor(loc, 1);
    }
    const bool lit = b.key.shader != Material::Shader::Unlit;
    if (lit)
        findBatchLights(b);
    else
        batchLights.clear();
    // Unlit batches and lit ones that no point light reaches both end up with the plain program.
    // It must be bound before the uniforms below, which are set per batch.
    ShaderProgram& program = meshProgramFor(!batchLights.empty(), b.texture != nullptr);
    if (!batchLights.empty()) setBatchLights(program);
    program.set("uLit", lit ? 1.0f : 0.0f);
    program.set("uCurvature", b.key.curved ? curvature : Vec2(0));
    if (b.texture) glBindTexture(GL_TEXTURE_2D, cache.texture(b.texture, false));
    glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_SHORT, nullptr,
                            GLsizei(b.instances.size()));
    ++stats.drawCalls;
    ++stats.batches;
    stats.instances += int(b.instances.size());
    // 36 indices drawn for 10 instances count as 120 triangles.
    stats.triangles += gm.indexCount / 3 * GLsizei(b.instances.size());
}

}  // namespace vr
