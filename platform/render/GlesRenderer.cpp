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
constexpr int kCollectEvery = 600;  // frames between sweeps of uploads whose data has gone
constexpr float kBakePixels = 64.0f;

void copyColor(float* out, Color c) {
    std::memcpy(out, glm::value_ptr(c), sizeof(float) * 4);
}

// White with an alpha that falls off over the last pixels of the radius, so scaled discs keep
// a smooth edge.
TextureRef makeDisc(int size) {
    auto t = std::make_shared<TextureData>();
    t->name = "disc";
    t->width = t->height = size;
    t->rgba.resize(size_t(size) * size_t(size) * 4);
    const float r = float(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Half a texel is added to measure from texel centres, which keeps the disc symmetric.
            const float d = glm::length(Vec2(float(x) + 0.5f - r, float(y) + 0.5f - r));
            uint8_t* p = &t->rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            // Alpha climbs from 0 at the radius to 255 at 1.5 texels inside it. With size 128, r
            // is 64 and a texel at distance 63.25 gets 0.75 / 1.5, that is 128; the corners lie
            // outside and clamp to 0.
            p[3] = uint8_t(std::lround(255 * std::clamp(r - d, 0.0f, 1.5f) / 1.5f));
        }
    return t;
}

// The 3-D picture's size: the render resolution when the game has lowered it below the
// drawable, fitted to the drawable's shape so a resized window is never stretched.
void targetSize(const Screen& screen, int dw, int dh, int& tw, int& th) {
    tw = dw;
    th = dh;
    // Only the width decides whether the resolution counts as lowered; without one, the target
    // keeps the drawable's size.
    if (screen.renderWidth <= 0 || screen.renderHeight <= 0 || screen.renderWidth >= dw) return;
    tw = screen.renderWidth;
    // A 1920 x 1080 drawable with a render width of 1280 gets a height of 1280 * 1080 / 1920 =
    // 720.
    th = std::max(1, int(std::lround(double(tw) * dh / dw)));
    // Rounding may miss the requested height by a pixel: 640 wide on 1280 x 721 comes to 361,
    // which becomes 360 if 360 was asked for.
    if (std::abs(th - screen.renderHeight) <= 1) th = screen.renderHeight;
}
}  // namespace

size_t GlesRenderer::BatchKeyHash::operator()(const BatchKey& k) const {
    size_t h = std::hash<const void*>()(k.mesh);
    h ^= std::hash<const void*>()(k.texture) + 0x9e3779b9 + (h << 6) + (h >> 2);
    // The shader is shifted by one bit so that bit 0 is left for the curved flag.
    return h ^ (size_t(k.shader) << 1) ^ size_t(k.curved);
}

