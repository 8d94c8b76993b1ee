#include "platform/content/TextureData.h"

#include <cmath>

#include "platform/content/ContentError.h"
#include "platform/content/MeshData.h"  // ParamReader, hashUnit

namespace vr {

namespace {

constexpr int kMaxSide = 1024;
constexpr int kPaletteTilePixels = 16;
const char* const kKinds = "solid, palette, checker, gradient, noise, stripes";

uint8_t toByte(float c) {
    return uint8_t(std::lround(clamp01(c) * 255.0f));
}

// Pixels addressed as the rules below are written: x from the left, y from the bottom.
struct Canvas {
    TextureData& t;
    void set(int x, int yFromBottom, Color c) {
        uint8_t* p = &t.rgba[(size_t(t.height - 1 - yFromBottom) * t.width + x) * 4];
        for (int i = 0; i < 4; ++i) p[i] = toByte(c[i]);
    }
};

Color colorParam(ParamReader& r, const std::string& key, Color fallback) {
    const nlohmann::json* j = r.value(key);
    return j ? parseColor(*j, r.fileName(), r.path(key)) : fallback;
}

// A list of colours under `key`, with at least `least` entries.
std::vector<Color> colorList(ParamReader& r, const std::string& key, std::vector<Color> fallback,
                             size_t least) {
    const nlohmann::json* j = r.value(key);
    if (!j) return fallback;
    if (!j->is_array() || j->size() < least) {
        r.fail(key, "expected a list of at least " + std::to_string(least) + " colours");
    }
    std::vector<Color> out;
    for (size_t i = 0; i < j->size(); ++i) {
        out.push_back(parseColor((*j)[i], r.fileName(), r.path(key) + "/" + std::to_string(i)));
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

TextureDataRef makeTexture(const std::string& name, const nlohmann::json& params,
                           const std::string& file, const std::string& basePath) {
    ParamReader r(params, file, basePath);
    const std::string kind = r.kind();
    const Color black{0, 0, 0, 1}, white{1, 1, 1, 1};

    int side = 64;  // default width and height
    int columns = 1, rows = 1;
    if (kind == "palette") {
        columns = r.integer("columns", 5, 1, 64);
        rows = r.integer("rows", 5, 1, 64);
    }
    auto texture = std::make_shared<TextureData>();
    texture->name = name;
    texture->width =
        r.integer("width", kind == "palette" ? columns * kPaletteTilePixels : side, 1, kMaxSide);
    texture->height =
        r.integer("height", kind == "palette" ? rows * kPaletteTilePixels : side, 1, kMaxSide);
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
        if (w % columns != 0)
            r.fail("width", "must be a multiple of columns (" + std::to_string(columns) + ")");
        if (h % rows != 0)
            r.fail("height", "must be a multiple of rows (" + std::to_string(rows) + ")");
        if (!r.has("colors")) r.fail("colors", "missing; a palette needs columns * rows colours");
        const std::vector<Color> colors = colorList(r, "colors", {}, 1);
        if (colors.size() != size_t(columns) * rows) {
            r.fail("colors", "expected exactly " + std::to_string(columns * rows) + " colours (" +
                                 std::to_string(columns) + " columns * " + std::to_string(rows) +
                                 " rows), got " + std::to_string(colors.size()));
        }
        const int tileW = w / columns, tileH = h / rows;
        fill([&](int x, int y) { return colors[size_t(y / tileH) * columns + x / tileW]; });
    } else if (kind == "checker") {
        const std::vector<Color> colors = colorList(r, "colors", {black, white}, 2);
        const int cells = r.integer("cells", 8, 1, kMaxSide);
        fill([&](int x, int y) { return colors[(x * cells / w + y * cells / h) % 2]; });
    } else if (kind == "gradient") {
        const Color top = colorParam(r, "top", white);
        const Color bottom = colorParam(r, "bottom", black);
        fill([&](int, int y) {
            return h == 1 ? top : bottom + (top - bottom) * (float(y) / float(h - 1));
        });
    } else if (kind == "noise") {
        const Color base = colorParam(r, "color", {0.5f, 0.5f, 0.5f, 1.0f});
        const float amount = r.number("amount", 0.1f, 0.0f, 1.0f);
        const auto seed = uint64_t(r.integer("seed", 1, 0, 0x7fffffff));
        fill([&](int x, int y) {
            const float f = 1.0f + amount * (2.0f * hashUnit(seed, uint64_t(y) * w + x) - 1.0f);
            return Color(Vec3(base) * f, base.w);
        });
    } else if (kind == "stripes") {
        const std::vector<Color> colors = colorList(r, "colors", {black, white}, 2);
        const int count = r.integer("count", 8, 1, kMaxSide);
        const std::string direction = r.string("direction", "horizontal");
        if (direction != "horizontal" && direction != "vertical") {
            r.fail("direction",
                   "expected \"horizontal\" or \"vertical\", got \"" + direction + "\"");
        }
        const bool across = direction == "vertical";
        fill([&](int x, int y) {
            const int band = across ? x * count / w : y * count / h;
            return colors[size_t(band) % colors.size()];
        });
    } else {
        r.fail("kind", "unknown texture kind \"" + kind + "\"; one of " + kKinds);
    }
    r.finish(kind + " texture");
    return texture;
}

Vec2 paletteTileCenterUv(int col, int row, int columns, int rows) {
    return {(float(col) + 0.5f) / float(columns), (float(row) + 0.5f) / float(rows)};
}

Color sampleTexture(const TextureData& texture, Vec2 uv) {
    if (texture.width <= 0 || texture.height <= 0) return {0, 0, 0, 0};
    const auto texel = [](float t, int n) {
        const int i = int(std::floor((t - std::floor(t)) * float(n)));
        return i < n ? i : n - 1;  // t just below a whole number can round up to n
    };
    const int x = texel(uv.x, texture.width);
    const int row = texture.height - 1 - texel(uv.y, texture.height);
    const uint8_t* p = &texture.rgba[(size_t(row) * texture.width + x) * 4];
    return Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

Color parseColor(const nlohmann::json& value, const std::string& file,
                 const std::string& jsonPath) {
    const auto bad = [&]() {
        throw ContentError(
            file, jsonPath,
            "expected a colour: [r, g, b] or [r, g, b, a] from 0 to 1, or \"#rrggbb\"");
    };
    Color c{0, 0, 0, 1};
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        if (s.size() != 7 && s.size() != 9) bad();
        if (s[0] != '#') bad();
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            const int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) bad();
            c[int(i / 2)] = float(hi * 16 + lo) / 255.0f;
        }
        return c;
    }
    if (!value.is_array() || value.size() < 3 || value.size() > 4) bad();
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) bad();
        const double v = value[i].get<double>();
        if (!(v >= 0 && v <= 1)) bad();
        c[int(i)] = float(v);
    }
    return c;
}

}  // namespace vr
