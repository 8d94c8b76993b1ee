/*
 * Collects coloured and textured rectangles on the CPU during a frame and sends them to OpenGL in
 * one upload. begin() empties the lists; rect(), image() and text() go through quad(), which
 * appends six vertices and extends or opens a run; end() uploads the vertices and draws the runs
 * in order. init() has to succeed first, as it builds the programs, font texture and vertex array
 * that drawing relies on. layoutText() stands apart and only works out where a text display and
 * its panel go.
 */
#include "platform/render/OverlayPass.h"

#include <algorithm>

#include "platform/render/Shaders.h"

namespace vr {

TextLayout layoutText(const FontAtlas& font, const TextDisplay& display, Vec2 screen,
                      ScreenShape shape) {
    // Worked out at the reference size, where the display's size and offset are given; text
    // measures in proportion to its size.
    const float size = std::max(display.size, 1.0f);
    const Vec2 block = font.measure(display.text, size);
    // A margin of a third of the size around the text gives the panel room to read as one.
    const Vec2 pad(size * 0.35f, size * 0.15f);
    TextLayout t;
    // At size 20 the margin is 7 by 3 on each side, so a text block of 100 x 20 asks for a panel
    // of 114 x 26 reference pixels.
    t.panel = placeOnScreen(display.place, block + 2.0f * pad, screen, shape);
    const float scale = screenScale(screen) * display.place.on(shape).scale;
    t.pixelSize = size * scale;
    // The margin was measured at the reference size, so it is scaled like the glyphs before it is
    // added to the panel's corner.
    t.textTopLeft = t.panel.min + pad * scale;
    return t;
}

std::vector<uint8_t> halveCoverage(const std::vector<uint8_t>& pixels, int width, int height) {
    const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    std::vector<uint8_t> out(size_t(w) * size_t(h));
    // Clamping matters once a side is down to 1: both samples along it then read the same row or
    // column instead of running past the buffer.
    const auto at = [&](int x, int y) {
        return int(pixels[size_t(std::min(y, height - 1)) * size_t(width) +
                          size_t(std::min(x, width - 1))]);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                            at(2 * x + 1, 2 * y + 1);
            // Adding 2 rounds to nearest: a sum of 6 gives 2 where plain division gives 1. Four
            // full pixels give 1022 / 4 = 255, so the byte cannot overflow.
            out[size_t(y) * size_t(w) + size_t(x)] = uint8_t((sum + 2) / 4);
        }
    return out;
}

OverlayPass::~OverlayPass() {
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
    if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
    if (fontTexture) glDeleteTextures(1, &fontTexture);
}

bool OverlayPass::init(std::unique_ptr<FontAtlas> font, std::string& error) {
    atlas = std::move(font);
    if (!program.build(shaders::kOverlayVertex, shaders::kOverlayFragment, error) ||
        !flatProgram.build(shaders::kOverlayVertex, shaders::kOverlayFlatFragment, error))
        return false;
    glGenTextures(1, &fontTexture);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    // Rows are one byte per pixel and tightly packed; with the default alignment of 4, a row 6
    // pixels wide would be read as 8 bytes and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The smaller levels are averaged here rather than by glGenerateMipmap: a software
    // rasteriser would compile a blit shader for it, a tenth of a second before the first frame.
    int w = atlas->width(), h = atlas->height();
    std::vector<uint8_t> level = atlas->pixels();
    // Runs down to 1 x 1 because the mipmapped minifying filter needs the full chain: a 4 x 2
    // atlas gives levels of 4 x 2, 2 x 1 and 1 x 1.
    for (GLint n = 0;; ++n) {
        glTexImage2D(GL_TEXTURE_2D, n, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, level.data());
        if (w == 1 && h == 1) break;
        level = halveCoverage(level, w, h);
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    // The texture holds the font now.
    atlas->dropPixels();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    // The offsets follow the field order of Vertex, counted in floats: position at 0, uv at 2,
    // colour at 4, mode at 8. The two must change together.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(8 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

void OverlayPass::begin(int width, int height) {
    screenWidth = std::max(width, 1);
    screenHeight = std::max(height, 1);
    vertices.clear();
    runs.clear();
}

void OverlayPass::quad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c, float mode, GLuint texture) {
    // A panel is most of the overlay's pixels and needs no texture: a software rasteriser
    // filters a sample for every pixel a textured program shades, wanted or not.
    const GLuint wanted = mode > 0.5f ? texture : 0;
    // Only the latest run can grow, which keeps the drawing order: panel, text, panel makes three
    // runs, though both panels have texture 0.
    if (runs.empty() || runs.back().texture != wanted) runs.push_back({wanted, vertices.size(), 0});
    const Vertex a{p0.x, p0.y, uv0.x, uv0.y, c.x, c.y, c.z, c.w, mode};
    const Vertex b{p1.x, p0.y, uv1.x, uv0.y, c.x, c.y, c.z, c.w, mode};
    const Vertex d{p0.x, p1.y, uv0.x, uv1.y, c.x, c.y, c.z, c.w, mode};
    const Vertex e{p1.x, p1.y, uv1.x, uv1.y, c.x, c.y, c.z, c.w, mode};
    vertices.insert(vertices.end(), {a, b, e, a, e, d});
    runs.back().count += 6;
}

void OverlayPass::rect(const ScreenRect& r, Color color) {
    quad(r.min, r.min + r.size, {0, 0}, {0, 0}, color, 0, 0);
}

void OverlayPass::image(const ScreenRect& r, GLuint texture, Color tint) {
    // Images are uploaded with v = 0 at their bottom row; the screen runs y down.
    quad(r.min, r.min + r.size, {0, 1}, {1, 0}, tint, 1, texture);
}

void OverlayPass::text(const std::string& text, float pixelSize, Vec2 topLeft, Color color,
                       bool centred) {
    glyphs.clear();
    atlas->layout(text, pixelSize, topLeft, &glyphs, centred);
    for (const auto& g : glyphs) quad(g.min, g.max, g.uvMin, g.uvMax, color, 2, fontTexture);
}

int OverlayPass::end() {
    if (vertices.empty()) return 0;
    const Vec2 size{float(screenWidth), float(screenHeight)};
    flatProgram.use();
    // Uniforms belong to one program, so the size is set in both; program is used last, matching
    // where current starts.
    flatProgram.set("uScreenSize", size);
    program.use();
    program.set("uScreenSize", size);
    program.set("uTexture", 0);
    const ShaderProgram* current = &program;
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: a 0.55 panel over alpha 1
    // gives 0.55 + 0.45 = 1, not 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    for (const Run& r : runs) {
        if (r.count == 0) continue;
        const ShaderProgram* wanted = r.texture ? &program : &flatProgram;
        if (wanted != current) {
            current = wanted;
            current->use();
        }
        if (r.texture) glBindTexture(GL_TEXTURE_2D, r.texture);
        glDrawArrays(GL_TRIANGLES, GLint(r.first), GLsizei(r.count));
        ++calls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return calls;
}

}  // namespace vr