std::unique_ptr<GlesRenderer> GlesRenderer::create(GlesWindow& window, std::string& error,
                                                   const std::string& fontPath) {
    std::unique_ptr<GlesRenderer> r(new GlesRenderer(window));
    auto font = FontAtlas::load(fontPath, kBakePixels, error);
    if (!font) return nullptr;
    // The chain stops at the first failure and leaves its message in `error`. Both mesh programs
    // come from the same sources; the second adds the point-light code, so that batches no lamp
    // reaches can use the cheaper one.
    if (!r->meshProgram.build(shaders::kMeshVertex, shaders::kMeshFragment, error) ||
        !r->pointLitProgram.build(shaders::kMeshVertex, shaders::kMeshFragment, error,
                                  shaders::kPointLights) ||
        !r->skyProgram.build(shaders::kSkyVertex, shaders::kSkyFragment, error) ||
        !r->effectProgram.build(shaders::kEffectVertex, shaders::kEffectFragment, error) ||
        !r->overlay.init(std::move(font), error) || !r->post.init(error))
        return nullptr;
    // A software rasteriser spends most of a frame per pixel already; the smoothing would
    // cost it more than the rest of the post pass.
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, which then counts as a hardware renderer.
    const std::string renderer = name ? name : "";
    r->software = renderer.find("llvmpipe") != std::string::npos ||
                  renderer.find("softpipe") != std::string::npos ||
                  renderer.find("SwiftShader") != std::string::npos;
    r->edgeSmoothing = !r->software;
    glGenBuffers(1, &r->instanceBuffer);
    // ES 3 draws need a vertex array even when no attribute is read; the sky uses this one.
    glGenVertexArrays(1, &r->emptyArray);
    glGenVertexArrays(1, &r->effectArray);
    glGenBuffers(1, &r->effectBuffer);
    // The vertex array remembers the attribute layout and the buffer it reads, so drawEffects()
    // only has to refill that buffer.
    glBindVertexArray(r->effectArray);
    glBindBuffer(GL_ARRAY_BUFFER, r->effectBuffer);
    const GLsizei stride = sizeof(EffectVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(EffectVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(EffectVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(EffectVertex, uv)));
    glBindVertexArray(0);
    return r;
}

GlesRenderer::~GlesRenderer() {
    // These calls need the GL context to be current still, so the window has to outlive the
    // renderer.
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteBuffers(1, &effectBuffer);
    glDeleteVertexArrays(1, &effectArray);
    glDeleteVertexArrays(1, &emptyArray);
}

namespace {
// A triangle covering the target under the identity camera, with tiles like the content's:
// drawn nearest and repeated, their sides a power of two or not, which the rasteriser tells
// apart.
std::shared_ptr<MeshData> warmUpTriangle() {
    auto mesh = std::make_shared<MeshData>();
    // Counter-clockwise as seen by the identity camera, since drawPacked() culls back faces and a
    // culled triangle would warm up no fragment code.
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
// The order matters at the end: warmUpLater() draws the effect program in the same step as the
// last entry.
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
        // Even batches get a side of 2 and odd ones a side of 3, so any count from two up covers
        // both kinds of tile. A fresh tile for each also gives each batch a texture of its own.
        const auto tile = warmUpTile(k % 2 == 0 ? 2 : 3);
        // The key holds bare pointers; the batch's own references to mesh and tile keep them valid
        // until the batches are cleared.
        Batch batch{{mesh.get(), tile.get(), shader, false}, mesh, tile, {}, {}};
        Instance inst{};
        // Elements 0, 5, 10 and 15 are the diagonal, which makes the zeroed matrix the identity.
        for (int i = 0; i < 4; ++i) inst.model[i * 5] = 1;
        inst.color[0] = inst.color[1] = inst.color[2] = inst.color[3] = 1;
        inst.uvTransform[0] = inst.uvTransform[1] = 1;
        batch.instances.push_back(inst);
        batch.depths.push_back(0.5f);
        // findBatchLights() tests lamps against these bounds. The lamp placed below sits inside
        // them, at distance 0, so the point-lit program is certain to be chosen.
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
    // Batches and index go together: an index entry without its batch would send addMesh() past
    // the end of the list.
    batches.clear();
    batchIndex.clear();
    pickLightsNone();
}

void GlesRenderer::warmUp() {
    // A size that is no power of two, like a window's, as the rasteriser tells them apart.
    constexpr int kWidth = 15, kHeight = 9;
    post.bindTarget(kWidth, kHeight);
    // glClear leaves the depth buffer alone while depth writes are masked off.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    warmUpMeshes(Material::Shader::Lit, false, 2);
    // The same state as in drawSky(), so that what is warmed up is what a frame later uses.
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
    post.draw(kWidth, kHeight, 0.1f, edgeSmoothing);
    glViewport(0, 0, kWidth, kHeight);
    overlay.begin(kWidth, kHeight);
    overlay.text("A", 16, {0, 0}, Color(1));
    overlay.end();
    // Waits until the GL has carried out everything above, so the cost falls here and not in the
    // first frame shown.
    glFinish();
    // The triangles and the tiles are gone now; so are their uploads.
    cache.collect();
    // Arms warmUpLater(), which does nothing while the counter is negative.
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
        // collect() fills the effects only after this has run, so clearing them here loses nothing
        // of the frame.
        effects.clear();
        effects.addTriangle({{-1, -1, 0.5f}, c, {0, 0}}, {{1, -1, 0.5f}, c, {1, 0}},
                            {{0, 1, 0.5f}, c, {0.5f, 1}});
        drawEffects(CameraView(), Vec2(0), Graphics());
        effects.clear();
    }
    // Enough batches for the mesh's instances to start at several places.
    warmUpMeshes(kLaterWarmUps[step].shader, kLaterWarmUps[step].pointLit, 8);
    cache.collect();
}

void GlesRenderer::pickLightsNone() {
    lights = {};
    pointLights.clear();
}

void GlesRenderer::render(const RenderFrame& frame) {
    // Stored before draw(), as the camera's roll, the lens and the flash calming all read it from
    // the member.
    comfort = frame.comfort;
    draw(frame);
    // The picture has to be read before the swap, after which the back buffer's contents are
    // undefined. One request keeps one frame.
    if (keepFrame) {
        kept = readFrame();
        keepFrame = false;
    }
    window.swap();
}

bool GlesRenderer::screenshot(const std::string& path) {
    // Writes the picture the last render() with keepFrame set has kept; nothing is drawn or read
    // back here.
    return writePng(path, kept);
}

Image GlesRenderer::readFrame() const {
    // A scaled frame was not drawn into the window's framebuffer, so the window hands back its own
    // copy. This goes by the stats of the latest draw().
    if (stats.scaledPresent) return window.scaledPicture();
    int w = 0, h = 0;
    window.drawableSize(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return readFramebuffer(w, h);
}

void GlesRenderer::draw(const RenderFrame& frame) {
    stats = {};
    int dw = 0, dh = 0;
    window.drawableSize(dw, dh);
    int tw = dw, th = dh;
    if (passes.post) targetSize(frame.screen, dw, dh, tw, th);
    stats.targetWidth = tw;
    stats.targetHeight = th;

    // Without a camera the 3-D passes are skipped, but the clear and the overlay still happen, so
    // menus and the loading screen show.
    const SceneObject* cameraObject = findMainCamera(frame.scene);
    CameraView view;
    float amount = 0;
    if (cameraObject) {
        // The picture's own shape, whatever the camera's aspect field was last told.
        view = CameraView(*cameraObject, cameraObject->get<Camera>(), float(tw) / float(th),
                          comfort.rollScale);
        if (const auto* lens = cameraObject->find<LensDistortion>())
            amount = lens->amount * comfort.lensScale;
    }
    const Graphics& g = frame.scene.graphics();
    // A scene that never set the bend has no id for it, and so no bend.
    const Vec4 c4 = g.globalVector(g.properties.find("_Curvature"));
    const Vec2 curvature(c4.x, c4.y);
    if (!passes.post) amount = 0;
    // The 3-D picture needs a depth buffer, which a window may not have: then it is drawn into
    // the target, which has one, and copied over.
    const bool needsDepth = cameraObject && !window.hasDepthBuffer();
    // Any one of these is reason enough for the extra target. The need for depth holds even with
    // passes.post off, as the meshes cannot be depth-tested otherwise.
    stats.postPass = tw != dw || th != dh || amount != 0 || needsDepth;
    if (stats.postPass)
        post.bindTarget(tw, th);
    else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, dw, dh);
    }
    // The frames after the warm-up's first one compile the rest, into this frame's target
    // before its clear.
    warmUpLater();
    collect(frame, cameraObject ? &view : nullptr, curvature);
    // Has to come before the clear, which respects the depth mask.
    glDepthMask(GL_TRUE);
    // Pixels that nothing covers show the fog colour, so meshes faded out by fog merge with the
    // background.
    glClearColor(std::clamp(g.fogColor.x, 0.0f, 1.0f), std::clamp(g.fogColor.y, 0.0f, 1.0f),
                 std::clamp(g.fogColor.z, 0.0f, 1.0f), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The order carries the picture: opaque meshes lay down depth, the sky fills the pixels they
    // left, and the blended passes then mix with a finished background.
    if (cameraObject) {
        if (passes.opaque) drawOpaque(view, curvature, g);
        if (passes.sky) drawSky(frame, view);
        if (passes.transparent) drawTransparent(view, curvature, g);
        if (passes.effects) drawEffects(view, curvature, g);
    }
    // Where the window's presentation scales (an X server does it several times faster than
    // a software rasteriser draws the window's pixels), the lens and the overlay are drawn at
    // the picture's size too, as a screen of the lowered resolution would show them.
    stats.scaledPresent =
        stats.postPass && presentScaling && software && tw < dw && window.canPresentScaled();
    // The output size sets only the viewport. The overlay is still laid out in the drawable's
    // coordinates, so its elements cover the same share of the picture either way.
    const int ow = stats.scaledPresent ? tw : dw, oh = stats.scaledPresent ? th : dh;
    if (stats.postPass) {
        if (stats.scaledPresent)
            post.bindOutput(ow, oh);
        else
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        post.draw(ow, oh, amount, edgeSmoothing);
        ++stats.drawCalls;
    }
    drawOverlay(frame, dw, dh, ow, oh);
    if (stats.scaledPresent && !window.presentScaled(ow, oh)) {
        // The window cannot after all (its server stopped sharing memory): this frame again
        // the usual way, which from now on is the only one.
        draw(frame);
        return;
    }
    // A frame drawn again returns above, so it is counted once, by the inner call.
    if (++frames % kCollectEvery == 0) cache.collect();
}

void GlesRenderer::collect(const RenderFrame& frame, const CameraView* view, Vec2 curvature) {
    // Batches are emptied but kept, which leaves the positions stored in batchIndex valid and
    // reuses the memory of the vectors from frame to frame.
    for (Batch& b : batches) {
        b.instances.clear();
        b.depths.clear();
    }
    effects.clear();
    overlayItems.clear();
    const Scene& scene = frame.scene;
    if (view) {
        scene.forEachLive<MeshRenderer>(
            [&](const MeshRenderer& mr) { addMesh(mr, *view, curvature); });
        const float now = frame.clock.time();
        scene.forEachLive<Trail>([&](const Trail& t) { effects.addTrail(t, now, *view); });
        scene.forEachLive<Particles>([&](const Particles& p) { effects.addParticles(p, *view); });
        pickLights(scene, view->position);
    }
    // One running number over images and texts; it settles ties in drawOverlay(), where what comes
    // later in the scene is drawn on top.
    size_t order = 0;
    scene.forEachLive<ScreenImage>([&](const ScreenImage& image) {
        overlayItems.push_back({image.layer, 0, order++, &image});
    });
    scene.forEachLive<TextDisplay>([&](const TextDisplay& text) {
        overlayItems.push_back({0, 1, order++, &text});
    });
}

// Gathers this frame's lights. Directional ones are taken in scene order up to the shader's limit;
// point lights are all listed first, then cut to those nearest the eye.
void GlesRenderer::pickLights(const Scene& scene, Vec3 eye) {
    lights.directionalToLight.clear();
    lights.directionalColor.clear();
    lights.pointPositionRange.clear();
    lights.pointColor.clear();
    pointLights.clear();
    // begin() and end() have to enclose every present() call. They run even with calming off, so
    // old entries are still marked dark and dropped.
    flashCalmer.begin(scene.clock().timePrecise());
    scene.forEachLive<Light>([&](const Light& light) {
        if (!light.lightOn) return;
        const SceneObject& o = light.object();
        Vec3 color = Vec3(light.color) * light.intensity;
        if (comfort.calmFlashes && light.flashes) color = flashCalmer.present(light, color);
        if (light.kind == Light::Kind::Directional) {
            if (lights.directionalColor.size() >= size_t(shaders::kMaxDirectionalLights)) return;
            // A light shines along its forward; the shader is given the opposite, the direction
            // towards the light.
            lights.directionalToLight.push_back(-glm::normalize(o.forward()));
            lights.directionalColor.push_back(color);
        } else {
            const Vec3 p = o.position();
            pointLights.push_back(
                {Vec4(p, std::max(light.range, 1e-3f)), color, glm::length(p - eye)});
        }
    });
    // A stable sort keeps equally distant lamps in scene order, so which of them makes the cut
    // does not change at random between frames.
    std::stable_sort(
        pointLights.begin(), pointLights.end(),
        [](const PointLight& a, const PointLight& b) { return a.distance < b.distance; });
    flashCalmer.end();
    const size_t count = std::min(pointLights.size(), size_t(shaders::kMaxPointLights));
    for (size_t i = 0; i < count; ++i) {
        lights.pointPositionRange.push_back(pointLights[i].positionRange);
        lights.pointColor.push_back(pointLights[i].color);
    }
}

void GlesRenderer::addMesh(const MeshRenderer& mr, const CameraView& view, Vec2 curvature) {
    const MaterialRef& material = mr.sharedMaterial();
    // Such renderers have nothing to draw in a mesh pass; a sky material is drawn by drawSky()
    // from the scene's graphics instead.
    if (!mr.mesh || !material || material->shader == Material::Shader::Sky ||
        mr.mesh->indices.empty())
        return;
    const Material& m = *material;
    const Mat4 world = mr.object().worldMatrix();
    const Vec3 localCenter = (mr.mesh->boundsMin + mr.mesh->boundsMax) * 0.5f;
    const float localRadius = glm::length(mr.mesh->boundsMax - mr.mesh->boundsMin) * 0.5f;
    // The longest matrix column is the largest stretch along an axis. An object scaled by (1, 3,
    // 1) gets 3, so its sphere still encloses it, if loosely.
    const float scale = std::max(
        {glm::length(Vec3(world[0])), glm::length(Vec3(world[1])), glm::length(Vec3(world[2]))});
    const Vec3 center = Vec3(world * Vec4(localCenter, 1));
    // The cull has to use the bend the batch will be drawn with, or bent meshes would vanish at
    // the edges of the picture.
    if (!view.sphereVisible(center, localRadius * scale, m.curved ? curvature : Vec2(0))) {
        ++stats.culled;
        return;
    }
    const TextureSlot* slot = m.slot(Material::kMainTex);
    const TextureRef texture = slot ? slot->texture : nullptr;
    const BatchKey key{mr.mesh.get(), texture.get(), m.shader, m.curved};
    // The current size is the position a new batch will take, so the push has to follow at once
    // whenever the key was added.
    auto [it, added] = batchIndex.try_emplace(key, batches.size());
    if (added) batches.push_back({key, mr.mesh, texture, {}, {}});
    Batch& b = batches[it->second];
    // A batch slot may outlive the data it was made for; hold this frame's.
    if (b.instances.empty()) {
        b.mesh = mr.mesh;
        b.texture = texture;
    }
    Instance inst;
    std::memcpy(inst.model, glm::value_ptr(world), sizeof(inst.model));
    copyColor(inst.color, m.color);
    copyColor(inst.emission, m.emission);
    // Without a texture slot the coordinates pass unchanged: scale 1, offset 0, packed as xy and
    // zw.
    const Vec2 st = slot ? slot->scale : Vec2(1), off = slot ? slot->offset : Vec2(0);
    copyColor(inst.uvTransform, Vec4(st, off));
    const float depth = view.depth(center);
    const float radius = localRadius * scale;
    const float nearSide = depth - radius;
    // A kept batch still has last frame's bounds, so the first instance replaces them and later
    // ones widen them. The test relies on the instance being pushed only afterwards.
    if (b.instances.empty()) {
        b.nearest = nearSide;
        b.boundsMin = center - Vec3(radius);
        b.boundsMax = center + Vec3(radius);
    } else {
        b.nearest = std::min(b.nearest, nearSide);
        b.boundsMin = glm::min(b.boundsMin, center - Vec3(radius));
        b.boundsMax = glm::max(b.boundsMax, center + Vec3(radius));
    }
    b.instances.push_back(inst);
    // Depths run parallel to the instances, index for index; packInstances() reads them only for
    // transparent batches.
    if (m.shader == Material::Shader::Transparent) b.depths.push_back(depth);
}

void GlesRenderer::drawSky(const RenderFrame& frame, const CameraView& view) {
    const MaterialRef& sky = frame.scene.graphics().skyMaterial;
    if (!sky) return;
    // After the opaque meshes, at the far plane: only pixels they left empty are shaded.
    glEnable(GL_DEPTH_TEST);
    // The sky lies at depth 1, the value the clear wrote, and GL_LESS would reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    drawSkyGrid(cache.texture(sky->texture(Material::kMainTex), true), sky->color, view);
    // Depth writes and the depth test go back to what the later passes expect, as drawEffects()
    // does not set the comparison itself.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    ++stats.drawCalls;
}

void GlesRenderer::drawSkyGrid(GLuint texture, Color color, const CameraView& view) {
    skyProgram.use();
    skyProgram.set("uInverseViewProjection", glm::inverse(view.viewProjection));
    skyProgram.set("uCameraPosition", view.position);
    skyProgram.set("uColor", color);
    skyProgram.set("uTexture", 0);
    skyProgram.set("uGrid", Vec2(float(shaders::kSkyGrid[0]), float(shaders::kSkyGrid[1])));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(emptyArray);
    // Two triangles a cell make six vertices. No attribute is bound, so the vertex shader has only
    // the vertex number and the uniforms to place them by.
    glDrawArrays(GL_TRIANGLES, 0, shaders::kSkyGrid[0] * shaders::kSkyGrid[1] * 6);
    glBindVertexArray(0);
}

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
    // Colour is weighted by the source's alpha, while alpha builds up as coverage: 0.5 over 0.5
    // gives 0.5 + 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is tested but not written, so a transparent surface is hidden by opaque ones without
    // hiding what is blended after it.
    glDepthMask(GL_FALSE);
    drawPacked(view, curvature, graphics, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Lays the instances of the chosen batches end to end in instanceData and notes where each batch
// begins. Runs of 3 and 5 instances start at 0 and 3; as each run carries its start, the runs can
// be reordered afterwards without moving any data.
void GlesRenderer::packInstances(bool transparent) {
    instanceData.clear();
    packedRuns.clear();
    for (size_t i = 0; i < batches.size(); ++i) {
        const Batch& b = batches[i];
        if (b.instances.empty() || (b.key.shader == Material::Shader::Transparent) != transparent)
            continue;
        packedRuns.push_back({i, instanceData.size()});
        if (!transparent) {
            instanceData.insert(instanceData.end(), b.instances.begin(), b.instances.end());
            continue;
        }
        depthOrder.resize(b.instances.size());
        std::iota(depthOrder.begin(), depthOrder.end(), size_t(0));
        // Far to near, as blending needs. The sort works within one batch; the transparent batches
        // themselves follow the order of the batch list.
        std::sort(depthOrder.begin(), depthOrder.end(),
                  [&](size_t x, size_t y) { return b.depths[x] > b.depths[y]; });
        for (size_t k : depthOrder) instanceData.push_back(b.instances[k]);
    }
    // Opaque batches near to far, so the depth test spares the pixels hidden behind them.
    if (!transparent)
        std::stable_sort(packedRuns.begin(), packedRuns.end(), [&](const auto& x, const auto& y) {
            return batches[x.first].nearest < batches[y.first].nearest;
        });
}

void GlesRenderer::drawPacked(const CameraView& view, Vec2 curvature, const Graphics& graphics,
                              bool transparent) {
    // The full state is set here, since the effects and the sky of an earlier pass turn culling
    // off.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    beginMeshPass(view, graphics, transparent);
    uploadInstances();
    glActiveTexture(GL_TEXTURE0);
    for (auto [index, first] : packedRuns) drawBatch(batches[index], first, curvature);
    // Leaves no mesh's vertex array bound, so that a later index-buffer binding cannot be recorded
    // in it.
    glBindVertexArray(0);
}

void GlesRenderer::beginMeshPass(const CameraView& view, const Graphics& g, bool transparent) {
    // Only the addresses of the view and graphics are kept, so both have to live until the pass
    // ends. Both programs start as not ready and none as current.
    meshPass = {&view, &g, transparent, false, false, nullptr};
    // The point lights go per batch, only those that reach it.
    programLightsSet = false;
}

// Switches to the program a batch needs. A program keeps its uniforms while another is in use, so
// the shared ones are set once a pass, on first use, and going back and forth costs only the
// switch.
ShaderProgram& GlesRenderer::meshProgramFor(bool pointLit) {
    ShaderProgram& p = pointLit ? pointLitProgram : meshProgram;
    if (meshPass.current == &p) return p;
    meshPass.current = &p;
    p.use();
    bool& ready = pointLit ? meshPass.pointLitReady : meshPass.plainReady;
    if (ready) return p;
    ready = true;
    const CameraView& view = *meshPass.view;
    const Graphics& g = *meshPass.graphics;
    p.set("uViewProjection", view.viewProjection);
    p.set("uCameraPosition", view.position);
    p.set("uCameraForward", view.forward);
    p.set("uAmbient", Vec3(g.ambient));
    p.set("uFogColor", Vec3(g.fogColor));
    p.set("uFogDensity", std::max(g.fogDensity, 0.0f));
    p.set("uTexture", 0);
    p.set("uBlend", meshPass.transparent ? 1.0f : 0.0f);
    const int dirCount = int(lights.directionalColor.size());
    p.set("uDirectionalCount", dirCount);
    // With no directional lights the vectors are empty and have no first element to point at.
    if (dirCount > 0) {
        glUniform3fv(p.uniform("uDirectionalToLight"), dirCount,
                     glm::value_ptr(lights.directionalToLight[0]));
        glUniform3fv(p.uniform("uDirectionalColor"), dirCount,
                     glm::value_ptr(lights.directionalColor[0]));
    }
    return p;
}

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
    // Neighbouring batches often share their lamps, and then nothing is sent. One record is enough
    // because drawBatch() calls this only for the point-lit program, and the light list stays
    // fixed during a pass.
    if (programLightsSet && batchLights == programLights) return;
    programLights = batchLights;
    programLightsSet = true;
    // The fixed size is sufficient because pickLights() has already cut the list to
    // kMaxPointLights.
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

// Sends all runs of the pass in one upload, replacing the buffer's whole contents. It has to
// follow packInstances() and come before the first drawBatch().
void GlesRenderer::uploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceData.size() * sizeof(Instance)),
                 instanceData.data(), GL_STREAM_DRAW);
}

