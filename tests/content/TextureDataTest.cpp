/*
 * Makes textures from JSON parameters and checks their stored bytes, their sampled colours and the
 * errors for bad parameters. Two directions meet here: pixels are stored from the top row down,
 * while texture coordinates, palette tiles, checker cells and horizontal stripes count from the
 * bottom up. pixel() reads the stored bytes, and bytes() brings a sampled Color to the same 0 to
 * 255 form, so both can be compared with one expected value.
 */
#include "platform/content/TextureData.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>

#include "platform/content/ContentError.h"

namespace vr {
namespace {

using nlohmann::json;
using Rgba = std::array<int, 4>;

// x from the left, row from the top as stored.
Rgba pixel(const TextureData& t, int x, int row) {
    // Four bytes per pixel, row after row. In an 80 pixel wide texture, x 79 in row 79 starts at
    // (79 * 80 + 79) * 4 = 25596. The row is widened first so the product is worked out in size_t.
    const uint8_t* p = &t.rgba[(size_t(row) * t.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Rounds to the nearest byte, halves away from zero: 0.5 * 255 = 127.5 becomes 128.
Rgba bytes(Color c) {
    return {int(std::lround(c.x * 255)), int(std::lround(c.y * 255)), int(std::lround(c.z * 255)),
            int(std::lround(c.w * 255))};
}

TEST(TextureData, PaletteOffsetsPickTheDocumentedTile) {
    // Tile i has red 10 i, so any mix-up between tiles shows.
    json colors = json::array();
    for (int i = 0; i < 25; ++i) {
        // Room for '#', six digits and the closing NUL. The largest value is 255, so two digits
        // per channel are enough.
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", i * 10, 255 - i * 10, (i % 5) * 50);
        colors.push_back(hex);
    }
    const TextureDataRef t = makeTexture("atlas", {{"kind", "palette"}, {"colors", colors}});
    // No size or tile counts are given: the default is 5 by 5 tiles, which makes each one 16
    // pixels wide and high.
    ASSERT_EQ(t->width, 80);
    ASSERT_EQ(t->height, 80);
    // The stored top row shows the last row of the list.
    EXPECT_EQ(pixel(*t, 0, 0), (Rgba{200, 55, 0, 255}));
    // The bottom right pixel belongs to tile 4, the end of the list's first row: red 40, green 255
    // - 40 = 215, blue 4 * 50 = 200.
    EXPECT_EQ(pixel(*t, 79, 79), (Rgba{40, 215, 200, 255}));

    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            // Rows count from the bottom. Column 2 of row 3 is tile 17, with its offset at (0.4,
            // 0.6) and its centre at (0.5, 0.7).
            const int i = r * 5 + c;
            const Rgba expected{i * 10, 255 - i * 10, (i % 5) * 50, 255};
            const Vec2 offset{0.2f * c, 0.2f * r};
            const Vec2 centre = paletteTileCenterUv(c, r, 5, 5);
            EXPECT_NEAR(centre.x, offset.x + 0.1f, 1e-6f);
            EXPECT_NEAR(centre.y, offset.y + 0.1f, 1e-6f);
            // Mesh UVs span 0..1, so with scale 0.2 the whole tile must be this one colour.
            for (float s : {0.001f, 0.25f, 0.5f, 0.75f, 0.999f}) {
                for (float u : {0.001f, 0.5f, 0.999f}) {
                    // At 0.001 the sample lies 0.001 * 0.2 * 80 = 0.016 pixels inside the tile, so
                    // mixing in the neighbouring tile's colour would show as a different byte.
                    EXPECT_EQ(bytes(sampleTexture(*t, offset + 0.2f * Vec2(u, s))), expected)
                        << "tile " << c << ", " << r << " at " << u << ", " << s;
                }
            }
        }
    }
}

TEST(TextureData, OneColourUnderAMeshOnlyWhereEveryTexelItReachesIsTheSame) {
    json colors = json::array();
    for (int i = 0; i < 25; ++i) colors.push_back(json::array({i / 25.0, 0.5, 1.0}));
    const TextureDataRef palette = makeTexture("p", {{"kind", "palette"}, {"colors", colors}});
    const TextureDataRef checker =
        makeTexture("c", {{"kind", "checker"}, {"width", 4}, {"height", 4}, {"cells", 2}});
    // Tiles follow from the offset: (0.4, 0.6) is column 2, row 3, so tile 17. (1.2, -0.8) wraps
    // to (0.2, 0.2), tile 6. A scale of -0.2 from 0.4 runs back to 0.2, which is column 1.
    // Dividing 0.2 by 0.9995 makes the range end exactly on the tile's edge, and that already
    // counts as reaching the next one.
    struct Case {
        const char* name;
        const TextureData& texture;
        Vec2 scale, offset;
        // Empty means that there is no single colour; -1 stands for the checker's first colour,
        // which is no palette tile.
        std::optional<int> tile;  // the palette tile it shows, if one colour
    } cases[] = {
        {"each tile: bottom left", *palette, {0.2f, 0.2f}, {0, 0}, 0},
        {"a tile off the left edge", *palette, {0.2f, 0.2f}, {0.4f, 0.6f}, 17},
        {"the top right tile", *palette, {0.2f, 0.2f}, {0.8f, 0.8f}, 24},
        {"an offset past 1 wraps round", *palette, {0.2f, 0.2f}, {1.2f, -0.8f}, 6},
        {"a flipped scale", *palette, {-0.2f, 0.2f}, {0.4f, 0}, 1},
        {"two tiles", *palette, {0.4f, 0.2f}, {0, 0}, std::nullopt},
        {"the whole atlas", *palette, {1, 1}, {0, 0}, std::nullopt},
        {"a range ending on a tile's edge", *palette, {0.2f / 0.9995f, 0.2f}, {0, 0}, std::nullopt},
        {"a checker", *checker, {1, 1}, {0, 0}, std::nullopt},
        {"one checker cell", *checker, {0.5f, 0.5f}, {0, 0}, -1},
    };
    for (const Case& c : cases) {
        // The mesh's own uvs run from 0.0005 to 0.9995. At scale 0.2 that is 0.0001 to 0.1999,
        // just inside a tile on both sides.
        const std::optional<Color> one =
            oneColourUnder(c.texture, c.scale, c.offset, 0.0005f, 0.9995f);
        ASSERT_EQ(one.has_value(), c.tile.has_value()) << c.name;
        if (!one) continue;
        const Rgba expected = *c.tile >= 0 ? bytes(Color(*c.tile / 25.0f, 0.5f, 1, 1))
                                           : Rgba{0, 0, 0, 255};  // the checker's first colour
        EXPECT_EQ(bytes(*one), expected) << c.name;
        // And it is what sampling finds at the middle of the mesh's uvs.
        EXPECT_EQ(bytes(sampleTexture(c.texture, c.scale * 0.5f + c.offset)), expected) << c.name;
    }
    TextureData broken;
    broken.width = broken.height = 4;  // no pixels
    // The size promises 16 pixels but the byte array is empty, so the answer has to be "no single
    // colour" without reading any.
    EXPECT_FALSE(oneColourUnder(broken, {1, 1}, {0, 0}, 0, 1));
}

TEST(TextureData, KindsPaintTheirPixels) {
    struct Probe {
        int x, row;  // row 0 at the top
        Rgba rgba;
    };
    struct Case {
        json params;
        int width, height;
        std::vector<Probe> probes;
    };
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255},
        white{255, 255, 255, 255};
    // The first case leaves everything out and gets the defaults, 64 by 64 in white. The middle of
    // three gradient rows is halfway, 127.5 rounded to 128. A 4 pixel checker with 2 cells has
    // cells of 2 pixels, the first colour at the bottom left, which is row 3. Horizontal stripes
    // also begin at the bottom, so row 5 shows the first colour; vertical ones begin at the left.
    const Case cases[] = {
        {{{"kind", "solid"}}, 64, 64, {{0, 0, white}, {63, 63, white}}},
        {{{"kind", "solid"}, {"color", "#ff8000"}, {"width", 4}, {"height", 2}},
         4,
         2,
         {{3, 1, {255, 128, 0, 255}}}},
        {{{"kind", "solid"}, {"color", {0, 0, 1, 0.5}}, {"width", 1}, {"height", 1}},
         1,
         1,
         {{0, 0, {0, 0, 255, 128}}}},
        {{{"kind", "gradient"},
          {"top", {1, 1, 1}},
          {"bottom", "#000000"},
          {"width", 1},
          {"height", 3}},
         1,
         3,
         {{0, 0, white}, {0, 1, {128, 128, 128, 255}}, {0, 2, black}}},
        {{{"kind", "checker"},
          {"colors", {"#ff0000", "#0000ff"}},
          {"cells", 2},
          {"width", 4},
          {"height", 4}},
         4,
         4,
         {{0, 3, red}, {1, 2, red}, {2, 3, blue}, {0, 0, blue}, {3, 0, red}}},
        {{{"kind", "stripes"},
          {"colors", {"#000000", "#ffffff", "#ff0000"}},
          {"count", 3},
          {"width", 2},
          {"height", 6}},
         2,
         6,
         {{0, 5, black}, {1, 4, black}, {0, 3, white}, {0, 0, red}}},
        {{{"kind", "stripes"},
          {"direction", "vertical"},
          {"count", 2},
          {"width", 4},
          {"height", 1}},
         4,
         1,
         {{1, 0, black}, {2, 0, white}}},
        {{{"kind", "palette"},
          {"columns", 2},
          {"rows", 1},
          {"colors", {"#ff0000", {0, 0, 1}}},
          {"width", 4},
          {"height", 1}},
         4,
         1,
         {{1, 0, red}, {2, 0, blue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.dump());
        const TextureDataRef t = makeTexture("t", c.params);
        ASSERT_EQ(t->width, c.width);
        ASSERT_EQ(t->height, c.height);
        // Checked before the probes, since pixel() indexes the bytes without a check of its own.
        ASSERT_EQ(t->rgba.size(), size_t(c.width) * c.height * 4);
        for (const Probe& p : c.probes)
            EXPECT_EQ(pixel(*t, p.x, p.row), p.rgba) << p.x << ", " << p.row;
    }
}

TEST(TextureData, NoiseStaysWithinItsAmountAndFollowsItsSeed) {
    const auto noise = [](int seed) {
        return makeTexture("n", {{"kind", "noise"},
                                 {"color", {0.5, 0.5, 0.5}},
                                 {"amount", 0.2},
                                 {"seed", seed},
                                 {"width", 16},
                                 {"height", 16}});
    };
    const TextureDataRef t = noise(5);
    std::set<int> levels;
    for (size_t i = 0; i < t->rgba.size(); i += 4) {
        // The colour asked for is grey, and the noise must keep it grey: it changes the
        // brightness, the same in all three channels, and leaves alpha full.
        EXPECT_EQ(t->rgba[i], t->rgba[i + 1]);
        EXPECT_EQ(t->rgba[i], t->rgba[i + 2]);
        EXPECT_EQ(t->rgba[i + 3], 255);
        EXPECT_GE(t->rgba[i], 102);  // 0.5 * 0.8
        EXPECT_LE(t->rgba[i], 153);  // 0.5 * 1.2
        levels.insert(t->rgba[i]);
    }
    // From 102 to 153 there are 52 possible levels, and the texture has 256 pixels. At least 20
    // levels must occur, so a nearly flat picture fails although it stays in range.
    EXPECT_GE(levels.size(), 20u);
    // Making the texture again from the same seed must give identical bytes, while the next seed
    // must change them.
    EXPECT_EQ(noise(5)->rgba, t->rgba);
    EXPECT_NE(noise(6)->rgba, t->rgba);
}

TEST(TextureData, BadParametersNameTheFileAndPath) {
    // A full set of 25 valid colours, so that the palette case with width 64 can fail only because
    // 64 does not divide by 5 columns.
    json tiles = json::array();
    for (int i = 0; i < 25; ++i) tiles.push_back("#ffffff");
    struct Case {
        json params;
        std::string path;
        std::string fragment;
    };
    // Each entry breaks one rule. "#12" has the wrong length, while "#12345g" has the right length
    // but a character that is no hex digit. A bad channel or list item is named by its index, as
    // in /color/0, and a document that is no object by the base path alone.
    const Case cases[] = {
        {{{"kind", "plaid"}}, "/kind", "unknown texture kind \"plaid\""},
        {{{"width", 4}}, "/kind", "missing field"},
        {{{"kind", "solid"}, {"width", "big"}}, "/width", "wrong type: expected an integer"},
        {{{"kind", "solid"}, {"width", 2000}}, "/width", "must be from 1 to 1024, got 2000"},
        {{{"kind", "solid"}, {"colour", "#ffffff"}},
         "/colour",
         "unknown field of a solid texture; known fields: color, height, kind, width"},
        {{{"kind", "solid"}, {"color", {2, 0, 0}}}, "/color/0", "must be from 0 to 1, got 2"},
        {{{"kind", "solid"}, {"color", "#12"}}, "/color", "bad colour: expected \"#rrggbb\""},
        {{{"kind", "solid"}, {"color", "#12345g"}}, "/color", "bad colour: expected \"#rrggbb\""},
        {{{"kind", "gradient"}, {"top", true}}, "/top", "wrong type: expected a colour"},
        {{{"kind", "checker"}, {"colors", {"#ff0000", 7}}},
         "/colors/1",
         "wrong type: expected a colour"},
        {{{"kind", "stripes"}, {"direction", "diagonal"}},
         "/direction",
         "expected one of: horizontal, vertical"},
        {{{"kind", "palette"}}, "/colors", "missing field"},
        {{{"kind", "palette"}, {"columns", 2}, {"rows", 1}, {"colors", {"#ff0000"}}},
         "/colors",
         "exactly 2 colours"},
        {{{"kind", "palette"}, {"colors", tiles}, {"width", 64}}, "/width", "multiple of columns"},
        {json::array(), "", "expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.dump());
        try {
            makeTexture("t", c.params, "textures.json", "/textures/sky");
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            const std::string what = e.what();
            EXPECT_EQ(e.file, "textures.json");
            EXPECT_EQ(e.jsonPath, "/textures/sky" + c.path);
            // The message puts file, path and problem in a row. The ": " after the path makes the
            // match exact: an error at /color/0 would not pass for one at /color.
            EXPECT_NE(what.find("textures.json: /textures/sky" + c.path + ": "), std::string::npos)
                << what;
            EXPECT_NE(what.find(c.fragment), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace vr
