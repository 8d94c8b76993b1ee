/*
 * Turns the live UI components into a flat list of primitives, appended back to front, so the
 * order of the push_back calls decides what covers what. On-screen controls come first, menu
 * buttons next and the focus ring last, with a modal menu shutting out the controls and the
 * buttons that are not its own. Sizes meant in reference pixels are scaled to the screen on the
 * way. Text wrapping is a separate helper that works on character counts alone.
 */
#include "platform/ui/UiDraw.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/OnScreenControls.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiMenu.h"

namespace vr {

namespace {

// Leaves the texture unset, which is what makes an Image primitive a soft disc. The rectangle is a
// corner and a size: centre (100, 100) with radius 20 gives corner (80, 80) and size 40 by 40.
UiPrimitive disc(Vec2 centre, float radius, float alpha, Vec3 color = Vec3(1)) {
    UiPrimitive p;
    p.kind = UiPrimitive::Kind::Image;
    p.rect = {centre - Vec2(radius), Vec2(2 * radius)};
    p.color = {color, alpha};
    return p;
}

// A dark rim under a control's light face, so it reads over the pale track as well as over
// the grass and the sky.
void addRim(Vec2 centre, float radius, UiDrawList& out) {
    out.push_back(disc(centre, radius * 1.06f, 0.28f, Vec3(0.05f, 0.06f, 0.1f)));
}

// Tells the kinds of control apart by dynamic_cast; a control of some other kind adds nothing to
// the list.
void addControl(const OnScreenControl& c, const Screen& screen, UiDrawList& out) {
    const float scale = screenScale(screen);
    if (const auto* stick = dynamic_cast<const OnScreenJoystick*>(&c)) {
        const ScreenRect area = stick->pixelRect(screen);
        const float r = stick->pixelRadius(screen);
        addRim(area.center(), r, out);
        out.push_back(disc(area.center(), r, 0.16f));
        out.push_back(
            disc(stick->handlePosition(screen), r * 0.45f, stick->held() ? 0.55f : 0.38f));
    } else if (const auto* button = dynamic_cast<const OnScreenButton*>(&c)) {
        const ScreenRect area = button->pixelRect(screen);
        // Half the shorter side keeps the rim a circle: a 200 by 100 button gets a radius of 50,
        // which addRim widens to 53.
        addRim(area.center(), std::min(area.size.x, area.size.y) * 0.5f, out);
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
            // Text follows the button's height up to a cap: at scale 1 a 60 pixel high button gets
            // 18, and from about 94 pixels on it stays at 28.
            label.textSize = std::min(area.size.y * 0.3f, 28 * scale);
            label.color = {1, 1, 1, 0.9f};
            out.push_back(label);
        }
    }
}

// Moves each colour channel the fraction `t` of its way to 1 and keeps the alpha: 0.10 with t =
// 0.3 becomes 0.37.
Color towardWhite(Color c, float t) {
    return {glm::mix(Vec3(c), Vec3(1), t), c.w};
}

void addMenuButton(const UiButton& b, const Screen& screen, UiDrawList& out) {
    const ScreenRect area = b.pixelRect(screen);
    UiPrimitive face;
    // Without a texture the kind has to be Rect, since an untextured Image would come out as a
    // disc.
    face.kind = b.texture ? UiPrimitive::Kind::Image : UiPrimitive::Kind::Rect;
    face.rect = area;
    face.texture = b.texture;
    face.color = b.focused() ? b.focusColor : b.color;
    // A press held inside lights the face up further, as a promise that letting go accepts.
    if (b.armed()) face.color = towardWhite(face.color, 0.3f);
    out.push_back(face);
    if (!b.label.empty()) {
        UiPrimitive label;
        label.kind = UiPrimitive::Kind::Text;
        label.rect = area;
        label.text = b.label;
        // The label may take at most 80% of the face's height, so a large textSize on a low button
        // is cut down: 28 on a 30 pixel high face becomes 24.
        label.textSize = std::min(b.textSize * screenScale(screen), area.size.y * 0.8f);
        label.color = b.textColor;
        out.push_back(label);
    }
}

UiPrimitive focusRing(const UiButton& b, const Screen& screen) {
    UiPrimitive ring;
    ring.kind = UiPrimitive::Kind::FocusRing;
    ring.rect = b.pixelRect(screen);
    ring.color = {1.0f, 0.82f, 0.3f, 1.0f};
    // The lower bound keeps the ring visible on small screens: a scale of 0.25 would otherwise
    // give 0.75 pixels.
    ring.thickness = std::max(3 * screenScale(screen), 1.0f);
    return ring;
}

}  // namespace

void buildUiDrawList(const Scene& scene, const Input& input, const Screen& screen,
                     UiDrawList& out) {
    out.clear();
    const UiMenu* modal = modalMenu(scene);
    if (!modal)
        scene.forEachLive<OnScreenControl>([&](const OnScreenControl& c) {
            if (c.visible(input)) addControl(c, screen, out);
        });
    // Menu buttons show whatever was used last; the ring goes last so no neighbour covers it.
    const UiButton* focused = nullptr;
    scene.forEachLive<UiButton>([&](const UiButton& b) {
        // The same test picks the buttons that take focus and presses in the UI layer, so the two
        // must agree or a hidden button could be pressed.
        if (modal && !inMenu(b, *modal)) return;
        addMenuButton(b, screen, out);
        if (b.focused()) focused = &b;
    });
    if (focused) out.push_back(focusRing(*focused, screen));
}

namespace {

// Characters, not bytes: UTF-8 continuation bytes do not advance the pen.
size_t glyphCount(const std::string& text) {
    return size_t(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

std::string wrapText(const std::string& text, float textSize, float width) {
    const float advance = 0.7f * std::max(textSize, 1.0f);
    // At least one character per line, however narrow the width. With size 20 and width 150 the
    // advance is 14, giving 10 per line, so "hello big world" becomes "hello big" and "world".
    const size_t perLine = size_t(std::max(1.0f, width / advance));
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        // Hard breaks in the text stay where they are.
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line;
        size_t at = start;
        while (at < end) {
            size_t next = text.find(' ', at);
            if (next == std::string::npos || next > end) next = end;
            const std::string word = text.substr(at, next - at);
            // The test for an empty line lets an overlong word stand alone instead of putting a
            // blank line before it.
            if (!line.empty() && glyphCount(line) + 1 + glyphCount(word) > perLine) {
                out += line;
                out += '\n';
                line.clear();
            }
            // Two spaces in a row yield an empty word, which is skipped, so runs of spaces shrink
            // to one.
            if (!word.empty()) line += line.empty() ? word : " " + word;
            at = next + 1;
        }
        out += line;
        if (end == text.size()) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace vr
