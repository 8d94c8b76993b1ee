/*
 * Checks halveCoverage, which shrinks a one-byte-per-pixel image to half its width and height,
 * against small pictures worked out by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/render/OverlayPass.h"

namespace vr {
namespace {

struct HalveCase {
    int width, height;
    // Stored row by row: at 4 x 2 the left block is 10, 20, 30, 40, mean 25.
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> expected;  // at max(width / 2, 1) x max(height / 2, 1)
};

TEST(FontMipmap, EachLevelIsTheRoundedMeanOfTwoByTwoBlocks) {
    const HalveCase cases[] = {
        {2, 2, {0, 255, 255, 255}, {191}},  // 765 / 4 rounds up
        {4, 2, {10, 20, 200, 0, 30, 40, 100, 0}, {25, 75}},
        {2, 4, {0, 0, 0, 0, 255, 255, 255, 255}, {0, 255}},
        {3, 1, {40, 80, 255}, {60}},  // a single row pairs with itself
        {1, 1, {77}, {77}},
    };
    for (const HalveCase& c : cases)
        EXPECT_EQ(halveCoverage(c.pixels, c.width, c.height), c.expected)
            << c.width << "x" << c.height;
}

}  // namespace
}  // namespace vr
