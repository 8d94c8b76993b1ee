#include "platform/render/Shaders.h"

namespace vr::shaders {

// The curved-world bend: every world position drops by curvature.y and moves aside by
// curvature.x times the square of its distance along the view, so the track falls away
// toward the horizon. Shared by meshes and effects so trails stay on their objects.
#define VR_BEND_GLSL                                             \
    "uniform vec3 uCameraPosition;\n"                            \
    "uniform vec3 uCameraForward;\n"                             \
    "uniform vec2 uCurvature;\n"                                 \
    "float viewDepth(vec3 world) {\n"                            \
    "    return dot(world - uCameraPosition, uCameraForward);\n" \
    "}\n"                                                        \
    "vec3 bend(vec3 world, float depth) {\n"                     \
    "    world.xy -= uCurvature * (depth * depth);\n"            \
    "    return world;\n"                                        \
    "}\n"

// The lens: a barrel bend that keeps the corners where they are and magnifies the middle of
// the picture by 1 + k, worked out per vertex instead of by resampling the finished picture (a
// full-screen pass costs a software rasteriser more than all the bends of the world's
// vertices). A scene point at s on the screen shows at p = s * t, where t solves
// k m t^3 + t = 1 + k and m = |s|^2 weighted by uLens.yz, the screen's shape (corners at 1).
// t is 1 at k = 0; Newton's steps from 1 stay on the root's far side, and three of them put
// it within a millionth of a pixel at the game's strength (k = 0.15).
#define VR_LENS_GLSL                                                      \
    "uniform vec3 uLens;\n"                                               \
    "float lensFactor(vec2 s) {\n"                                        \
    "    float k = uLens.x, m = dot(s * s, uLens.yz), t = 1.0;\n"         \
    "    for (int i = 0; i < 3; ++i) {\n"                                 \
    "        float g = k * m * t * t * t + t - (1.0 + k);\n"              \
    "        t -= g / max(3.0 * k * m * t * t + 1.0, 0.1);\n"             \
    "    }\n"                                                             \
    "    return t;\n"                                                     \
    "}\n"                                                                 \
    "vec4 lensed(vec4 clip) {\n"                                          \
    "    if (uLens.x == 0.0 || clip.w <= 0.0) return clip;\n"             \
    "    return vec4(clip.xy * lensFactor(clip.xy / clip.w), clip.zw);\n" \
    "}\n"

#define VR_FOG_GLSL                                                            \
    "uniform vec3 uFogColor;\n"                                                \
    "uniform float uFogDensity;\n"                                             \
    "vec3 fogged(vec3 color, float depth) {\n"                                 \
    "    return mix(uFogColor, color, exp(-uFogDensity * max(depth, 0.0)));\n" \
    "}\n"

// Built twice: plain, and with kPointLights for batches a point light reaches. Most batches are
// reached by none, and their vertices skip the loop that also takes a software rasteriser
// longest to compile, so the first frame waits for the plain program alone.
const char* const kPointLights = "#define POINT_LIGHTS\n";
const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aEmission;
layout(location = 9) in vec4 aUvTransform;
uniform mat4 uViewProjection;
uniform float uLit;
uniform vec3 uAmbient;
uniform int uDirectionalCount;
uniform vec3 uDirectionalToLight[4];
uniform vec3 uDirectionalColor[4];
#ifdef POINT_LIGHTS
uniform int uPointCount;
uniform vec4 uPointPositionRange[8];
uniform vec3 uPointColor[8];
#endif
// The fog factor and the material's texture transform are worked out per vertex: the
// fragment shader only samples and applies one multiply-add, which is most of what a software
// rasteriser spends its time on. Meshes are cut finely enough (the bend needs it too) that fog
// interpolated across a triangle matches fog per pixel by eye.
out vec4 vMul;  // rgb: colour times light times fog; a: the material's alpha
#ifdef TEXTURED
out vec3 vAdd;  // emission times fog, plus the fog colour's share
out vec2 vUv;
#endif
)" VR_BEND_GLSL VR_LENS_GLSL R"(
uniform vec3 uFogColor;
uniform float uFogDensity;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec3 world = (model * vec4(aPosition, 1.0)).xyz;
    vec3 light = vec3(1.0);
    if (uLit > 0.5) {
        // Dividing by the squared axis scales turns the model matrix into its inverse
        // transpose for any rotation and scale, without an inverse per vertex.
        mat3 m = mat3(model);
        vec3 inv = 1.0 / max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
        vec3 n = normalize(m * (aNormal * inv));
        light = uAmbient;
        for (int i = 0; i < uDirectionalCount; ++i)
            light += uDirectionalColor[i] * max(dot(n, uDirectionalToLight[i]), 0.0);
#ifdef POINT_LIGHTS
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPositionRange[i].xyz - world;
            float dist = length(d);
            float f = clamp(1.0 - dist / uPointPositionRange[i].w, 0.0, 1.0);
            light += uPointColor[i] * (f * f) * max(dot(n, d / max(dist, 1e-4)), 0.0);
        }
#endif
    }
    float depth = viewDepth(world);
    float fog = exp(-uFogDensity * max(depth, 0.0));
    vec3 add = aEmission.rgb * fog + uFogColor * (1.0 - fog);
