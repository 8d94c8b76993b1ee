/*
 * Reads an element's place in layers: the landscape values over the caller's fallback, then each
 * shape's own values over those.
 */
#include "platform/ui/ScreenLayout.h"

#include "platform/content/JsonReader.h"

namespace vr {

namespace {
constexpr Range kScale{.lo = 0, .hi = 8, .loOpen = true};

ScreenAnchor::Shaped readShaped(JsonReader& r, ScreenAnchor::Shaped fallback) {
    // Each key falls back on its own, so content may give an offset alone and keep the anchor and
    // scale.
    fallback.anchor = r.vec2("anchor", fallback.anchor);
    fallback.offset = r.vec2("offset", fallback.offset);
    fallback.scale = r.real("scale", fallback.scale, kScale);
    return fallback;
}
}  // namespace

ScreenAnchor readAnchor(JsonReader& r, ScreenAnchor fallback) {
    const ScreenAnchor::Shaped own = readShaped(r, fallback.on(ScreenShape::Landscape));
    fallback.anchor = own.anchor;
    fallback.offset = own.offset;
    fallback.scale = own.scale;
    // A shape's own place starts from the landscape one, so it need name only what differs.
    for (auto [key, shape] : {std::pair{"portrait", &fallback.portrait}, {"tv", &fallback.tv}}) {
        // A shape not named keeps the fallback's entry; if that is empty too, on() answers with
        // the landscape place.
        if (!r.has(key)) continue;
        JsonReader shaped = r.member(key);
        *shape = readShaped(shaped, shape->value_or(own));
        shaped.finish("a screen place");
    }
    return fallback;
}

}  // namespace vr
