/*
 * Builds a menu once from a definition and afterwards just switches its root object on and off.
 * The layout is worked out from the number of rows, so a long menu gets flatter buttons instead of
 * running off the screen. The buttons and the cancel key call operations on the owner, and the
 * stored references let callers relabel a row or ask which one has the focus.
 */
#include "frontend/MenuPanel.h"

#include <algorithm>

#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiMenu.h"

namespace vr {

namespace {
// Reference pixels (a 540-pixel shorter side): the whole menu fits on it.
constexpr float kUsableHeight = 500;
constexpr float kTitleHeight = 64;
constexpr float kRowWidth = 420;
constexpr float kMaxRowPitch = 58;
constexpr float kRowFill = 0.84f;  // of the pitch; the rest is the gap
// Over the HUD, the banners and the hints.
constexpr int kBackdropLayer = 50;
}  // namespace

void MenuPanel::build(SceneObject& owner, const MenuPanelDef& def) {
    Scene& scene = owner.scene();
    SceneObject& root = scene.create("MenuPanel", &owner);
    root.setActive(false);
    panel = root.ref();
    UiMenu& menu = root.add<UiMenu>();
    menu.modal = true;
    menu.cancel = def.cancel;
    menu.target = owner.ref();

    ScreenImage& dim = root.add<ScreenImage>();
    dim.size = {8000, 8000};
    dim.color = {0.02f, 0.03f, 0.06f, 0.88f};
    dim.layer = kBackdropLayer;

    // Four rows would get (500 - 64) / 4 = 109 each and are capped at 58; nine rows get about
    // 48.4. The max with 1 avoids dividing by zero for a menu without rows.
    const float pitch = std::min(
        kMaxRowPitch, (kUsableHeight - kTitleHeight) / float(std::max<size_t>(1, def.rows.size())));
    // Half the total height above the centre, so title and rows are centred together: four rows
    // give -(64 + 232) / 2 = -148. Offsets grow downwards from there.
    const float top = -(kTitleHeight + pitch * float(def.rows.size())) * 0.5f;

    SceneObject& title = scene.create("Title", &root);
    ScreenImage& heading = title.add<ScreenImage>();
    heading.size = {kRowWidth, kTitleHeight};
    heading.place.offset = {0, top + kTitleHeight * 0.45f};
    heading.color = {0.05f, 0.06f, 0.1f, 0.96f};  // hides whatever title lies behind it
    heading.text = def.title;
    heading.textSize = 40;
    heading.textColor = {1.0f, 0.92f, 0.5f, 1.0f};
    heading.layer = kBackdropLayer + 1;
    titleRef = title.ref();

    for (size_t i = 0; i < def.rows.size(); ++i) {
        SceneObject& o = scene.create("Row" + std::to_string(i), &root);
        UiButton& b = o.add<UiButton>();
        b.size = {kRowWidth, pitch * kRowFill};
        b.place.offset = {0, top + kTitleHeight + pitch * (float(i) + 0.5f)};
        b.label = def.rows[i].label;
        b.textSize = std::min(24.0f, pitch * kRowFill * 0.55f);
        b.operation = def.rows[i].operation;
        b.target = owner.ref();
        b.order = int(i);
        // Pushed in definition order, so an index into `rowRefs` is the index of the row in the
        // definition.
        rowRefs.push_back(o.ref());
    }
}

void MenuPanel::show(bool on) {
    if (SceneObject* o = panel.get()) o->setActive(on);
}

bool MenuPanel::shown() const {
    const SceneObject* o = panel.get();
    return o && o->activeInHierarchy();
}

UiButton& MenuPanel::row(size_t i) const {
    return rowRefs.at(i)->get<UiButton>();
}

int MenuPanel::focusedRow() const {
    for (size_t i = 0; i < rowRefs.size(); ++i)
        if (const SceneObject* o = rowRefs[i].get(); o && o->get<UiButton>().focused())
            return int(i);
    return -1;
}

}  // namespace vr
