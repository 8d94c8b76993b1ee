#include "platform/ui/UiDraw.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/OnScreenControls.h"

namespace vr {

namespace {

UiPrimitive disc(Vec2 centre, float radius, float alpha) {
    UiPrimitive p;
    p.kind = UiPrimitive::Kind::Image;
    p.rect = {centre - Vec2(radius), Vec2(2 * radius)};
    p.color = {1, 1, 1, alpha};
    return p;
}

void addControl(const OnScreenControl& c, const Screen& screen, UiDrawList& out) {
    const float scale = screenScale(screen);
    if (const auto* stick = dynamic_cast<const OnScreenJoystick*>(&c)) {
        const ScreenRect area = stick->pixelRect(screen);
        const float r = stick->radius * scale;
        out.push_back(disc(area.center(), r, 0.16f));
        out.push_back(
            disc(stick->handlePosition(screen), r * 0.45f, stick->held() ? 0.55f : 0.38f));
    } else if (const auto* button = dynamic_cast<const OnScreenButton*>(&c)) {
        const ScreenRect area = button->pixelRect(screen);
        UiPrimitive face;
        face.kind = UiPrimitive::Kind::Image;
        face.rect = area;
        face.color = {1, 1, 1, button->armed() ? 0.45f : 0.22f};
        out.push_back(face);
        if (!button->label.empty()) {
            UiPrimitive label;
            label.kind = UiPrimitive::Kind::Text;
            label.rect = area;
            label.text = button->label;
            label.textSize = std::min(area.size.y * 0.3f, 28 * scale);
            label.color = {1, 1, 1, 0.9f};
            out.push_back(label);
        }
    }
}

}  // namespace

void buildUiDrawList(const Scene& scene, const Input& input, const Screen& screen,
                     UiDrawList& out) {
    out.clear();
    scene.forEachLive<OnScreenControl>([&](const OnScreenControl& c) {
        if (c.visible(input)) addControl(c, screen, out);
    });
}

}  // namespace vr
