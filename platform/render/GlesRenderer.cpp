// The renderer's frame: its passes in order (opaque, sky behind it, transparent, effects, the
// post pass, then texts, screen images and the UI layer). Each pass has a file of its own:
// GlesRendererScene.cpp (what the scene gives this frame), GlesRendererMeshes.cpp (opaque and
// transparent), GlesRendererSky.cpp, GlesRendererEffects.cpp, PostPass.cpp and
// GlesRendererScreen.cpp (overlay, UI, loading screen); the warm-up is in GlesRendererWarmUp.cpp.
#include "platform/render/GlesRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include <glm/gtc/type_ptr.hpp>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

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

// The 3-D picture's size: the render resolution when the game has lowered it below the
// drawable, fitted to the drawable's shape so a resized window is never stretched.
void targetSize(const Screen& screen, int dw, int dh, int& tw, int& th) {
    tw = dw;
    th = dh;
    if (screen.renderWidth <= 0 || screen.renderHeight <= 0 || screen.renderWidth >= dw) return;
    tw = screen.renderWidth;
    th = std::max(1, int(std::lround(double(tw) * dh / dw)));
    if (std::abs(th - screen.renderHeight) <= 1) th = screen.renderHeight;
}

// The render scale's share of that size; full size leaves it exactly as it is.
void scaledTarget(float scale, int& tw, int& th) {
    if (!(scale > 0) || scale >= 1) return;
    tw = std::max(1, int(std::lround(double(tw) * scale)));
    th = std::max(1, int(std::lround(double(th) * scale)));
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
    for (const bool textured : {false, true})
        for (const bool pointLit : {false, true}) {
            const std::string defines = std::string(pointLit ? shaders::kPointLights : "") +
                                        (textured ? shaders::kTextured : "");
            if (!r->meshPrograms[meshProgramIndex(pointLit, textured)].build(
                    shaders::kMeshVertex, shaders::kMeshFragment, error, defines.c_str()))
                return nullptr;
        }
    if (!r->skyProgram.build(shaders::kSkyVertex, shaders::kSkyFragment, error) ||
        !r->effectProgram.build(shaders::kEffectVertex, shaders::kEffectFragment, error) ||
        !r->overlay.init(std::move(font), error) || !r->post.init(error))
        return nullptr;
    // A software rasteriser spends most of a frame per pixel already; the smoothing would
    // cost it more than the rest of the post pass.
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    r->software = renderer.find("llvmpipe") != std::string::npos ||
                  renderer.find("softpipe") != std::string::npos ||
                  renderer.find("SwiftShader") != std::string::npos;
#ifdef __EMSCRIPTEN__
    // A browser names every context "WebKit WebGL"; the name of what draws behind it (Chromium's
    // SwiftShader where there is no GPU) comes from its debug extension, where it gives one.
    r->software = EM_ASM_INT({
                      var ext = GLctx.getExtension("WEBGL_debug_renderer_info");
                      var name = ext ? String(GLctx.getParameter(ext.UNMASKED_RENDERER_WEBGL)) : "";
                      return new RegExp("llvmpipe|softpipe|SwiftShader").test(name) ? 1 : 0;
                  }) != 0;
#endif
    r->edgeSmoothing = !r->software;
    glGenBuffers(1, &r->instanceBuffer);
    glGenVertexArrays(1, &r->emptyArray);
    glGenVertexArrays(1, &r->effectArray);
    glGenBuffers(1, &r->effectBuffer);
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
    // The render resolution, which the screen-space layer keeps when the window's presentation
    // scales; the 3-D picture may be drawn smaller still and is scaled up to it by the post pass.
    const int rw = tw, rh = th;
    if (passes.post) scaledTarget(frame.screen.renderScale, tw, th);
    stats.targetWidth = tw;
    stats.targetHeight = th;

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
    // The lens bends the world's vertices; the post pass is left for what only a pass over the
    // finished picture can do.
    view.lens = lensFor(amount, float(tw) / float(th));
    // The 3-D picture needs a depth buffer, which a window may not have: then it is drawn into
    // the target, which has one, and copied over.
    const bool needsDepth = cameraObject && !window.hasDepthBuffer();
    stats.postPass = tw != dw || th != dh || needsDepth || (edgeSmoothing && cameraObject);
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
    glDepthMask(GL_TRUE);
    glClearColor(std::clamp(g.fogColor.x, 0.0f, 1.0f), std::clamp(g.fogColor.y, 0.0f, 1.0f),
                 std::clamp(g.fogColor.z, 0.0f, 1.0f), 1.0f);
    // The sky shades every pixel the opaque meshes leave at the cleared depth, so with a sky no
    // pixel keeps the clear colour: a software rasteriser is spared writing the picture twice.
    const bool skyFills = cameraObject && passes.sky && g.skyMaterial;
    glClear(skyFills ? GLbitfield(GL_DEPTH_BUFFER_BIT) : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (cameraObject) {
        if (passes.opaque) drawOpaque(view, curvature, g);
        if (passes.sky) drawSky(frame, view);
        if (passes.transparent) drawTransparent(view, curvature, g);
        if (passes.effects) drawEffects(view, curvature, g);
    }
    // Where the window's presentation scales (an X server does it several times faster than
    // a software rasteriser draws the window's pixels), the lens and the overlay are drawn at
    // the render resolution too, as a screen of the lowered resolution would show them.
    stats.scaledPresent =
        stats.postPass && presentScaling && software && rw < dw && window.canPresentScaled();
    const int ow = stats.scaledPresent ? rw : dw, oh = stats.scaledPresent ? rh : dh;
    if (stats.postPass) {
        if (stats.scaledPresent)
            post.bindOutput(ow, oh);
        else
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        post.draw(ow, oh, edgeSmoothing);
        ++stats.drawCalls;
    }
    drawOverlay(frame, dw, dh, ow, oh);
    if (stats.scaledPresent && !window.presentScaled(ow, oh)) {
        // The window cannot after all (its server stopped sharing memory): this frame again
        // the usual way, which from now on is the only one.
        draw(frame);
        return;
    }
    if (++frames % kCollectEvery == 0) cache.collect();
}

}  // namespace vr
