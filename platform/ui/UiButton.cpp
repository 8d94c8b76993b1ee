#include "platform/ui/UiButton.h"

#include "platform/content/ComponentParsers.h"
#include "platform/content/ContentLibrary.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/ButtonCall.h"

namespace vr {

ScreenRect UiButton::pixelRect(const Screen& screen) const {
    return placeOnScreen(screen, place, size);
}

void UiButton::pointerPressed(const InputEvent& e, const Screen& screen) {
    pointerId = e.index;
    inside = pixelRect(screen).contains(e.position);
}

void UiButton::pointerMoved(const InputEvent& e, const Screen& screen) {
    if (e.index == pointerId) inside = pixelRect(screen).contains(e.position);
}

void UiButton::pointerReleased(const InputEvent& e, const Screen& screen) {
    if (e.index != pointerId) return;
    pointerId = -1;
    inside = false;
    if (pixelRect(screen).contains(e.position)) press();
}

void UiButton::press() {
    callFromScreen(object(), target, operation, "menu button");
}

// A copy made from a focused or held prototype starts at rest, as does a button shown again.
void UiButton::rest() {
    hasFocus = false;
    pointerId = -1;
    inside = false;
    navigation = {};
}

void UiButton::onEnable() {
    rest();
}
void UiButton::onDisable() {
    rest();
}

void UiButton::remapRefs(const RefRemap& remap) {
    target = remap.map(target);
}

// ---- content

VR_COMPONENT_PARSER(UiButton, r, ctx) {
    auto c = std::make_unique<UiButton>();
    c->place = readAnchor(r, c->place);
    c->size = r.vec2("size", c->size);
    if (!(c->size.x > 0 && c->size.y > 0)) r.fail("size", "must be above 0 both ways");
    c->label = r.text("label");
    c->textSize = r.real("textSize", c->textSize);
    if (!(c->textSize > 0)) r.fail("textSize", "must be above 0");
    c->operation = r.requiredText("operation");
    if (c->operation.empty()) r.fail("operation", "names no operation");
    const std::string target = r.text("target");
    if (!target.empty()) ctx.deferRef(&c->target, target, r.pathOf("target"));
    c->order = r.integer("order", c->order);
    c->color = r.color("color", c->color);
    c->focusColor = r.color("focusColor", c->focusColor);
    c->textColor = r.color("textColor", c->textColor);
    readAssetName(r, "texture",
                  [&](const std::string& n) { c->texture = ctx.library.findTexture(n); });
    return c;
}

}  // namespace vr
