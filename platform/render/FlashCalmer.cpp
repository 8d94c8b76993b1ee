#include "platform/render/FlashCalmer.h"

#include <iterator>

#include "platform/render/Renderer.h"

namespace vr {

namespace {
constexpr double kMinChangeSeconds = 1.0 / double(Comfort::kCalmFlashesPerSecond);
constexpr float kKeptHue = 0.35f;
constexpr float kKeptBrightness = 0.35f;
}  // namespace

Vec3 FlashCalmer::toneDown(Vec3 color) {
    const float grey = glm::dot(color, Vec3(0.299f, 0.587f, 0.114f));
    return glm::mix(Vec3(grey), color, kKeptHue) * kKeptBrightness;
}

void FlashCalmer::begin(double t) {
    now = t;
    for (auto& [light, s] : shown) s.seen = false;
}

Vec3 FlashCalmer::present(const Light& light, Vec3 color) {
    Shown& s = shown[&light];
    s.seen = true;
    const Vec3 wanted = toneDown(color);
    const bool change = !s.lit || wanted != s.color;
    if (change && now - s.changedAt >= kMinChangeSeconds) {
        s.color = wanted;
        s.lit = true;
        s.changedAt = now;
    }
    return s.lit ? s.color : Vec3(0);
}

void FlashCalmer::end() {
    for (auto it = shown.begin(); it != shown.end();) {
        Shown& s = it->second;
        if (s.seen) {
            ++it;
            continue;
        }
        // Dark now. The entry stays while a new flash would still come too soon, so that an
        // off-and-on strobe is held back as well; after that it is forgotten.
        s.lit = false;
        it = now - s.changedAt >= kMinChangeSeconds ? shown.erase(it) : std::next(it);
    }
}

}  // namespace vr
