#pragma once
// Low-poly meshes generated from content parameters, so the game ships no model files.
//
// Conventions every generator keeps:
// - World axes x right, y up, z forward (a left-handed frame). Kinds are centred on the origin and
//   fit the unit cube -0.5..0.5 unless `size` stretches them or `offset` moves them.
// - Flat shading: each face has its own vertices carrying the face normal, so corners are sharp.
// - Winding: a triangle (a, b, c) runs counter-clockwise as seen from outside by a viewer in that
//   left-handed frame (for example, a camera at -z looking along +z with y up on screen sees a face
//   that points at it counter-clockwise). In components this means glm::cross(b - a, c - a)
//   points INTO the solid, against the stored normal. The handedness only relabels z: the picture
//   on screen, and so its winding, is the same as in GL's right-handed view space once the
//   projection flips z, so the renderer keeps GL's default glFrontFace(GL_CCW) with back-face
//   culling.
// - UVs are in GL texture coordinates: v = 0 is the bottom row of a texture as the renderer uploads
//   it (see TextureData.h), so a face seen upright shows its texture upright. Every UV lies in
//   0..1, so a material scaled to one tile of a palette atlas never reaches the next tile.
//
// Parameter keys per kind (every mesh also takes `kind`, `size` [x,y,z] or one number, default 1,
// and `offset` [x,y,z], default 0):
//   box       each face maps the whole texture 0..1
//   plane     xz at y = 0 facing +y; `segments` n or [nx, nz] (default 1, 1..64); u along +x,
//             v along +z
//   quad      xy at z = 0 facing -z, for billboards and UI; u along +x, v along +y
//   sphere    uv-sphere: `segments` around y (default 12, 3..64), `rings` pole to pole (default 8,
//             2..64); u around, v from bottom pole (0) to top pole (1)
//   cylinder  axis y: `segments` (default 12, 3..128), `taper` top radius / bottom radius
//             (default 1, 0..1; 0 makes a cone)
//   cone      apex at +y, base at -y: `segments` (default 12, 3..128)
//   capsule   axis y, total height 1: `radius` (default 0.25, 0.05..0.5), `segments` (default 12,
//             3..64), `rings` per half sphere (default 4, 1..32)
//   torus     around y in the xz plane, outer radius 0.5: `tube` radius (default 0.15, 0.01..0.25),
//             `segments` around y (default 16, 3..64), `sides` around the tube (default 8, 3..64)
//   rock      icosphere with every corner pulled inwards by a seeded amount: `seed` (default 1),
//             `subdivisions` (default 1, 0..4), `jitter` largest pull as a fraction of the radius
//             (default 0.2, 0..0.6)
//   compound  `parts`: a non-empty list of meshes merged in order; each part is a kind with its own
//             keys plus `position` [x,y,z] (default 0), `rotation` Euler degrees (default 0; z
//             first, then x, then y, as vr::quatFromEuler) and `scale` [x,y,z] or one number
//             (default 1). A part is sized and offset first, then scaled, rotated and placed.
// Sizes and scales must be positive, so no transform turns a mesh inside out.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"

namespace vr {

struct MeshData {
    std::string name;
    std::vector<Vec3> positions, normals;  // one entry per vertex; faces share no vertices
    std::vector<Vec2> uvs;
    std::vector<uint16_t> indices;  // triangles, wound as described at the top of this file
    Vec3 boundsMin{0}, boundsMax{0};
};
using MeshDataRef = std::shared_ptr<const MeshData>;

// Builds the mesh `params` describes. Throws vr::ContentError naming `file` and the JSON path
// (basePath + "/key") for an unknown kind, an unknown or wrongly typed key, a value out of range,
// or a mesh with more vertices than 16-bit indices can reach (JsonReader's words).
MeshDataRef makeMesh(const std::string& name, const nlohmann::json& params,
                     const std::string& file = "", const std::string& basePath = "");

// The kind with its default parameters, named after the kind and built once; null for "compound"
// or a name that is not a kind, so the caller can report it with its own file and path.
MeshDataRef builtinMesh(const std::string& kind);

// A float in [0, 1) that depends only on (seed, index): the same on every platform and standard
// library, so generated content never differs between builds.
float hashUnit(uint64_t seed, uint64_t index);

}  // namespace vr