#ifdef TEXTURED
    vMul = vec4(aColor.rgb * light * fog, aColor.a);
    vAdd = add;
    // Mesh uvs lie in 0..1; keeping them a hair inside means a material scaled to one tile of
    // an atlas never samples its neighbour at a face edge.
    vUv = clamp(aUv, 0.0005, 0.9995) * aUvTransform.xy + aUvTransform.zw;
#else
    // Without a texture the colour is all worked out here: one varying to interpolate.
    vMul = vec4(aColor.rgb * light * fog + add, aColor.a);
#endif
    gl_Position = lensed(uViewProjection * vec4(bend(world, depth), 1.0));
}
)";

// Built with and without kTextured. Without, the vertex's colour is the pixel's: most of the
// world is flat-coloured, and a software rasteriser's cost per pixel grows with every value it
// interpolates and every sample it filters.
const char* const kTextured = "#define TEXTURED\n";
const char* const kMeshFragment = R"(#version 300 es
precision highp float;
uniform float uBlend;
in vec4 vMul;
#ifdef TEXTURED
uniform sampler2D uTexture;
in vec3 vAdd;
in vec2 vUv;
#endif
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 tex = texture(uTexture, vUv);
    float alpha = uBlend > 0.5 ? tex.a * vMul.a : 1.0;
    fragColor = vec4(tex.rgb * vMul.rgb + vAdd, alpha);
#else
    fragColor = vec4(vMul.rgb, uBlend > 0.5 ? vMul.a : 1.0);
#endif
}
)";

// A grid over the screen, cell by cell from gl_VertexID. Per-vertex work on a grid this fine
// matches per-pixel work by eye and costs a software rasteriser far less.
#define VR_SCREEN_GRID_GLSL                                                        \
    "uniform vec2 uGrid;\n"                                                        \
    "vec2 gridPoint() {\n"                                                         \
    "    int cell = gl_VertexID / 6;\n"                                            \
    "    int corner = gl_VertexID - cell * 6;\n"                                   \
    "    int cols = int(uGrid.x);\n"                                               \
    "    vec2 c = vec2(float(cell - (cell / cols) * cols), float(cell / cols));\n" \
    "    c.x += (corner == 1 || corner == 2 || corner == 4) ? 1.0 : 0.0;\n"        \
    "    c.y += (corner == 2 || corner == 4 || corner == 5) ? 1.0 : 0.0;\n"        \
    "    return c / uGrid;\n"                                                      \
    "}\n"

