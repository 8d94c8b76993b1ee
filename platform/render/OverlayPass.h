#pragma once
// The screen-space layer over the 3-D picture: panels, images and text in window pixels, drawn
// in the order they are given, one draw call per run of the same texture; runs of flat colour
// (the panels behind texts) draw with a program that samples nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <GLES3/gl3.h>

#include "platform/core/Math.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/SceneComponents.h"
#include "platform/render/ShaderProgram.h"
#include "platform/ui/ScreenLayout.h"

namespace vr {

// A text display laid out on a screen by the one anchor rule (placeOnScreen): the panel behind
// it and the text block inside, in drawable pixels.
struct TextLayout {
    ScreenRect panel;
    Vec2 textTopLeft{0};
    float pixelSize = 0;
};
TextLayout layoutText(const FontAtlas& font, const TextDisplay& display, Vec2 screen,
                      ScreenShape shape = ScreenShape::Landscape);

// The next smaller mipmap level of a single-channel image: each pixel the mean of a 2 x 2
// block (an odd last row or column repeats), the sides halved down to 1.
std::vector<uint8_t> halveCoverage(const std::vector<uint8_t>& pixels, int width, int height);

class OverlayPass {
public:
    OverlayPass() = default;
    ~OverlayPass();
    OverlayPass(const OverlayPass&) = delete;
    OverlayPass& operator=(const OverlayPass&) = delete;

    // Builds the program and uploads the font atlas; false with `error` when it cannot.
    bool init(std::unique_ptr<FontAtlas> font, std::string& error);
    const FontAtlas& font() const { return *atlas; }

    void begin(int width, int height);
    void rect(const ScreenRect& r, Color color);
    void image(const ScreenRect& r, GLuint texture, Color tint);
    void text(const std::string& text, float pixelSize, Vec2 topLeft, Color color,
              bool centred = false);
    // Draws everything since begin(); returns the draw calls it took.
    int end();

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a, mode;
    };
    void quad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c, float mode, GLuint texture);

    std::unique_ptr<FontAtlas> atlas;
    ShaderProgram program, flatProgram;
    GLuint vertexArray = 0, vertexBuffer = 0, fontTexture = 0;
    std::vector<Vertex> vertices;
    struct Run {
        GLuint texture;  // 0 for a run of flat colour
        size_t first, count;
    };
    std::vector<Run> runs;
    std::vector<FontAtlas::GlyphQuad> glyphs;
    int screenWidth = 1, screenHeight = 1;
};

}  // namespace vr
