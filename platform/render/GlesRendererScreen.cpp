// The screen-space layer over the picture: screen images and text displays, the UI layer's
// primitives, and the loading screen.
#include "platform/render/GlesRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Clock.h"
#include "platform/input/Input.h"
#include "platform/render/GlesWindow.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneComponents.h"
#include "platform/render/Shaders.h"
#include "platform/scene/Graphics.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace vr {

namespace {
// White with an alpha that falls off over the last pixels of the radius, so scaled discs keep
// a smooth edge.
TextureRef makeDisc(int size) {
    auto t = std::make_shared<TextureData>();
    t->name = "disc";
    t->width = t->height = size;
    t->rgba.resize(size_t(size) * size_t(size) * 4);
    const float r = float(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from the pixel's centre, hence the half, to the middle of the image.
            const float d = glm::length(Vec2(float(x) + 0.5f - r, float(y) + 0.5f - r));
            uint8_t* p = &t->rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            // Alpha climbs from 0 at the radius to 255 at 1.5 pixels inside it: a pixel 0.75
            // inside gets 127.5, rounded to 128. The clamp gives 0 to the corners beyond the
            // radius.
            p[3] = uint8_t(std::lround(255 * std::clamp(r - d, 0.0f, 1.5f) / 1.5f));
        }
    return t;
}
}  // namespace

// Items are sorted and drawn first, then the UI, then the loading screen, so each layer covers the
// ones before it. Everything is placed in width x height units, and the viewport stretches that to
// the real target.
void GlesRenderer::drawOverlay(const RenderFrame& frame, int width, int height, int viewportWidth,
                               int viewportHeight) {
    const Vec2 screen{float(width), float(height)};
    const float scale = screenScale(screen);
    const ScreenShape shape = screenShape(screen, frame.screen.formFactor);
    std::stable_sort(overlayItems.begin(), overlayItems.end(),
                     [](const OverlayItem& a, const OverlayItem& b) {
                         if (a.layer != b.layer) return a.layer < b.layer;
                         if (a.kind != b.kind) return a.kind < b.kind;
                         return a.order < b.order;
                     });
    glViewport(0, 0, viewportWidth, viewportHeight);
    overlay.begin(width, height);
    for (const OverlayItem& item : overlayItems) {
        // Leaves out the screen images too, while the overlay still begins and ends for the UI.
        if (!passes.texts) break;
        if (item.kind == 0) {
            // The kind alone decides the cast: collect() gives 0 to ScreenImage and 1 to
            // TextDisplay, and a further kind would need its own branch here.
            const auto& img = static_cast<const ScreenImage&>(*item.component);
            const ScreenRect r = placeOnScreen(img.place, img.size, screen, shape);
            if (img.texture)
                overlay.image(r, cache.texture(img.texture, true), img.color);
            else
                overlay.rect(r, img.color);
            if (!img.text.empty()) {
                // A text size of 20 with a screen scale of 1.5 and a place scale of 2 gives 60
                // pixels; sizes below 1 count as 1.
                const float px = std::max(img.textSize, 1.0f) * scale * img.place.on(shape).scale;
                const Vec2 block = overlay.font().measure(img.text, px);
                // Half the measured block back from the centre puts the text in the middle of the
                // image.
                overlay.text(img.text, px, r.center() - block * 0.5f, img.textColor, true);
            }
        } else {
            const auto& td = static_cast<const TextDisplay&>(*item.component);
            if (td.text.empty()) continue;
            const TextLayout t = layoutText(overlay.font(), td, screen, shape);
            if (td.panel) overlay.rect(t.panel, td.panelColor);
            overlay.text(td.text, t.pixelSize, t.textTopLeft, td.color);
        }
    }
    if (passes.ui) drawUi(frame.ui);
    if (frame.loading) drawLoadingScreen(frame.loadProgress, width, height);
    stats.drawCalls += overlay.end();
}

// Primitives are drawn in list order, later ones on top. Their rectangles and text sizes are used
// as they are, without the screen scale that the images and texts get.
void GlesRenderer::drawUi(const UiDrawList& ui) {
    for (const UiPrimitive& p : ui) {
        const ScreenRect& r = p.rect;
        switch (p.kind) {
            case UiPrimitive::Kind::Rect:
                overlay.rect(r, p.color);
                break;
            case UiPrimitive::Kind::Image:
                // Made at first need and then kept, so the texture cache is handed the same disc
                // each time.
                if (!p.texture && !disc) disc = makeDisc(128);
                overlay.image(r, cache.texture(p.texture ? p.texture : disc, true), p.color);
                break;
            case UiPrimitive::Kind::Text: {
                // Written as a negation so that a NaN size is skipped as well.
                if (p.text.empty() || !(p.textSize > 0)) break;
                const Vec2 block = overlay.font().measure(p.text, p.textSize);
                overlay.text(p.text, p.textSize, p.rect.center() - block * 0.5f, p.color, true);
                break;
            }
            case UiPrimitive::Kind::FocusRing: {
                // Four strips just outside the rectangle. For a corner at (10, 10), a size of 100
                // x 40 and a thickness of 2, the top and bottom strips are 104 wide from x = 8 and
                // the side strips 40 high. They meet without overlapping, so a translucent colour
                // stays even at the corners.
                const float t = std::max(p.thickness, 1.0f);
                const Vec2 outer = r.min - Vec2(t), end = r.min + r.size;
                const float across = r.size.x + 2 * t;
                overlay.rect({outer, {across, t}}, p.color);
                overlay.rect({{outer.x, end.y}, {across, t}}, p.color);
                overlay.rect({{outer.x, r.min.y}, {t, r.size.y}}, p.color);
                overlay.rect({{end.x, r.min.y}, {t, r.size.y}}, p.color);
                break;
            }
        }
    }
}

void GlesRenderer::drawLoadingScreen(float progress, int width, int height) {
    const Vec2 screen{float(width), float(height)};
    const float scale = screenScale(screen);
    overlay.rect({{0, 0}, screen}, {0.03f, 0.04f, 0.07f, 0.94f});
    const Vec2 barSize(screen.x * 0.5f, 14 * scale);
    // Centred across the screen: at a width of 1000 the bar is 500 wide and starts at 250.
    const Vec2 barMin((screen.x - barSize.x) * 0.5f, screen.y * 0.6f);
    const Vec2 border(3 * scale);
    // The frame is one larger rectangle under the bar, so its size grows by two borders, one for
    // each side.
    overlay.rect({barMin - border, barSize + 2.0f * border}, {1, 1, 1, 0.25f});
    // Progress outside 0 to 1 is clamped, so the fill cannot leave the bar or get a negative
    // width.
    overlay.rect({barMin, {barSize.x * std::clamp(progress, 0.0f, 1.0f), barSize.y}},
                 {1.0f, 0.78f, 0.25f, 1.0f});
    const float px = 30 * scale;
    const Vec2 block = overlay.font().measure("Loading", px);
    // The text's top is its own height plus a scaled gap of 12 above the bar, so the gap stays the
    // same whatever height the font measures.
    overlay.text("Loading", px, {(screen.x - block.x) * 0.5f, barMin.y - block.y - 12 * scale},
                 {1, 1, 1, 1});
}

}  // namespace vr
