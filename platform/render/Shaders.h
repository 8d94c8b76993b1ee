#pragma once
// The GLSL ES 3.00 sources of every program the renderer uses, and the attribute locations they
// share with the vertex layouts in GlesRenderer, EffectBuffer and OverlayPass.

namespace vr::shaders {

// Mesh vertices (per vertex) and instances (per instance).
enum MeshAttribute : unsigned {
    kPosition = 0,
    kNormal = 1,
    kUv = 2,
    kModel0 = 3,  // four columns, 3..6
    kColor = 7,
    kEmission = 8,
    kUvTransform = 9,  // xy scale, zw offset
};

// The lights one program takes; the nearest point lights win when there are more.
inline constexpr int kMaxDirectionalLights = 4;
inline constexpr int kMaxPointLights = 8;

// The mesh programs; with kPointLights defined they also take uPointCount point lights.
extern const char* const kPointLights;
// ... and with kTextured, they sample the material's texture (without, its colour alone).
extern const char* const kTextured;
extern const char* const kMeshVertex;
// The range kMeshVertex clamps mesh uvs to before the material's scale and offset.
inline constexpr float kMeshUvRange[2] = {0.0005f, 0.9995f};
extern const char* const kMeshFragment;
// The sky draws a grid of cells over the screen, kSkyGrid cells across and down, six vertices a
// cell, set as uGrid (the post pass one cell).
inline constexpr int kSkyGrid[2] = {16, 12};
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Trails and particles: world-space vertices with colour, shaped by uv.
extern const char* const kEffectVertex;
extern const char* const kEffectFragment;
// Screen-space panels, images and text in pixels.
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;
// The same for flat colour alone.
extern const char* const kOverlayFlatFragment;
// The scene picture scaled to the window.
extern const char* const kPostVertex;
extern const char* const kPostFragment;
// The same with edge smoothing.
extern const char* const kPostFragmentSmooth;

}  // namespace vr::shaders
