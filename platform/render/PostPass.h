#pragma once
// The off-screen picture of the 3-D scene and the pass that puts it on the window: scaled to
// fill the window when the render resolution differs from it (the lens bends the world's vertices
// on the way in, so nothing here bends the picture).
#include <string>

#include <GLES3/gl3.h>

#include "platform/render/ShaderProgram.h"

namespace vr {

class PostPass {
public:
    PostPass() = default;
    ~PostPass();
    PostPass(const PostPass&) = delete;
    PostPass& operator=(const PostPass&) = delete;

    bool init(std::string& error);
    // Binds a colour and depth target of exactly width x height, made or remade as needed.
    void bindTarget(int width, int height);
    // Binds a colour-only picture of width x height for draw() to go into when the window's
    // presentation does the scaling, in the byte order it reads fastest.
    void bindOutput(int width, int height);
    // Draws the target over the whole of the bound framebuffer (width x height pixels).
    // Linear filtering scales it smoothly; `smooth` also softens the stair steps along its
    // edges.
    void draw(int width, int height, bool smooth);

    int targetWidth() const { return w; }
    int targetHeight() const { return h; }

private:
    void release();
    void releaseOutput();
    ShaderProgram program, smoothProgram;
    bool smoothFailed = false;
    GLuint emptyArray = 0;
    GLuint framebuffer = 0, colorTexture = 0, depthBuffer = 0;
    int w = 0, h = 0;
    GLuint outputFramebuffer = 0, outputTexture = 0;
    int outW = 0, outH = 0;
};

}  // namespace vr
