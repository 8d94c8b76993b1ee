/*
 * Follows one pointer from its press to its release and calls the button's operation when the
 * release lands inside the face. The press stores the pointer's index, and later moves and the
 * release are matched against it. Enabling and disabling both clear this state, so a half-finished
 * press does not outlive a hide.
 */
#include "platform/ui/UiButton.h"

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
    // The release position is tested afresh, because `inside` only reflects the last press or
    // move.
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

}  // namespace vr
