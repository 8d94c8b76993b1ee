#pragma once
// Where screen-space elements sit. Sizes and offsets are pixels of a reference screen whose
// shorter side is 540 pixels, and scale with the drawable's shorter side, so a phone held upright
// shows the HUD at the size it has held sideways instead of 16:9 times larger; positions are
// drawable pixels with (0,0) at the top left, as pointer events are. One rectangle type and one
// anchor rule for every element: the HUD's texts and images, the on-screen controls and the menus.
//
// Screen shapes. An element may sit elsewhere, and be drawn larger or smaller, on a portrait
// screen and on a TV than on the landscape screen its anchor is written for:
//  - Tv: the device is a TV, watched from across the room (10-foot): content gives larger text
//    and keeps clear of the edges a TV may crop.
//  - Portrait: a screen less than 3:2 wide, held upright or nearly square, where a row of texts
//    across the top does not fit and the controls go below the runner rather than beside it.
//  - Landscape: the rest, phones held sideways and desktop windows.
#include <algorithm>
#include <optional>

#include "platform/core/Math.h"
#include "platform/core/Screen.h"

namespace vr {

class JsonReader;

inline constexpr float kReferenceScreenHeight = 540.0f;
// Narrower than this (width / height), a screen takes the portrait layout.
inline constexpr float kPortraitBelowAspect = 1.5f;

enum class ScreenShape { Landscape, Portrait, Tv };

inline ScreenShape screenShape(Vec2 drawable, FormFactor device) {
    if (device == FormFactor::Tv) return ScreenShape::Tv;
    return drawable.x < kPortraitBelowAspect * drawable.y ? ScreenShape::Portrait
                                                          : ScreenShape::Landscape;
}
inline ScreenShape screenShape(const Screen& screen) {
    return screenShape(Vec2(float(screen.width), float(screen.height)), screen.formFactor);
}

struct ScreenRect {
    Vec2 min{0};  // top left, drawable pixels
    Vec2 size{0};
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool overlaps(const ScreenRect& o) const {
        return min.x < o.min.x + o.size.x && o.min.x < min.x + size.x &&
               min.y < o.min.y + o.size.y && o.min.y < min.y + size.y;
    }
    Vec2 center() const { return min + size * 0.5f; }
};

// A point of the screen (0..1 from the left and the top) plus an offset in reference pixels,
// with the element's own pivot at the same fractions of its size; `scale` sizes the element
// (text included) without moving the point.
struct ScreenAnchor {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 offset{0};
    float scale = 1.0f;
    // Where the element sits on the other shapes of screen; absent, as above.
    struct Shaped {
        Vec2 anchor{0.5f, 0.5f};
        Vec2 offset{0};
        float scale = 1.0f;
    };
    std::optional<Shaped> portrait, tv;

    // The place on a screen of `shape`.
    Shaped on(ScreenShape shape) const {
        if (shape == ScreenShape::Portrait && portrait) return *portrait;
        if (shape == ScreenShape::Tv && tv) return *tv;
        return {anchor, offset, scale};
    }
};

// Drawable pixels per reference pixel.
inline float screenScale(Vec2 drawable) {
    return std::min(drawable.x, drawable.y) / kReferenceScreenHeight;
}
inline float screenScale(const Screen& screen) {
    return screenScale(Vec2(float(screen.width), float(screen.height)));
}

// Where an element of `referenceSize` (reference pixels) sits on a drawable of `drawable` pixels
// of the given shape.
inline ScreenRect placeOnScreen(const ScreenAnchor& place, Vec2 referenceSize, Vec2 drawable,
                                ScreenShape shape = ScreenShape::Landscape) {
    const ScreenAnchor::Shaped p = place.on(shape);
    const float scale = screenScale(drawable);
    const Vec2 size = referenceSize * (scale * p.scale);
    const Vec2 point = p.anchor * drawable;
    return {point + p.offset * scale - p.anchor * size, size};
}
inline ScreenRect placeOnScreen(const Screen& screen, const ScreenAnchor& place,
                                Vec2 referenceSize) {
    return placeOnScreen(place, referenceSize, Vec2(float(screen.width), float(screen.height)),
                         screenShape(screen));
}

// Reads "anchor", "offset" and "scale" of a content object, and the same three in its optional
// "portrait" and "tv" objects; `fallback` where they are absent.
ScreenAnchor readAnchor(JsonReader& r, ScreenAnchor fallback = {});

}  // namespace vr
