/*
 * Builds small RGBA textures from JSON, pixel by pixel, and reads colours back out of finished
 * ones. makeTexture settles the kind and size first, then fills the pixels through Canvas with one
 * rule per kind, and checks for leftover keys last. Memory holds the top row first, while the
 * rules and the uv coordinates count from the bottom; Canvas, sampleTexture and oneColourUnder
 * each make that same flip, so they have to change together.
 */
#include "platform/content/TextureData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/content/JsonReader.h"
#include "platform/content/MeshData.h"  // hashUnit

namespace vr {

namespace {

// Also caps cells and count through kSide, which keeps products such as x * cells small enough for
// an int: at most 1023 * 1024.
constexpr int kMaxSide = 1024;
// A palette's default width is its columns times this. The most columns allowed, 64, give 1024,
// which just fits kMaxSide.
constexpr int kPaletteTilePixels = 16;
// Used only in the message for an unknown kind; makeTexture has its own branch for each, and the
// two have to agree.
const std::vector<std::string> kKinds{"solid",    "palette", "checker",
                                      "gradient", "noise",   "stripes"};
constexpr Range kSide{.lo = 1, .hi = kMaxSide};

uint8_t toByte(float c) {
    return uint8_t(std::lround(clamp01(c) * 255.0f));
}

// Pixels addressed as the rules below are written: x from the left, y from the bottom.
struct Canvas {
    TextureData& t;
    void set(int x, int yFromBottom, Color c) {
        // In a 4 by 4 texture the bottom left pixel lies in row 3 of memory and starts at byte 3 *
        // 4 * 4 = 48. rgba must already have its full size.
        uint8_t* p = &t.rgba[(size_t(t.height - 1 - yFromBottom) * t.width + x) * 4];
        for (int i = 0; i < 4; ++i) p[i] = toByte(c[i]);
    }
};

Color colorParam(JsonReader& r, const std::string& key, Color fallback) {
    const Json& j = r.raw(key);
    return j.is_null() ? fallback : parseColor(j, r.file(), r.pathOf(key));
}

// A list of colours under `key`, with at least `least` entries.
std::vector<Color> colorList(JsonReader& r, const std::string& key, std::vector<Color> fallback,
                             size_t least) {
    const Json& j = r.raw(key);
    if (j.is_null()) return fallback;
    if (!j.is_array() || j.size() < least) {
        r.fail(key,
               "wrong type: expected a list of at least " + std::to_string(least) + " colours");
    }
    std::vector<Color> out;
    for (size_t i = 0; i < j.size(); ++i) {
        out.push_back(parseColor(j[i], r.file(), r.pathOf(key, i)));
    }
    return out;
}

}  // namespace

TextureDataRef makeTexture(const std::string& name, const nlohmann::json& params,
                           const std::string& file, const std::string& basePath) {
    JsonReader r(params, file, basePath);
    const std::string kind = r.requiredText("kind");
    const Color black{0, 0, 0, 1}, white{1, 1, 1, 1};

    int side = 64;  // default width and height
    int columns = 1, rows = 1;
    if (kind == "palette") {
        columns = r.integer("columns", 5, {1, 64});
        rows = r.integer("rows", 5, {1, 64});
    }
    auto texture = std::make_shared<TextureData>();
    texture->name = name;
    texture->width =
        r.integer("width", kind == "palette" ? columns * kPaletteTilePixels : side, kSide);
    texture->height =
        r.integer("height", kind == "palette" ? rows * kPaletteTilePixels : side, kSide);
    const int w = texture->width, h = texture->height;
    texture->rgba.assign(size_t(w) * h * 4, 255);
    Canvas canvas{*texture};
    const auto fill = [&](auto colorAt) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) canvas.set(x, y, colorAt(x, y));
        }
    };

    if (kind == "solid") {
        const Color c = colorParam(r, "color", white);
        fill([&](int, int) { return c; });
    } else if (kind == "palette") {
        // Tiles must be whole pixels. With 10 pixels and 4 columns tileW would be 2, and x = 9
        // would land in a column 4 that does not exist; with fewer pixels than columns tileW would
        // be 0 and the division would fail.
        if (w % columns != 0)
            r.fail("width", "must be a multiple of columns (" + std::to_string(columns) + ")");
        if (h % rows != 0)
            r.fail("height", "must be a multiple of rows (" + std::to_string(rows) + ")");
        if (!r.has("colors"))
            r.fail("colors", "missing field: a palette needs columns * rows colours");
        const std::vector<Color> colors = colorList(r, "colors", {}, 1);
        if (colors.size() != size_t(columns) * rows) {
            r.fail("colors", "expected exactly " + std::to_string(columns * rows) + " colours (" +
                                 std::to_string(columns) + " columns * " + std::to_string(rows) +
                                 " rows), got " + std::to_string(colors.size()));
        }
        const int tileW = w / columns, tileH = h / rows;
        // Colours run from the bottom left, along each row and then upwards. With 2 by 2 tiles of
        // 16 pixels, pixel (20, 5) takes colour 1 and pixel (20, 20) takes colour 3.
        fill([&](int x, int y) { return colors[size_t(y / tileH) * columns + x / tileW]; });
    } else if (kind == "checker") {
        const std::vector<Color> colors = colorList(r, "colors", {black, white}, 2);
        const int cells = r.integer("cells", 8, kSide);
        // Cells are counted from the bottom left, which gets the first colour. At 64 pixels and 8
        // cells, pixel (9, 0) is in cell 1 + 0 and takes the second.
        fill([&](int x, int y) { return colors[(x * cells / w + y * cells / h) % 2]; });
    } else if (kind == "gradient") {
        const Color top = colorParam(r, "top", white);
        const Color bottom = colorParam(r, "bottom", black);
        // Dividing by h - 1 puts the bottom colour exactly on the first row and the top colour on
        // the last. A single row would make that 0 / 0, so it is simply the top colour.
        fill([&](int, int y) {
            return h == 1 ? top : bottom + (top - bottom) * (float(y) / float(h - 1));
        });
    } else if (kind == "noise") {
        const Color base = colorParam(r, "color", {0.5f, 0.5f, 0.5f, 1.0f});
        const float amount = r.real("amount", 0.1f, {0, 1});
        const auto seed = uint64_t(r.integer("seed", 1, {0, 0x7fffffff}));
        // One factor for all three channels changes the brightness and keeps the hue; alpha is
        // left alone. A hash of 0.75 with an amount of 0.1 gives 1 + 0.1 * 0.5 = 1.05. The pixel's
        // number depends on the width, so another width gives another pattern.
        fill([&](int x, int y) {
            const float f = 1.0f + amount * (2.0f * hashUnit(seed, uint64_t(y) * w + x) - 1.0f);
            return Color(Vec3(base) * f, base.w);
        });
    } else if (kind == "stripes") {
        const std::vector<Color> colors = colorList(r, "colors", {black, white}, 2);
        const int count = r.integer("count", 8, kSide);
        const bool across = r.choice("direction", {"horizontal", "vertical"}, 0) == 1;
        // Bands count up from the bottom, or from the left when vertical, and the colours repeat.
        // At height 64 with 8 bands, y = 20 is in band 2.
        fill([&](int x, int y) {
            const int band = across ? x * count / w : y * count / h;
            return colors[size_t(band) % colors.size()];
        });
    } else {
        r.fail("kind", "unknown texture kind \"" + kind + "\"; " + JsonReader::oneOf(kKinds));
    }
    // Has to come after the branches, since which keys are known depends on what the chosen kind
    // has read.
    r.finish("a " + kind + " texture");
    return texture;
}