void GlesRenderer::drawBatch(const Batch& b, size_t firstInstance, Vec2 curvature) {
    const GpuCache::Mesh& gm = cache.mesh(b.mesh);
    glBindVertexArray(gm.vertexArray);
    // A mesh uploaded just now leaves its own buffer bound; the instance attributes read ours.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const GLsizei stride = sizeof(Instance);
    // The draw call takes no first instance, so the attribute pointers themselves are moved to
    // where this batch's run begins. They are therefore set again for each draw, even of the same
    // mesh.
    const size_t base = firstInstance * sizeof(Instance);
    // A matrix attribute takes four locations in a row, one for each column of four floats.
    for (GLuint col = 0; col < 4; ++col) {
        const GLuint loc = shaders::kModel0 + col;
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(Instance, model) +
                                                            col * 4 * sizeof(float)));
        // A divisor of 1 moves the attribute on once an instance instead of once a vertex.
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
    // Unlit batches skip the lamp search, and the empty list then picks the plain program.
    if (lit)
        findBatchLights(b);
    else
        batchLights.clear();
    ShaderProgram& program = meshProgramFor(!batchLights.empty());
    if (!batchLights.empty()) setBatchLights(program);
    program.set("uTextured", b.texture ? 1.0f : 0.0f);
    program.set("uLit", lit ? 1.0f : 0.0f);
    // The bend is a uniform, set anew for each batch, so that curved and flat materials can share
    // a program.
    program.set("uCurvature", b.key.curved ? curvature : Vec2(0));
    glBindTexture(GL_TEXTURE_2D, cache.texture(b.texture, false));
    // Indices are read as 16-bit, so a mesh can address at most 65536 vertices.
    glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_SHORT, nullptr,
                            GLsizei(b.instances.size()));
    ++stats.drawCalls;
    ++stats.batches;
    stats.instances += int(b.instances.size());
}

