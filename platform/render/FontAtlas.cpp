/*
 * Turns a font file into one coverage bitmap plus a table of glyph metrics, then places UTF-8 text
 * with that table. Loading bakes every glyph at a single pixel size; layout scales those metrics
 * to the requested size, so one atlas serves all sizes. Layout decodes the text, splits it into
 * lines, measures them, and emits quads only if given somewhere to put them. After loading,
 * neither the font data nor stb_truetype is needed again.
 */
#include "platform/render/FontAtlas.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include <stb_truetype.h>  // the implementation lives in libstb

namespace vr {

std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        int extra = c < 0x80           ? 0
                    : (c >> 5) == 0x6  ? 1
                    : (c >> 4) == 0xE  ? 2
                    : (c >> 3) == 0x1E ? 3
                                       : -1;
        // The second test catches a sequence cut off by the end of the text, before its missing
        // bytes are read.
        if (extra < 0 || i + size_t(extra) >= n) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask strips the lead byte's length bits. For E2 82 AC, extra is 2 and the mask 0x0F,
        // leaving 2; the next two bytes give 130, then 8364, which is U+20AC.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if ((s[i + size_t(k)] & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (s[i + size_t(k)] & 0x3F);
        }
        if (!ok) {
            // Only the lead byte is skipped, so a valid character inside the broken sequence
            // survives: E2 82 41 gives U+FFFD twice, then 'A'.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

std::unique_ptr<FontAtlas> FontAtlas::load(const std::string& path, float bakePixels,
                                           std::string& error) {
    std::vector<unsigned char> ttf;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        unsigned char chunk[65536];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
            ttf.insert(ttf.end(), chunk, chunk + got);
        std::fclose(in);
    }
    stbtt_fontinfo info;
    // A file that could not be opened leaves ttf empty and fails here too. The font info points
    // into ttf's bytes, so the vector must stay unchanged until packing is done.
    if (ttf.empty() ||
        !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = "cannot read the font " + path;
        return nullptr;
    }
    auto atlas = std::unique_ptr<FontAtlas>(new FontAtlas);
    atlas->bakeSize = bakePixels;
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, bakePixels);
    atlas->ascent = float(asc) * scale;
    // stb_truetype reports the descent as negative below the baseline, so subtracting it adds to
    // the height.
    atlas->lineAdvance = float(asc - desc + gap) * scale;

    std::vector<int> extras = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D,
                               0x2022, 0x2026, 0x20AC, 0x2212, 0xFFFD};
    // 95 covers code points 32 to 126 and 96 covers 160 to 255; the control codes between are not
    // baked. The ranges below keep pointers into these vectors, so they must not be resized before
    // packing.
    std::vector<stbtt_packedchar> ascii(95), latin(96), marks(extras.size());
    stbtt_pack_range ranges[3] = {};
    ranges[0] = {bakePixels, 32, nullptr, int(ascii.size()), ascii.data(), 0, 0};
    ranges[1] = {bakePixels, 160, nullptr, int(latin.size()), latin.data(), 0, 0};
    ranges[2] = {bakePixels, 0, extras.data(), int(extras.size()), marks.data(), 0, 0};

    // Grow the atlas until everything fits; 64-pixel glyphs fit in 1024 x 512.
    for (int h = 256; h <= 4096; h *= 2) {
        const int w = std::max(h, 1024);
        // Each attempt starts from a zeroed bitmap, so nothing of a failed, smaller packing
        // remains.
        atlas->coverage.assign(size_t(w) * size_t(h), 0);
        stbtt_pack_context pack;
        if (!stbtt_PackBegin(&pack, atlas->coverage.data(), w, h, 0, 2, nullptr)) continue;
        const int ok = stbtt_PackFontRanges(&pack, ttf.data(), 0, ranges, 3);
        stbtt_PackEnd(&pack);
        if (ok) {
            atlas->atlasWidth = w;
            atlas->atlasHeight = h;
            break;
        }
    }
    // The width is set only by a successful packing, so zero means that no size worked.
    if (atlas->atlasWidth == 0) {
        error = "the font " + path + " does not fit an atlas";
        return nullptr;
    }
    auto add = [&](uint32_t cp, const stbtt_packedchar& p) {
        Glyph g;
        g.offsetMin = {p.xoff, p.yoff};
        g.offsetMax = {p.xoff2, p.yoff2};
        g.uvMin = {float(p.x0) / float(atlas->atlasWidth), float(p.y0) / float(atlas->atlasHeight)};
        g.uvMax = {float(p.x1) / float(atlas->atlasWidth), float(p.y1) / float(atlas->atlasHeight)};
        g.advance = p.xadvance;
        atlas->glyphs.emplace(cp, g);
    };
    for (size_t i = 0; i < ascii.size(); ++i) add(uint32_t(32 + i), ascii[i]);
    for (size_t i = 0; i < latin.size(); ++i) add(uint32_t(160 + i), latin[i]);
    for (size_t i = 0; i < extras.size(); ++i) add(uint32_t(extras[i]), marks[i]);
    return atlas;
}

const FontAtlas::Glyph* FontAtlas::glyph(uint32_t cp) const {
    if (cp == '\t') cp = ' ';
    auto it = glyphs.find(cp);
    // Characters that were not baked show the replacement glyph.
    if (it == glyphs.end()) it = glyphs.find(0xFFFD);
    return it == glyphs.end() ? nullptr : &it->second;
}

float FontAtlas::lineWidth(const std::vector<uint32_t>& line, float scale) const {
    float w = 0;
    for (uint32_t cp : line)
        if (const Glyph* g = glyph(cp)) w += g->advance * scale;
    return w;
}

Vec2 FontAtlas::layout(const std::string& text, float size, Vec2 topLeft,
                       std::vector<GlyphQuad>* out, bool centred) const {
    const float scale = size / bakeSize;
    // Starting with one line makes empty text one line high, and a trailing line break adds
    // another.
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t cp : decodeUtf8(text)) {
        if (cp == '\n')
            lines.emplace_back();
        else if (cp != '\r')
            lines.back().push_back(cp);
    }
    float blockWidth = 0;
    for (const auto& line : lines) blockWidth = std::max(blockWidth, lineWidth(line, scale));
    const float lineH = lineAdvance * scale;
    if (out) {
        for (size_t l = 0; l < lines.size(); ++l) {
            float pen = topLeft.x;
            // Centring is within the widest line, not around topLeft: with a block 100 wide, a
            // line of 60 starts 20 to the right.
            if (centred) pen += (blockWidth - lineWidth(lines[l], scale)) * 0.5f;
            const float baseline = topLeft.y + float(l) * lineH + ascent * scale;
            for (uint32_t cp : lines[l]) {
                const Glyph* g = glyph(cp);
                if (!g) continue;
                // A glyph with an empty box, such as a space, yields no quad but still moves the
                // pen.
                if (g->offsetMax.x > g->offsetMin.x)
                    out->push_back(
                        {{pen + g->offsetMin.x * scale, baseline + g->offsetMin.y * scale},
                         {pen + g->offsetMax.x * scale, baseline + g->offsetMax.y * scale},
                         g->uvMin,
                         g->uvMax});
                pen += g->advance * scale;
            }
        }
    }
    return {blockWidth, lineH * float(lines.size())};
}

}  // namespace vr
