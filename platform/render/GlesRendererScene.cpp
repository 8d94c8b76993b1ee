// What a frame takes from the scene: its meshes gathered into instanced batches, its lights
// (the nearest point lights, as many as the shader takes) and its overlay items, in draw order.
#include "platform/render/GlesRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include <glm/gtc/type_ptr.hpp>

#include "platform/content/TextureData.h"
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
// Gathers what a frame draws from the scene's live components. collect() empties the last frame's
// lists, then sends the mesh renderers through addMesh, the trails and particles into the effect
// buffer and the lights through pickLights; without a camera view only the overlay items are
// gathered. addMesh finds a batch by mesh, texture, shader and curvature, and flatTexel may first
// remove the texture so that more meshes share one. Batch slots stay in place between frames,
// because batchIndex stores their positions.
void copyColor(float* out, Color c) {
    std::memcpy(out, glm::value_ptr(c), sizeof(float) * 4);
}
}  // namespace

// After this a mesh pass sends a directional count of zero and no batch finds a point light.
void GlesRenderer::pickLightsNone() {
    lights = {};
    pointLights.clear();
}

void GlesRenderer::collect(const RenderFrame& frame, const CameraView* view, Vec2 curvature) {
    for (Batch& b : batches) {
        // Only the contents go; the slot, its key and the vectors' capacity are used again.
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
    // One counter runs through images and texts. Texts take layer 0 and kind 1, so they cover the
    // images of layer 0 and lie under those of layer 1.
    size_t order = 0;
    scene.forEachLive<ScreenImage>([&](const ScreenImage& image) {
        overlayItems.push_back({image.layer, 0, order++, &image});
    });
    scene.forEachLive<TextDisplay>([&](const TextDisplay& text) {
        overlayItems.push_back({0, 1, order++, &text});
    });
}

void GlesRenderer::pickLights(const Scene& scene, Vec3 eye) {
    lights.directionalToLight.clear();
    lights.directionalColor.clear();
    lights.pointPositionRange.clear();
    lights.pointColor.clear();
    pointLights.clear();
    scene.forEachLive<Light>([&](const Light& light) {
        if (!light.lightOn) return;
        const SceneObject& o = light.object();
        Vec3 color = Vec3(light.color) * light.intensity;
        // The calm colour replaces the product above, so the light's intensity does not affect it.
        if (comfort.calmFlashes && light.flashes) color = light.calmColor;
        if (light.kind == Light::Kind::Directional) {
            // Directional lights past the limit are dropped as they come, while point lights are
            // all gathered first and cut by distance below.
            if (lights.directionalColor.size() >= size_t(shaders::kMaxDirectionalLights)) return;
            // The shader gets the direction towards the light, the reverse of the way the light
            // faces.
            lights.directionalToLight.push_back(-glm::normalize(o.forward()));
            lights.directionalColor.push_back(color);
        } else {
            const Vec3 p = o.position();
            // The floor keeps the range above zero: a range of 0 or less becomes 0.001.
            pointLights.push_back(
                {Vec4(p, std::max(light.range, 1e-3f)), color, glm::length(p - eye)});
        }
    });
    // A stable sort keeps equally distant lights in the order they were visited, so ties at the
    // limit are settled by that order.
    std::stable_sort(
        pointLights.begin(), pointLights.end(),
        [](const PointLight& a, const PointLight& b) { return a.distance < b.distance; });
    const size_t count = std::min(pointLights.size(), size_t(shaders::kMaxPointLights));
    for (size_t i = 0; i < count; ++i) {
        lights.pointPositionRange.push_back(pointLights[i].positionRange);
        lights.pointColor.push_back(pointLights[i].color);
    }
}

size_t GlesRenderer::FlatTexelKeyHash::operator()(const FlatTexelKey& k) const {
    size_t h = std::hash<const void*>()(k.texture);
    // Multiplying at each step makes the order of the four numbers count, so a swapped scale and
    // offset usually hash differently.
    for (int i = 0; i < 4; ++i) h = h * 31 + std::hash<float>()(k.transform[i]);
    return h;
}

// The answer "more than one colour" is cached as well, as an empty optional, so a texture is not
// examined again for the same scale and offset while its entry lasts.
std::optional<Color> GlesRenderer::flatTexel(const TextureRef& texture, Vec2 scale, Vec2 offset) {
    const FlatTexelKey key{texture.get(), Vec4(scale, offset)};
    auto it = flatTexels.find(key);
    // An entry outlives its texture; another may since have taken its address.
    if (it != flatTexels.end() && it->second.data.lock() == texture) return it->second.color;
    if (flatTexels.size() > 4096) flatTexels.clear();  // textures come and go with scenes
    const std::optional<Color> color =
        oneColourUnder(*texture, scale, offset, shaders::kMeshUvRange[0], shaders::kMeshUvRange[1]);
    flatTexels[key] = {texture, color};
    return color;
}

void GlesRenderer::addMesh(const MeshRenderer& mr, const CameraView& view, Vec2 curvature) {
    const MaterialRef& material = mr.sharedMaterial();
    if (!mr.mesh || !material || material->shader == Material::Shader::Sky ||
        mr.mesh->indices.empty())
        return;
    const Material& m = *material;
    const Mat4 world = mr.object().worldMatrix();
    // The sphere around the mesh's box, taken to world space. A box from -1 to 1 on each axis has
    // a radius of about 1.73; axis scales of 1, 2 and 1 make it 3.46, as the largest scale is used
    // for all directions.
    const Vec3 localCenter = (mr.mesh->boundsMin + mr.mesh->boundsMax) * 0.5f;
    const float localRadius = glm::length(mr.mesh->boundsMax - mr.mesh->boundsMin) * 0.5f;
    const float scale = std::max(
        {glm::length(Vec3(world[0])), glm::length(Vec3(world[1])), glm::length(Vec3(world[2]))});
    const Vec3 center = Vec3(world * Vec4(localCenter, 1));
    // Culling comes before the texture lookup and the batch search, so hidden meshes cost neither.
    if (!view.sphereVisible(center, localRadius * scale, m.curved ? curvature : Vec2(0))) {
        ++stats.culled;
        return;
    }
    const TextureSlot* slot = m.slot(Material::kMainTex);
    const Vec2 st = slot ? slot->scale : Vec2(1), off = slot ? slot->offset : Vec2(0);
    TextureRef texture = slot ? slot->texture : nullptr;
    Color color = m.color;
    // A palette tile shows one colour under the whole mesh: the same picture drawn flat, which
    // costs a rasteriser far less per pixel and joins the mesh's batches of every tile.
    if (texture)
        if (const std::optional<Color> one = flatTexel(texture, st, off)) {
            color *= *one;
            texture = nullptr;
        }
    // The key is made after the flat colour check, so it holds a null texture for flat tiles.
    const BatchKey key{mr.mesh.get(), texture.get(), m.shader, m.curved};
    // A new key gets the index that the push_back below fills; the two must stay together.
    auto [it, added] = batchIndex.try_emplace(key, batches.size());
    if (added) batches.push_back({key, mr.mesh, texture, {}, {}});
    // Taken only after the push_back, which may move every batch in memory.
    Batch& b = batches[it->second];
    // A batch slot may outlive the data it was made for; hold this frame's.
    if (b.instances.empty()) {
        b.mesh = mr.mesh;
        b.texture = texture;
    }
    Instance inst;
    std::memcpy(inst.model, glm::value_ptr(world), sizeof(inst.model));
    copyColor(inst.color, color);
    copyColor(inst.emission, m.emission);
    copyColor(inst.uvTransform, Vec4(st, off));
    const float depth = view.depth(center);
    const float radius = localRadius * scale;
    // A sphere 10 away with radius 3 has its near side at 7. Sorting by this lets a large mesh
    // that starts close by be drawn early.
    const float nearSide = depth - radius;
    if (b.instances.empty()) {
        b.nearest = nearSide;
        b.boundsMin = center - Vec3(radius);
        b.boundsMax = center + Vec3(radius);
    } else {
        b.nearest = std::min(b.nearest, nearSide);
        b.boundsMin = glm::min(b.boundsMin, center - Vec3(radius));
        b.boundsMax = glm::max(b.boundsMax, center + Vec3(radius));
    }
    // Added last, since the checks above read an empty list as the batch's first instance of the
    // frame.
    b.instances.push_back(inst);
    // Opaque batches are sorted whole by their near side and need no depth per instance.
    if (m.shader == Material::Shader::Transparent) b.depths.push_back(depth);
}

}  // namespace vr