const char* const kSkyVertex = "#version 300 es\n" VR_SCREEN_GRID_GLSL R"(
uniform vec3 uLens;
// The bend's forward direction: the screen point p shows the scene point p * f.
float lensSource(vec2 p) {
    return (1.0 + uLens.x * dot(p * p, uLens.yz)) / (1.0 + uLens.x);
}
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
out vec3 vColor;
void main() {
    vec2 uv = gridPoint();
    vec2 ndc = uv * 2.0 - 1.0;
    // Through the lens this point of the screen shows the sky's direction at ndc * f.
    vec4 far = uInverseViewProjection * vec4(ndc * lensSource(ndc), 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
    // The gradient's bottom row lies 30 degrees below the horizon and its top row 30 degrees
    // above, so a level camera sees the whole of it.
    float v = clamp(0.5 + dir.y, 0.0, 1.0);
    vColor = (textureLod(uTexture, vec2(0.5, v), 0.0) * uColor).rgb;
    // At the far plane, so the sky fills only what the scene left empty.
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 300 es
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

const char* const kEffectVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec2 vUv;
)" VR_BEND_GLSL VR_FOG_GLSL VR_LENS_GLSL R"(
void main() {
    // Fogged per corner: a puff is too small, and a ribbon's points too close, for the fog to
    // change across them, and every pixel of a cloud of puffs is blended several times over.
    float depth = viewDepth(aPosition);
    vColor = vec4(fogged(aColor.rgb, depth), aColor.a);
    vUv = aUv;
    gl_Position = lensed(uViewProjection * vec4(bend(aPosition, depth), 1.0));
}
)";

const char* const kEffectFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
void main() {
    // Soft round particles and ribbons with soft edges.
    float r = length(vUv * 2.0 - 1.0);
    float a = vColor.a * (1.0 - smoothstep(0.6, 1.0, r));
    fragColor = vec4(vColor.rgb, a);
}
)";

const char* const kOverlayVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    gl_Position = vec4(aPosition.x / uScreenSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreenSize.y * 2.0, 0.0, 1.0);
}
)";

const char* const kOverlayFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
in float vMode;
out vec4 fragColor;
void main() {
    // Mode 0: flat colour, 1: a texture tinted by the colour, 2: glyph coverage from the atlas.
    // One sample for all three (a flat colour ignores it): a software rasteriser compiles and
    // runs every branch of a shader, each texture call with its own filtering code.
    vec4 tex = texture(uTexture, vUv);
    vec4 mul = vMode < 0.5 ? vec4(1.0) : (vMode < 1.5 ? tex : vec4(1.0, 1.0, 1.0, tex.r));
    fragColor = mul * vColor;
}
)";

const char* const kOverlayFlatFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

const char* const kPostVertex = "#version 300 es\n" VR_SCREEN_GRID_GLSL R"(
out vec2 vUv;
void main() {
    vUv = gridPoint();
    gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";

#define VR_POST_FRAGMENT_HEAD     \
    "precision mediump float;\n"  \
    "uniform sampler2D uScene;\n" \
    "uniform vec2 uTexel;\n"      \
    "in vec2 vUv;\n"              \
    "out vec4 fragColor;\n"

const char* const kPostFragment = "#version 300 es\n" VR_POST_FRAGMENT_HEAD R"(
void main() {
    fragColor = vec4(texture(uScene, vUv).rgb, 1.0);
}
)";

// Edge smoothing on the way: where the brightness of the four diagonal neighbours says an edge
// runs through the pixel, it is blended with samples along the edge (not across it), and the
// wider blend is kept only when it stays within the neighbours' brightness. Nine samples a
// pixel: free on a GPU, too dear for a software rasteriser.
const char* const kPostFragmentSmooth = "#version 300 es\n" VR_POST_FRAGMENT_HEAD R"(
vec3 at(vec2 offset) {
    return texture(uScene, vUv + offset * uTexel).rgb;
}
void main() {
    const vec3 toLuma = vec3(0.299, 0.587, 0.114);
    vec3 centre = at(vec2(0.0));
    float nw = dot(at(vec2(-0.5, -0.5)), toLuma), ne = dot(at(vec2(0.5, -0.5)), toLuma);
    float sw = dot(at(vec2(-0.5, 0.5)), toLuma), se = dot(at(vec2(0.5, 0.5)), toLuma);
    float c = dot(centre, toLuma);
    float lo = min(c, min(min(nw, ne), min(sw, se)));
    float hi = max(c, max(max(nw, ne), max(sw, se)));
    vec2 dir = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * (0.25 / 8.0), 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0);
    vec3 near = 0.5 * (at(dir * (1.0 / 3.0 - 0.5)) + at(dir * (2.0 / 3.0 - 0.5)));
    vec3 wide = 0.5 * near + 0.25 * (at(dir * -0.5) + at(dir * 0.5));
    float w = dot(wide, toLuma);
    fragColor = vec4(hi - lo < 1.0 / 16.0 ? centre : (w < lo || w > hi ? near : wide), 1.0);
}
)";

}  // namespace vr::shaders