void GlesRenderer::drawEffects(const CameraView& view, Vec2 curvature, const Graphics& g) {
    const auto& v = effects.data();
    if (v.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // Ribbons may show either face, depending on how the trail runs past the eye, so culling would
    // drop some of them.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    effectProgram.use();
    effectProgram.set("uViewProjection", view.viewProjection);
    effectProgram.set("uCameraPosition", view.position);
    effectProgram.set("uCameraForward", view.forward);
    effectProgram.set("uCurvature", curvature);
    effectProgram.set("uFogColor", Vec3(g.fogColor));
    effectProgram.set("uFogDensity", std::max(g.fogDensity, 0.0f));
    glBindVertexArray(effectArray);
    glBindBuffer(GL_ARRAY_BUFFER, effectBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(EffectVertex)), v.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
    ++stats.drawCalls;
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Draws images and texts, then the game's UI, then the loading screen over everything. `width` and
// `height` are the space things are placed in; the viewport size is how many pixels that space is
// stretched over.
void GlesRenderer::drawOverlay(const RenderFrame& frame, int width, int height, int viewportWidth,
                               int viewportHeight) {
    const Vec2 screen{float(width), float(height)};
    const float scale = screenScale(screen);
    const ScreenShape shape = screenShape(screen, frame.screen.formFactor);
    std::stable_sort(overlayItems.begin(), overlayItems.end(),
                     [](const OverlayItem& a, const OverlayItem& b) {
                         // Texts have layer 0 and kind 1: an image on layer 0 or below lies under
                         // them, one on layer 1 covers them.
                         if (a.layer != b.layer) return a.layer < b.layer;
                         if (a.kind != b.kind) return a.kind < b.kind;
                         return a.order < b.order;
                     });
    glViewport(0, 0, viewportWidth, viewportHeight);
    overlay.begin(width, height);
    for (const OverlayItem& item : overlayItems) {
        if (!passes.texts) break;
        if (item.kind == 0) {
            const auto& img = static_cast<const ScreenImage&>(*item.component);
            const ScreenRect r = placeOnScreen(img.place, img.size, screen, shape);
            if (img.texture)
                overlay.image(r, cache.texture(img.texture, true), img.color);
            else
                overlay.rect(r, img.color);
            if (!img.text.empty()) {
                // The size is held to at least 1 before scaling, then follows both the screen and
                // the scale of the image's own placement.
                const float px = std::max(img.textSize, 1.0f) * scale * img.place.on(shape).scale;
                const Vec2 block = overlay.font().measure(img.text, px);
                overlay.text(img.text, px, r.center() - block * 0.5f, img.textColor, true);
            }
        } else {
            const auto& td = static_cast<const TextDisplay&>(*item.component);
            if (td.text.empty()) continue;
            const TextLayout t = layoutText(overlay.font(), td, screen, shape);
            if (td.panel) overlay.rect(t.panel, td.panelColor);
            overlay.text(td.text, t.pixelSize, t.textTopLeft, td.color);
        }
    }
    if (passes.ui) drawUi(frame.ui);
    if (frame.loading) drawLoadingScreen(frame.loadProgress, width, height);
    // overlay.end() returns how many draws the overlay took, which are added to the frame's count.
    stats.drawCalls += overlay.end();
}

void GlesRenderer::drawUi(const UiDrawList& ui) {
    for (const UiPrimitive& p : ui) {
        const ScreenRect& r = p.rect;
        switch (p.kind) {
            case UiPrimitive::Kind::Rect:
                overlay.rect(r, p.color);
                break;
            case UiPrimitive::Kind::Image:
                // An image without a texture is drawn as a round disc, made on first use and kept,
                // so the cache uploads it once.
                if (!p.texture && !disc) disc = makeDisc(128);
                overlay.image(r, cache.texture(p.texture ? p.texture : disc, true), p.color);
                break;
            case UiPrimitive::Kind::Text: {
                // Written as a negated comparison so that a size that is not a number is skipped
                // along with zero and negative ones.
                if (p.text.empty() || !(p.textSize > 0)) break;
                const Vec2 block = overlay.font().measure(p.text, p.textSize);
                overlay.text(p.text, p.textSize, p.rect.center() - block * 0.5f, p.color, true);
                break;
            }
            case UiPrimitive::Kind::FocusRing: {
                const float t = std::max(p.thickness, 1.0f);
                // The ring lies outside the rectangle. For a corner at (10, 10), size 100 x 40 and
                // thickness 2, the top bar starts at (8, 8) and is 104 wide, and the bottom one
                // starts at y = 50. The side bars are only 40 high, so no corner is painted twice,
                // which would show with a translucent colour.
                const Vec2 outer = r.min - Vec2(t), end = r.min + r.size;
                const float across = r.size.x + 2 * t;
                overlay.rect({outer, {across, t}}, p.color);
                overlay.rect({{outer.x, end.y}, {across, t}}, p.color);
                overlay.rect({{outer.x, r.min.y}, {t, r.size.y}}, p.color);
                overlay.rect({{end.x, r.min.y}, {t, r.size.y}}, p.color);
                break;
            }
        }
    }
}

void GlesRenderer::drawLoadingScreen(float progress, int width, int height) {
    const Vec2 screen{float(width), float(height)};
    const float scale = screenScale(screen);
    overlay.rect({{0, 0}, screen}, {0.03f, 0.04f, 0.07f, 0.94f});
    const Vec2 barSize(screen.x * 0.5f, 14 * scale);
    // Centres the bar: on a screen 1000 wide it is 500 wide and starts at x = 250.
    const Vec2 barMin((screen.x - barSize.x) * 0.5f, screen.y * 0.6f);
    const Vec2 border(3 * scale);
    overlay.rect({barMin - border, barSize + 2.0f * border}, {1, 1, 1, 0.25f});
    // Progress outside 0 to 1 is clamped, so the fill stays within its border; 0.4 of a 500-wide
    // bar fills 200.
    overlay.rect({barMin, {barSize.x * std::clamp(progress, 0.0f, 1.0f), barSize.y}},
                 {1.0f, 0.78f, 0.25f, 1.0f});
    const float px = 30 * scale;
    const Vec2 block = overlay.font().measure("Loading", px);
    // The text's height is subtracted from the bar's top, so the gap between them stays the same
    // whatever the font's size.
    overlay.text("Loading", px, {(screen.x - block.x) * 0.5f, barMin.y - block.y - 12 * scale},
                 {1, 1, 1, 1});
}

}  // namespace vr
