/*
 * Owns an off-screen colour and depth target, and on request a second, colour-only one, and draws
 * the first onto whatever framebuffer is bound. A frame calls bindTarget(), draws the scene, binds
 * the destination, with bindOutput() or otherwise, and then calls draw(). Both targets are kept
 * between frames and remade when a different size is asked for. init() comes before draw(), and
 * the destructor needs the GL context still current.
 */
#include "platform/render/PostPass.h"

#include <GLES2/gl2ext.h>  // GL_BGRA_EXT

#include "platform/render/Shaders.h"

namespace vr {

PostPass::~PostPass() {
    release();
    releaseOutput();
    if (emptyArray) glDeleteVertexArrays(1, &emptyArray);
}

void PostPass::release() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (colorTexture) glDeleteTextures(1, &colorTexture);
    if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
    // Zeroed names and sizes mark the target as absent, so a second call deletes nothing and the
    // next bindTarget() makes a new one.
    framebuffer = colorTexture = depthBuffer = 0;
    w = h = 0;
}

void PostPass::releaseOutput() {
    if (outputFramebuffer) glDeleteFramebuffers(1, &outputFramebuffer);
    if (outputTexture) glDeleteTextures(1, &outputTexture);
    outputFramebuffer = outputTexture = 0;
    outW = outH = 0;
}

void PostPass::bindOutput(int width, int height) {
    if (width != outW || height != outH || !outputFramebuffer) {
        // Comes before the new size is stored, since releaseOutput() sets outW and outH to 0.
        releaseOutput();
        outW = width;
        outH = height;
        glGenFramebuffers(1, &outputFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer);
        // Blue first, as the X server's pictures are, so reading it back is a plain copy.
        for (const GLenum format : {GLenum(GL_BGRA_EXT), GLenum(GL_RGBA)}) {
            // Only the second round finds a texture here: the BGRA one that was refused.
            if (outputTexture) glDeleteTextures(1, &outputTexture);
            glGenTextures(1, &outputTexture);
            glBindTexture(GL_TEXTURE_2D, outputTexture);
            // BGRA takes the same unsized name as internal format and as format, while RGBA gets
            // the sized GL_RGBA8.
            const GLint internal = format == GL_RGBA ? GL_RGBA8 : GLint(format);
            glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, GL_UNSIGNED_BYTE,
                         nullptr);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   outputTexture, 0);
            if (glGetError() == GL_NO_ERROR &&
                glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
                break;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer);
    glViewport(0, 0, width, height);
}

bool PostPass::init(std::string& error) {
    if (!program.build(shaders::kPostVertex, shaders::kPostFragment, error)) return false;
    glGenVertexArrays(1, &emptyArray);
    return true;
}

void PostPass::bindTarget(int width, int height) {
    if (width != w || height != h || !framebuffer) {
        release();
        w = width;
        h = height;
        glGenTextures(1, &colorTexture);
        glBindTexture(GL_TEXTURE_2D, colorTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The texture has a single level, so a mipmapped filter would leave it incomplete; linear
        // also does the blending when draw() scales the picture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture,
                               0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  depthBuffer);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, w, h);
}

void PostPass::draw(int width, int height, bool smooth) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Built when first asked for, so a renderer that never smooths never compiles it.
    if (smooth && smoothProgram.id() == 0 && !smoothFailed) {
        std::string error;
        // A failed build is remembered so that it is not tried again every frame; its message is
        // dropped and the plain program draws instead.
        smoothFailed =
            !smoothProgram.build(shaders::kPostVertex, shaders::kPostFragmentSmooth, error);
    }
    ShaderProgram& p = smooth && !smoothFailed ? smoothProgram : program;
    p.use();
    p.set("uScene", 0);
    // The size of one target pixel in uv units: 1/960 by 1/540 for a 960 x 540 target. This needs
    // an earlier bindTarget(), as w and h start at 0.
    p.set("uTexel", Vec2(1.0f / float(w), 1.0f / float(h)));
    // One cell over the whole screen: a software rasteriser copies it at its fastest.
    p.set("uGrid", Vec2(1.0f));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    glBindVertexArray(emptyArray);
    // The bound array has no attributes enabled, so the vertex shader has to place the six
    // vertices itself.
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

}  // namespace vr
