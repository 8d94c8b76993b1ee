#pragma once
// Pictures read back from the GL framebuffer and written as PNG.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace vr {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // GL order: row 0 is the BOTTOM row of the picture

    bool empty() const { return width == 0 || height == 0; }
    // The pixel at (x, y) counted from the top-left corner, as a screenshot is read.
    glm::u8vec4 at(int x, int y) const;
};

// Reads the bound framebuffer's colour; alpha is set to opaque, as a screen shows it.
Image readFramebuffer(int width, int height);

// Writes `image` as PNG; false when the file cannot be written.
bool writePng(const std::string& path, const Image& image);

}  // namespace vr
