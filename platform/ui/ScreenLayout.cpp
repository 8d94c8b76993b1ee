#include "platform/ui/ScreenLayout.h"

#include "platform/content/JsonReader.h"

namespace vr {

ScreenAnchor readAnchor(JsonReader& r, ScreenAnchor fallback) {
    fallback.anchor = r.vec2("anchor", fallback.anchor);
    fallback.offset = r.vec2("offset", fallback.offset);
    return fallback;
}

}  // namespace vr
