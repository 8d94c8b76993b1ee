// How content describes the UI layer's components: the on-screen controls, menu buttons and
// menus.
#include "platform/content/ComponentParsers.h"
#include "platform/content/ContentLibrary.h"
#include "platform/ui/OnScreenControls.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiMenu.h"

namespace vr {

// Each read passes the component's own initial value as the second argument, so the defaults are
// kept in the component's class and not repeated here.
VR_COMPONENT_PARSER(OnScreenJoystick, r, ctx) {
    auto c = std::make_unique<OnScreenJoystick>();
    c->place = readAnchor(r, c->place);
    c->radius = r.real("radius", c->radius);
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // `radius <= 0` would let NaN through.
    if (!(c->radius > 0)) r.fail("radius", "must be above 0");
    c->snapHorizontal = r.boolean("snapHorizontal", c->snapHorizontal);
    c->snapVertical = r.boolean("snapVertical", c->snapVertical);
    c->deadZone = r.real("deadZone", c->deadZone);
    if (c->deadZone < 0 || c->deadZone >= 1)
        r.fail("deadZone", "must be from 0 up to (not including) 1");
    c->handleRange = r.real("handleRange", c->handleRange);
    if (!(c->handleRange > 0)) r.fail("handleRange", "must be above 0");
    return c;
}

VR_COMPONENT_PARSER(OnScreenButton, r, ctx) {
    auto c = std::make_unique<OnScreenButton>();
    c->place = readAnchor(r, c->place);
    c->size = r.vec2("size", c->size);
    // Both sides must be positive: {260, 0} is refused just as {0, 64} is.
    if (!(c->size.x > 0 && c->size.y > 0)) r.fail("size", "must be above 0 both ways");
    c->label = r.text("label");
    c->operation = r.requiredText("operation");
    if (c->operation.empty()) r.fail("operation", "names no operation");
    const std::string target = r.text("target");
    // The context gets the address of the field to fill. Returning `c` moves only the pointer, so
    // the component stays where it is and that address remains good.
    if (!target.empty()) ctx.deferRef(&c->target, target, r.pathOf("target"));
    return c;
}

VR_COMPONENT_PARSER(UiButton, r, ctx) {
    auto c = std::make_unique<UiButton>();
    c->place = readAnchor(r, c->place);
    c->size = r.vec2("size", c->size);
    if (!(c->size.x > 0 && c->size.y > 0)) r.fail("size", "must be above 0 both ways");
    c->label = r.text("label");
    c->textSize = r.real("textSize", c->textSize);
    if (!(c->textSize > 0)) r.fail("textSize", "must be above 0");
    c->operation = r.requiredText("operation");
    // A key that is present can still hold an empty text, so this is tested apart from the key
    // being required.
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

VR_COMPONENT_PARSER(UiMenu, r, ctx) {
    auto c = std::make_unique<UiMenu>();
    c->cancel = r.text("cancel");
    c->modal = r.boolean("modal", c->modal);
    const std::string target = r.text("target");
    if (!target.empty()) {
        // A target alone would have nothing to call. A menu with neither is accepted and leaves
        // cancel unanswered.
        if (c->cancel.empty()) r.fail("target", "a target needs a cancel operation to call");
        ctx.deferRef(&c->target, target, r.pathOf("target"));
    }
    return c;
}

}  // namespace vr
