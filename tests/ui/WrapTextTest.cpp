/*
 * Checks where wrapText breaks text, comparing the table cases line by line through lines() and
 * the multi-byte case as one raw string.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/UiDraw.h"

namespace vr {
namespace {

// getline yields nothing for empty text, so "" gives an empty list; a trailing newline adds no
// line and goes unnoticed.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(WrapText, BreaksAtSpacesWithinTheWidthAndKeepsEveryWord) {
    struct Case {
        std::string text;
        float width;  // at size 10 a line holds width / 7 characters
        std::vector<std::string> expected;
    };
    // Width 70 holds 10 characters, so "to throw a" just fits; width 35 holds 5, and a longer word
    // stays whole on its own line.
    const std::vector<Case> cases = {
        {"fits on one line", 200, {"fits on one line"}},
        {"pull back to throw a volley", 70, {"pull back", "to throw a", "volley"}},
        {"first\nsecond line here", 70, {"first", "second", "line here"}},
        {"an extraordinarily long word", 35, {"an", "extraordinarily", "long", "word"}},
        {"", 70, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lines(wrapText(c.text, 10, c.width)), c.expected) << c.text;
}

TEST(WrapText, CountsCharactersNotBytes) {
    // "é" is two bytes; five of them still fit a five-character line.
    EXPECT_EQ(wrapText("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 10, 35),
              "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
}

}  // namespace
}  // namespace vr
