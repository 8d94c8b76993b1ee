#pragma once
// Where screen-space elements sit. Sizes and offsets are pixels of a reference screen whose
// shorter side is 540 pixels, and scale with the drawable's shorter side, so a phone held upright
// shows the HUD at the size it has held sideways instead of 16:9 times larger; positions are
// drawable pixels with (0,0) at the top left, as pointer events are. One rectangle type and one
// anchor rule for every element: the HUD's texts and images, the on-screen controls and the menus.
#include <algorithm>

#include "platform/core/Math.h"
#include "platform/core/Screen.h"

namespace vr {

class JsonReader;

inline constexpr float kReferenceScreenHeight = 540.0f;

struct ScreenRect {
    Vec2 min{0};  // top left, drawable pixels
    Vec2 size{0};
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    Vec2 center() const { return min + size * 0.5f; }
};

// A point of the screen (0..1 from the left and the top) plus an offset in reference pixels,
// with the element's own pivot at the same fractions of its size.
struct ScreenAnchor {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 offset{0};
};

// Drawable pixels per reference pixel.
inline float screenScale(Vec2 drawable) {
    return std::min(drawable.x, drawable.y) / kReferenceScreenHeight;
}
inline float screenScale(const Screen& screen) {
    return screenScale(Vec2(float(screen.width), float(screen.height)));
}

// Where an element of `referenceSize` (reference pixels) sits on a drawable of `drawable` pixels.
inline ScreenRect placeOnScreen(const ScreenAnchor& place, Vec2 referenceSize, Vec2 drawable) {
    const float scale = screenScale(drawable);
    const Vec2 size = referenceSize * scale;
    const Vec2 point = place.anchor * drawable;
    return {point + place.offset * scale - place.anchor * size, size};
}
inline ScreenRect placeOnScreen(const Screen& screen, const ScreenAnchor& place,
                                Vec2 referenceSize) {
    return placeOnScreen(place, referenceSize, Vec2(float(screen.width), float(screen.height)));
}

// Reads "anchor" and "offset" of a content object, `fallback` where they are absent.
ScreenAnchor readAnchor(JsonReader& r, ScreenAnchor fallback = {});

}  // namespace vr
