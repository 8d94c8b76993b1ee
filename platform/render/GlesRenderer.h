#pragma once
// The OpenGL ES 3.0 renderer: one forward pass over the active scene (sky, lit and fogged
// meshes in instanced batches, trails and particles), the post pass that scales the picture to
// the window and bends it by the lens distortion, then the screen-space layer (images, text
// displays, on-screen controls, the loading screen).
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <GLES3/gl3.h>

#include "platform/content/Material.h"
#include "platform/render/CameraView.h"
#include "platform/render/EffectBuffer.h"
#include "platform/render/GpuCache.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OverlayPass.h"
#include "platform/render/PostPass.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/render/ShaderProgram.h"

namespace vr {

class GlesWindow;
class Scene;
struct Graphics;

class GlesRenderer final : public Renderer {
public:
    // Needs the window's context current. nullptr with `error` set when a shader or the font
    // cannot be built.
    static std::unique_ptr<GlesRenderer> create(
        GlesWindow& window, std::string& error,
        const std::string& fontPath = FontAtlas::kDefaultFont);
    ~GlesRenderer() override;

    // Draws a triangle with each program and state a frame of the run scene starts with (the
    // opaque meshes no point light reaches and the sky into a small target of the post pass's
    // formats, the post pass and text into a corner of the window's back buffer), so a rasteriser
    // that compiles its shaders at first use does it here, while the content loads on another
    // thread, and not in the first frame. The back buffer is left with pixels that the next
    // frame draws over; nothing is presented and no state that draw() relies on is changed.
    // The frames after the first do the same, one step each, for the meshes point lights
    // reach (a frame may need them as soon as a lamp comes on), transparent meshes, and
    // meshes drawn over many frames.
    void warmUp();

    // draw() and then the window's swap.
    void render(const RenderFrame& frame) override;
    // Writes the frame kept by keepNextFrame(); false when none was kept or it cannot be written.
    bool screenshot(const std::string& path) override;
    int drawCalls() const override { return stats.drawCalls; }

    // Draws one frame into the window's back buffer without presenting it.
    void draw(const RenderFrame& frame);
    // The next render() keeps its picture for screenshot(), read before the swap.
    void keepNextFrame() { keepFrame = true; }
    // The window's back buffer as drawn so far.
    Image readFrame() const;

    struct FrameStats {
        int drawCalls = 0;
        int batches = 0;
        int instances = 0;
        int culled = 0;
        int triangles = 0;                      // of meshes, over all their instances
        int targetWidth = 0, targetHeight = 0;  // the 3-D picture's size
        bool postPass = false;
        // The whole frame was drawn at the 3-D picture's size and left to the window's
        // presentation to scale up.
        bool scaledPresent = false;
    };
    const FrameStats& lastFrame() const { return stats; }

    // The parts of a frame, each of which can be left out to measure what it costs. Without
    // the post pass the picture is drawn straight into the window at the window's size (still
    // through the target when the window has no depth buffer).
    struct Passes {
        bool sky = true, opaque = true, transparent = true, effects = true;
        bool texts = true;  // text displays and screen images
        bool ui = true;     // the UI layer's primitives: on-screen controls, menus
        bool post = true;
        bool allLightsEverywhere = false;  // measuring: every batch runs every point light
    };
    Passes passes;
    // Edge smoothing in the post pass; on unless the context is a software rasteriser.
    bool edgeSmoothing = true;
    // A lowered resolution is scaled up by the window's presentation where it can and the
    // context is a software rasteriser; off, the post pass scales it on the way.
    bool presentScaling = true;
    // Whether the context draws on the CPU (Mesa's llvmpipe and the like).
    bool softwareRasteriser() const { return software; }
    const FontAtlas& font() const { return overlay.font(); }

private:
    explicit GlesRenderer(GlesWindow& window) : window(window) {}
    struct Instance {
        float model[16];
        float color[4];
        float emission[4];
        float uvTransform[4];
    };
    struct BatchKey {
        const MeshData* mesh;
        const TextureData* texture;
        Material::Shader shader;
        bool curved;
        bool operator==(const BatchKey& o) const {
            return mesh == o.mesh && texture == o.texture && shader == o.shader &&
                   curved == o.curved;
        }
    };
    struct BatchKeyHash {
        size_t operator()(const BatchKey& k) const;
    };
    struct Batch {
        BatchKey key;
        MeshDataRef mesh;
        TextureRef texture;
        std::vector<Instance> instances;
        std::vector<float> depths;        // transparent batches draw far to near
        float nearest = 0;                // the nearest instance's near side, along the view
        Vec3 boundsMin{0}, boundsMax{0};  // around every instance's bounding sphere
    };
    struct OverlayItem {
        int layer;
        int kind;      // images under texts of the same layer
        size_t order;  // then in the order they were enabled
        const Component* component;
    };
    struct PointLight {
        Vec4 positionRange;
        Vec3 color;
        float distance;  // from the camera
    };

