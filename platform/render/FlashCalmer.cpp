#include "platform/render/FlashCalmer.h"

#include <algorithm>

#include "platform/render/Renderer.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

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

void FlashCalmer::step(Scene& scene, double t, bool calm) {
    begin(t);
    if (calm)
        scene.forEachLive<Light>([&](Light& light) {
            if (light.lightOn && light.flashes)
                light.calmColor = present(light, Vec3(light.color) * light.intensity);
        });
    end();
}

void FlashCalmer::begin(double t) {
    now = t;
    for (Shown& s : shown) s.seen = false;
}

Vec3 FlashCalmer::present(const Light& light, Vec3 color) {
    const ObjectRef object = light.object().ref();
    auto it = std::find_if(shown.begin(), shown.end(),
                           [&](const Shown& s) { return s.light == &light && s.object == object; });
    if (it == shown.end()) it = shown.insert(shown.end(), Shown{object, &light});
    Shown& s = *it;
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
    std::erase_if(shown, [&](Shown& s) {
        // A light whose object is gone can never be presented again.
        if (!s.object.isValid()) return true;
        if (s.seen) return false;
        // Dark now. The entry stays while a new flash would still come too soon, so that an
        // off-and-on strobe is held back as well; after that it is forgotten.
        s.lit = false;
        return now - s.changedAt >= kMinChangeSeconds;
    });
}

}  // namespace vr
