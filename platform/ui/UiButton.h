#pragma once
// A menu button: a labelled face on screen that calls an operation by name when it is accepted,
// by Return, Space or the pad's south button while it has the focus, or by a press and a
// release inside it with touch or the mouse. Unlike the on-screen controls, menu buttons show
// whatever was used last, and the focused one is marked. The UI layer (UiLayer.h) moves the
// focus, hands the button its pointer events and accepts it; UiDraw.h draws it.
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Screen.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/ScreenLayout.h"

namespace vr {

struct InputEvent;

class UiButton : public ComponentOf<UiButton> {
public:
    static constexpr const char* kTypeName = "UiButton";
    ScreenAnchor place;
    Vec2 size{260, 64};  // reference pixels
    std::string label;
    float textSize = 28;  // reference pixels
    // Called by name on the behaviours of `target` that offer it; with no target, on those of
    // the nearest of this object and its parents that offers it.
    std::string operation;
    ObjectRef target;
    // Place in the focus order: lower first, equal ones in the order they became active.
    int order = 0;
    Color color{0.10f, 0.12f, 0.18f, 0.82f};       // the face
    Color focusColor{0.30f, 0.38f, 0.58f, 0.95f};  // the face while focused: brighter
    Color textColor{1, 1, 1, 1};
    TextureRef texture;  // drawn over the face rectangle when set, tinted by the face colour

    ScreenRect pixelRect(const Screen& screen) const;

    // The UI layer keeps exactly one live button focused while there is any.
    bool focused() const { return hasFocus; }
    void setFocused(bool on) { hasFocus = on; }
    // The direction held on the focused button, so a hold carries on as the focus moves.
    NavigationRepeat navigation;

    // True from a press inside the button until that pointer is released.
    bool held() const { return pointerId >= 0; }
    // Whether the held pointer is inside now, i.e. letting go would accept the button.
    bool armed() const { return held() && inside; }
    int followedPointer() const { return pointerId; }
    void pointerPressed(const InputEvent& e, const Screen& screen);
    void pointerMoved(const InputEvent& e, const Screen& screen);
    void pointerReleased(const InputEvent& e, const Screen& screen);

    // Calls the operation, as accepting the button does.
    void press();

    void onEnable() override;
    void onDisable() override;
    void remapRefs(const RefRemap& remap) override;

private:
    void rest();

    bool hasFocus = false;
    int pointerId = -1;
    bool inside = false;
};

}  // namespace vr
