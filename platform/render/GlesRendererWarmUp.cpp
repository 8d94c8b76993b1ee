// The warm-up: a triangle through each program and state a frame will use, so a rasteriser
// that compiles its shaders at first use does it before the first frame, or bit by bit after.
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

namespace {
// A triangle covering the target under the identity camera, with tiles like the content's:
// drawn nearest and repeated, their sides a power of two or not, which the rasteriser tells
// apart.
std::shared_ptr<MeshData> warmUpTriangle() {
    auto mesh = std::make_shared<MeshData>();
    mesh->positions = {{-1, -1, 0.5f}, {1, -1, 0.5f}, {0, 1, 0.5f}};
    mesh->normals.assign(3, Vec3(0, 0, -1));
    mesh->uvs = {{0, 0}, {1, 0}, {0.5f, 1}};
    mesh->indices = {0, 1, 2};
    mesh->boundsMin = {-1, -1, 0.5f};
    mesh->boundsMax = {1, 1, 0.5f};
    return mesh;
}

std::shared_ptr<TextureData> warmUpTile(int side) {
    auto tile = std::make_shared<TextureData>();
    tile->width = tile->height = side;
    tile->rgba.assign(size_t(side * side * 4), 255);
    return tile;
}

// What the frames after the first warm up, one a frame: the plain program's meshes drawn
// over many frames, the meshes lamps reach, opaque and transparent, and the plain program's
// transparent meshes with the trails' and particles' program.
struct LaterWarmUp {
    Material::Shader shader;
    bool pointLit;
};
constexpr LaterWarmUp kLaterWarmUps[] = {{Material::Shader::Lit, false},
                                         {Material::Shader::Lit, true},
                                         {Material::Shader::Transparent, true},
                                         {Material::Shader::Transparent, false}};
}  // namespace

void GlesRenderer::warmUpMeshes(Material::Shader shader, bool pointLit, int count) {
    // One batch a tile, each a triangle of the same mesh: the mesh's instances start at a new
    // place for each, as they do over many frames, and the rasteriser keys the program's
    // vertex code on that too once it has seen several.
    const auto mesh = warmUpTriangle();
    // The last frame's batches would be drawn again; the next one collects its own.
    batches.clear();
    batchIndex.clear();
    for (int k = 0; k < count; ++k) {
        // Flat-coloured batches (the most of a frame's, palette tiles among them), tiles a power
        // of two on a side (the content's textures), then the others.
        const auto tile = k % 3 == 0 ? nullptr : warmUpTile(k % 3 == 1 ? 2 : 3);
        Batch batch{{mesh.get(), tile.get(), shader, false}, mesh, tile, {}, {}};
        Instance inst{};
        for (int i = 0; i < 4; ++i) inst.model[i * 5] = 1;
        inst.color[0] = inst.color[1] = inst.color[2] = inst.color[3] = 1;
        inst.uvTransform[0] = inst.uvTransform[1] = 1;
        batch.instances.push_back(inst);
        batch.depths.push_back(0.5f);
        batch.boundsMin = mesh->boundsMin;
        batch.boundsMax = mesh->boundsMax;
        batches.push_back(std::move(batch));
    }
    pickLightsNone();
    if (pointLit) {
        lights.pointPositionRange.push_back(Vec4(0, 0, 0.5f, 10));
        lights.pointColor.push_back(Vec3(1));
    }
    const CameraView view;  // the identity: the triangle covers the target
    const Graphics graphics;
    if (shader == Material::Shader::Transparent)
        drawTransparent(view, Vec2(0), graphics);
    else
        drawOpaque(view, Vec2(0), graphics);
    batches.clear();
    batchIndex.clear();
    pickLightsNone();
}

void GlesRenderer::warmUp() {
    // A size that is no power of two, like a window's, as the rasteriser tells them apart.
    constexpr int kWidth = 15, kHeight = 9;
    post.bindTarget(kWidth, kHeight);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    warmUpMeshes(Material::Shader::Lit, false, 2);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    drawSkyGrid(cache.texture(warmUpTile(2), true), Color(1), CameraView());
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);

    // A corner of the window is enough for the rasteriser, which keeps only the pages it has
    // drawn: where the window's presentation scales, the rest of the back buffer is never used.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    post.draw(kWidth, kHeight, edgeSmoothing);
    glViewport(0, 0, kWidth, kHeight);
    overlay.begin(kWidth, kHeight);
    overlay.rect({{0, 0}, {4, 4}}, Color(1));
    overlay.text("A", 16, {0, 0}, Color(1));
    overlay.end();
    glFinish();
    // The triangles and the tiles are gone now; so are their uploads.
    cache.collect();
    // Every program is linked by now. The compiler's library of built-in functions, which the
    // first compile parses and keeps, is the larger part of what compiling leaves in memory;
    // a later compile, if any, parses it again.
    glReleaseShaderCompiler();
    framesSinceWarmUp = 0;
}

void GlesRenderer::warmUpLater() {
    if (framesSinceWarmUp < 0) return;
    // The first frame after the warm-up is the one to show soon; the next ones take a step each.
    const int step = framesSinceWarmUp++ - 1;
    if (step < 0) return;
    if (step >= int(std::size(kLaterWarmUps))) {
        framesSinceWarmUp = -1;
        return;
    }
    if (step == int(std::size(kLaterWarmUps)) - 1) {
        // Last, the trails' and particles' program; the frame's own effects come after.
        const Color c(1);
        effects.clear();
        effects.addTriangle({{-1, -1, 0.5f}, c, {0, 0}}, {{1, -1, 0.5f}, c, {1, 0}},
                            {{0, 1, 0.5f}, c, {0.5f, 1}});
        drawEffects(CameraView(), Vec2(0), Graphics());
        effects.clear();
    }
    // Enough batches for the mesh's instances to start at several places.
    warmUpMeshes(kLaterWarmUps[step].shader, kLaterWarmUps[step].pointLit, 9);
    cache.collect();
}

}  // namespace vr
