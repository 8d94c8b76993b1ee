/*
 * Copies the bound framebuffer into a tightly packed RGBA buffer that keeps GL's bottom-up rows,
 * so the pixel lookup and the PNG writer each turn the picture over.
 */
#include "platform/render/Screenshot.h"

#include <GLES3/gl3.h>
#include <stb_image_write.h>  // the implementation lives in libstb

namespace vr {

glm::u8vec4 Image::at(int x, int y) const {
    // In a picture 2 wide and 4 high, (0, 0) is in buffer row 3, at byte 24.
    const size_t i = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Image readFramebuffer(int width, int height) {
    Image img;
    img.width = width;
    img.height = height;
    img.rgba.resize(size_t(width) * size_t(height) * 4);
    // An alignment of 8 left set elsewhere would pad rows of odd width beyond the buffer's size.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

bool writePng(const std::string& path, const Image& image) {
    if (image.empty()) return false;
    // GL rows run bottom-up; PNG rows top-down.
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                          image.width * 4) != 0;
}

}  // namespace vr