    // This frame's batches, effect triangles, lights and overlay items, from the scene's live
    // components.
    void collect(const RenderFrame& frame, const CameraView* view, Vec2 curvature);
    void addMesh(const MeshRenderer& renderer, const CameraView& view, Vec2 curvature);
    // The directional lights in the order they were enabled and the point lights nearest the
    // camera, as many of each as the shader takes.
    void pickLights(const Scene& scene, Vec3 eye);
    void pickLightsNone();
    void drawSky(const RenderFrame& frame, const CameraView& view);
    void drawSkyGrid(GLuint texture, Color color, const CameraView& view);
    void drawOpaque(const CameraView& view, Vec2 curvature, const Graphics& graphics);
    // Far to near within each batch, over what the opaque meshes and the sky left.
    void drawTransparent(const CameraView& view, Vec2 curvature, const Graphics& graphics);
    // Lines up the instances of the opaque or the transparent batches in instanceData, one run
    // per batch (packedRuns).
    void packInstances(bool transparent);
    // Draws the packed runs; blending and depth writes are the caller's.
    void drawPacked(const CameraView& view, Vec2 curvature, const Graphics& graphics,
                    bool transparent);
    // The mesh programs of one pass: each gets the pass's uniforms the first time a batch of
    // the pass uses it.
    void beginMeshPass(const CameraView& view, const Graphics& graphics, bool transparent);
    ShaderProgram& meshProgramFor(bool pointLit, bool textured);
    struct MeshPass {
        const CameraView* view = nullptr;
        const Graphics* graphics = nullptr;
        bool transparent = false;
        bool ready[4] = {};  // by meshProgramIndex
        const ShaderProgram* current = nullptr;
    } meshPass;
    // `count` triangles of the shader's batches, reached by a point light or by none.
    void warmUpMeshes(Material::Shader shader, bool pointLit, int count);
    // Each frame: the next of the warm-ups the first frame did not wait for, if any are left.
    void warmUpLater();
    int framesSinceWarmUp = -1;  // -1 once the later warm-ups are done, or with no warm-up
    void uploadInstances();
    void drawBatch(const Batch& batch, size_t firstInstance, Vec2 curvature);
    void drawEffects(const CameraView& view, Vec2 curvature, const Graphics& graphics);
    // Laid out on a screen of width x height pixels, drawn over the bound framebuffer's
    // viewportWidth x viewportHeight.
    void drawOverlay(const RenderFrame& frame, int width, int height, int viewportWidth,
                     int viewportHeight);
    void drawUi(const UiDrawList& ui);
    void drawLoadingScreen(float progress, int width, int height);

    GlesWindow& window;
    GpuCache cache;
    // The mesh programs with and without point lights (+1) and a texture (+2).
    static int meshProgramIndex(bool pointLit, bool textured) {
        return (pointLit ? 1 : 0) + (textured ? 2 : 0);
    }
    ShaderProgram meshPrograms[4], skyProgram, effectProgram;
    OverlayPass overlay;
    PostPass post;
    Comfort comfort;  // this frame's
    GLuint instanceBuffer = 0, effectArray = 0, effectBuffer = 0, emptyArray = 0;
    std::vector<Batch> batches;
    std::unordered_map<BatchKey, size_t, BatchKeyHash> batchIndex;
    std::vector<Instance> instanceData;
    std::vector<std::pair<size_t, size_t>> packedRuns;  // batch index, first instance
    std::vector<size_t> depthOrder;
    EffectBuffer effects;
    std::vector<OverlayItem> overlayItems;
    TextureRef disc;  // a soft white disc, the UI's image when it names no texture
    std::vector<PointLight> pointLights;  // every point light that is on, this frame
    struct LightSet {
        std::vector<Vec3> directionalToLight, directionalColor;
        std::vector<Vec4> pointPositionRange;
        std::vector<Vec3> pointColor;
    } lights;  // what the mesh shader gets
    // Whether a material's texture shows one colour under a mesh (a palette tile): then its
    // batches draw flat-coloured. Keyed by texture and the slot's scale and offset.
    struct FlatTexel {
        std::weak_ptr<const TextureData> data;
        std::optional<Color> color;
    };
    struct FlatTexelKey {
        const TextureData* texture;
        Vec4 transform;
        bool operator==(const FlatTexelKey& o) const {
            return texture == o.texture && transform == o.transform;
        }
    };
    struct FlatTexelKeyHash {
        size_t operator()(const FlatTexelKey& k) const;
    };
    std::unordered_map<FlatTexelKey, FlatTexel, FlatTexelKeyHash> flatTexels;
    std::optional<Color> flatTexel(const TextureRef& texture, Vec2 scale, Vec2 offset);
    // The point lights (indices into lights.point*) whose range reaches the batch drawing now,
    // and those each point-lit program was last given in this pass.
    std::vector<int> batchLights, programLights[4];  // programLights by meshProgramIndex
    bool programLightsSet[4] = {};
    void findBatchLights(const Batch& batch);
    void setBatchLights(ShaderProgram& pointLit);
    FrameStats stats;
    uint64_t frames = 0;
    bool keepFrame = false;
    bool software = false;
    Image kept;
};

}  // namespace vr