// Rows count from the bottom, as in the palette rule. The centre is half a tile from the
// neighbouring colours; column 2 of 5 gives u = 0.5.
Vec2 paletteTileCenterUv(int col, int row, int columns, int rows) {
    return {(float(col) + 0.5f) / float(columns), (float(row) + 0.5f) / float(rows)};
}

Color sampleTexture(const TextureData& texture, Vec2 uv) {
    if (texture.width <= 0 || texture.height <= 0) return {0, 0, 0, 0};
    const auto texel = [](float t, int n) {
        // Subtracting the floor repeats the texture in both directions: t = -0.25 becomes 0.75,
        // which is texel 3 of 4.
        const int i = int(std::floor((t - std::floor(t)) * float(n)));
        return i < n ? i : n - 1;  // t just below a whole number can round up to n
    };
    const int x = texel(uv.x, texture.width);
    const int row = texture.height - 1 - texel(uv.y, texture.height);
    const uint8_t* p = &texture.rgba[(size_t(row) * texture.width + x) * 4];
    return Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

// Gives the colour when uv from lo to hi on both axes, after scale and offset, meets only texels
// with the same four bytes. An empty result does not prove that the colours differ: it also covers
// bad sizes and ranges too large to check.
std::optional<Color> oneColourUnder(const TextureData& texture, Vec2 scale, Vec2 offset, float lo,
                                    float hi) {
    const int w = texture.width, h = texture.height;
    if (w <= 0 || h <= 0 || texture.rgba.size() < size_t(w) * size_t(h) * 4) return std::nullopt;
    // The texel columns (or rows) the range reaches, widened by one where an end lies so close to
    // an edge that the rasteriser's rounding might reach the next texel.
    constexpr float kHair = 1e-4f;
    const auto span = [&](float s, float o, int n, int& first, int& last) {
        const float a = (lo * s + o) * float(n), b = (hi * s + o) * float(n);
        // A negative scale turns the range round, so the ends are sorted first.
        const float from = std::min(a, b), to = std::max(a, b);
        first = int(std::floor(from));
        last = int(std::floor(to));
        if (from - float(first) < kHair) --first;
        if (float(last + 1) - to < kHair) ++last;
        return std::isfinite(from) && std::isfinite(to) && double(last) - double(first) < 65536.0;
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (!span(scale.x, offset.x, w, x0, x1) || !span(scale.y, offset.y, h, y0, y1) ||
        int64_t(std::min(x1 - x0 + 1, w)) * int64_t(std::min(y1 - y0 + 1, h)) > 65536)
        return std::nullopt;
    // The % of a negative index is negative or 0 in C++; adding n brings it back in range, so -1
    // becomes 3 when n is 4.
    const auto wrap = [](int i, int n) { return ((i % n) + n) % n; };
    const uint8_t* first = nullptr;
    // Past one full height or width the texels only repeat, so the loops stop there. Each range
    // holds at least one texel, so `first` is set by the end.
    for (int y = y0; y <= std::min(y1, y0 + h - 1); ++y) {
        const int row = h - 1 - wrap(y, h);  // GL's v runs up from the bottom row
        for (int x = x0; x <= std::min(x1, x0 + w - 1); ++x) {
            const uint8_t* p = &texture.rgba[(size_t(row) * size_t(w) + size_t(wrap(x, w))) * 4];
            if (!first)
                first = p;
            else if (std::memcmp(p, first, 4) != 0)
                return std::nullopt;
        }
    }
    return Color(first[0], first[1], first[2], first[3]) / 255.0f;
}

Color parseColor(const nlohmann::json& value, const std::string& file,
                 const std::string& jsonPath) {
    const Color c = JsonReader::toColor(value, file, jsonPath);
    // Pixels are bytes, so a listed component past 0..1 would be cut off unseen.
    if (value.is_array()) {
        // Runs after toColor has accepted the value.
        for (size_t i = 0; i < value.size(); ++i)
            JsonReader::checkRange(value[i].get<double>(), {0, 1}, file,
                                   jsonPathJoin(jsonPath, std::to_string(i)));
    }
    return c;
}

}  // namespace vr
