#pragma once
// Small textures generated from content parameters, so the game ships no image files.
//
// Layout: `rgba` holds width * height pixels of four bytes, row by row, row 0 being the TOP row of
// the image as a picture or screenshot is read. GL takes the first row it is given as v = 0, so the
// renderer uploads the rows bottom first; then v = 0 is the image's bottom row and v = 1 its top,
// as the mesh UVs expect (MeshData.h). sampleTexture reads in those same GL coordinates, and every
// "first" below counts from uv (0, 0), the bottom-left corner.
//
// Bytes are the colours as given (component * 255, rounded), with no colour-space conversion.
// Colours in JSON: [r, g, b] or [r, g, b, a] with components 0..1, or "#rrggbb" / "#rrggbbaa".
//
// Parameter keys per kind (every texture also takes `kind`, and `width` and `height`, default 64,
// 1..1024):
//   solid     `color` (default white)
//   palette   `columns` and `rows` (default 5, 1..64) and `colors`, exactly columns * rows colours,
//             row-major, the first row being the BOTTOM row of tiles; `width` and `height` default
//             to 16 pixels per tile and must be multiples of `columns` and `rows` so that tile
//             edges fall between pixels. Use it with nearest filtering and no mipmaps, so no tile
//             bleeds into the next.
//   checker   `colors` [first, second] (default black, white), `cells` per side (default 8); the
//             bottom-left cell has the first colour
//   gradient  `top` and `bottom` (default white, black): the top row is exactly `top`, the bottom
//             row exactly `bottom`, linear in between; for skies a width of 1 is enough
//   noise     `color` (default [0.5, 0.5, 0.5]), `amount` (default 0.1, 0..1), `seed` (default 1):
//             each pixel's r, g and b are the colour times 1 + amount * (a seeded value in -1..1)
//   stripes   `colors` (two or more, default black, white) repeating, `count` stripes across the
//             texture (default 8), `direction` "horizontal" (bands stacked upwards from the bottom,
//             the default) or "vertical" (bands from left to right)
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"

namespace vr {

struct TextureData {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // row 0 is the top row; see the layout note above
};
using TextureDataRef = std::shared_ptr<const TextureData>;

// Builds the texture `params` describes. Throws vr::ContentError naming `file` and the JSON path
// (basePath + "/key") for an unknown kind, an unknown or wrongly typed key, or a bad value.
TextureDataRef makeTexture(const std::string& name, const nlohmann::json& params,
                           const std::string& file = "", const std::string& basePath = "");

// The palette tile a material selects with texture scale (1 / columns, 1 / rows) and offset
// (col / columns, row / rows) is column `col` from the left and row `row` from the BOTTOM, which
// is colors[row * columns + col]. For the 5 x 5 atlas: scale (0.2, 0.2), offset (0.2 c, 0.2 r)
// shows colors[5 r + c] and no other tile. Returns that tile's centre in GL texture coordinates.
Vec2 paletteTileCenterUv(int col, int row, int columns, int rows);

// The texel at GL texture coordinates uv (v = 0 at the bottom row), nearest texel, repeating.
Color sampleTexture(const TextureData& texture, Vec2 uv);

// The one colour nearest sampling finds wherever uvs from `lo` to `hi` on both axes land, once
// scaled by `scale` and moved by `offset` (as a material's texture slot does): a palette tile
// under a mesh whose uvs stay inside 0..1. None when the texels there differ, when the range
// ends within a hair of a texel's edge (which a rasteriser may round either way), or when it
// covers more than 64k texels.
std::optional<Color> oneColourUnder(const TextureData& texture, Vec2 scale, Vec2 offset, float lo,
                                    float hi);

// A colour as content writes it (see above), read as JsonReader::toColor reads one, with listed
// components from 0 to 1; throws ContentError at jsonPath (or the component's path) otherwise.
Color parseColor(const nlohmann::json& value, const std::string& file, const std::string& jsonPath);

}  // namespace vr
