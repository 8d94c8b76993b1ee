#pragma once
// One font baked into a single-channel atlas with stb_truetype, and the layout of text in it:
// UTF-8, "\n" for line breaks, sizes in pixels from the top of the ascenders to the bottom of
// the descenders.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace vr {

class FontAtlas {
public:
    static constexpr const char* kDefaultFont =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    // Bakes Latin-1 and the common typographic marks at `bakePixels`; nullptr with `error` set
    // when the font cannot be read.
    static std::unique_ptr<FontAtlas> load(const std::string& path, float bakePixels,
                                           std::string& error);

    struct GlyphQuad {
        Vec2 min, max;      // pixels, y down
        Vec2 uvMin, uvMax;  // in the atlas, v = 0 at its first row
    };
    // Lays `text` out at pixel size `size` with its block's top-left at `topLeft`; appends the
    // glyph quads to `out` (when given) and returns the block's width and height. Lines are
    // left-aligned unless `centred`.
    Vec2 layout(const std::string& text, float size, Vec2 topLeft, std::vector<GlyphQuad>* out,
                bool centred = false) const;
    Vec2 measure(const std::string& text, float size) const {
        return layout(text, size, {0, 0}, nullptr);
    }
    float lineHeight(float size) const { return lineAdvance * size / bakeSize; }

    int width() const { return atlasWidth; }
    int height() const { return atlasHeight; }
    // Coverage 0..255, row 0 first; empty after dropPixels().
    const std::vector<uint8_t>& pixels() const { return coverage; }
    // Lets go of the pixels once they are uploaded; the layout needs only the glyphs.
    void dropPixels() { std::vector<uint8_t>().swap(coverage); }

private:
    struct Glyph {
        Vec2 offsetMin, offsetMax;  // from the pen on the baseline, at the bake size
        Vec2 uvMin, uvMax;
        float advance;
    };
    const Glyph* glyph(uint32_t codepoint) const;
    float lineWidth(const std::vector<uint32_t>& line, float scale) const;

    float bakeSize = 0;
    float ascent = 0, lineAdvance = 0;  // at the bake size
    int atlasWidth = 0, atlasHeight = 0;
    std::vector<uint8_t> coverage;
    std::unordered_map<uint32_t, Glyph> glyphs;
};

// Code points of a UTF-8 text; malformed bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);

}  // namespace vr
