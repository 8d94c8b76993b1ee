#pragma once
// Controls drawn over the picture for touch and the mouse: the on-screen joystick and on-screen
// buttons that call an operation by name. They show (and the renderer draws them) only while the
// pointer was used last; keys or the pad hide them. Sizes are pixels at a 540-pixel-high screen
// and scale with the drawable's height; positions are drawable pixels, as pointer events are.
// Their places follow the screen's shape (ScreenLayout.h): beside the runner on a landscape
// screen, below it on a portrait one.
//
// The UI layer feeds them this frame's pointer events right after the input update (step 1 of
// the frame order in platform/app/Runtime.h), so a control's values are in place before any
// behaviour ticks; a button's press is a call by name, queued for the frame to run.
#include <string>
#include <typeinfo>

#include "platform/core/Math.h"
#include "platform/core/Screen.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"
#include "platform/ui/ScreenLayout.h"

namespace vr {

class Input;
class Scene;
struct InputEvent;

// What both controls share: a place on screen, registration with the input service while
// active, and the pointer the control follows from a press inside it to its release.
class OnScreenControl : public Component {
public:
    ScreenAnchor place;
    // The player's choices: a size factor, and the mirror image of the layout for the left hand
    // (the place is flipped left to right).
    float scale = 1.0f;
    bool leftHanded = false;
    // `place` as the player's choice of side has it.
    ScreenAnchor sidedPlace() const;

    virtual ScreenRect pixelRect(const Screen& screen) const = 0;
    bool visible(const Input& input) const;
    // True from a press inside the control until that pointer is released.
    bool held() const { return pointerId >= 0; }

    // One pointer event of this frame. Presses go to the first control that contains them; later
    // events of that pointer go to the control that took the press.
    void pointerPressed(const InputEvent& e, const Screen& screen);
    void pointerMoved(const InputEvent& e, const Screen& screen);
    void pointerReleased(const InputEvent& e, const Screen& screen);
    int followedPointer() const { return pointerId; }

    void onEnable() override;
    void onDisable() override;
    // Joysticks and buttons share one list, in the order they became active.
    const std::type_info& listType() const override { return typeid(OnScreenControl); }

protected:
    virtual void follow(Vec2 position, const Screen& screen) {}
    virtual void release(Vec2 position, const Screen& screen) {}
    // Back to rest, as if released outside (the object went inactive).
    virtual void reset() {}

private:
    int pointerId = -1;
};

class OnScreenJoystick : public ComponentOf<OnScreenJoystick, OnScreenControl> {
public:
    static constexpr const char* kTypeName = "OnScreenJoystick";
    enum class Axis { Horizontal, Vertical };

    // The stick's values, each -1..1 (together never longer than 1); up and right are positive.
    float horizontal = 0;
    float vertical = 0;
    bool snapHorizontal = false;
    bool snapVertical = false;
    float radius = 80;         // reference pixels: the area is the square around the circle
    float deadZone = 0.1f;     // fraction of the handle range that still reads 0
    float handleRange = 1.0f;  // how far the handle travels for a full value, in radii

    OnScreenJoystick();
    // The snapped form of `value` for `axis`: 0 stays 0, otherwise its sign, or 0 while the
    // stick (its current values) points along the other axis: for the horizontal value within
    // 22.5 degrees of straight up or down, for the vertical value between 67.5 and 112.5 degrees
    // from straight up.
    float snap(float value, Axis axis) const;

    ScreenRect pixelRect(const Screen& screen) const override;
    // The radius in drawable pixels on this screen.
    float pixelRadius(const Screen& screen) const;
    // Where the renderer draws the handle: the centre moved by the current values.
    Vec2 handlePosition(const Screen& screen) const;

protected:
    void follow(Vec2 position, const Screen& screen) override;
    void release(Vec2 position, const Screen& screen) override;
    void reset() override;
};

class OnScreenButton : public ComponentOf<OnScreenButton, OnScreenControl> {
public:
    static constexpr const char* kTypeName = "OnScreenButton";
    Vec2 size{110, 110};  // reference pixels
    std::string label;
    // Called by name on the behaviours of `target` that offer it; with no target, on those of
    // this object and its parents.
    std::string operation;
    ObjectRef target;

    OnScreenButton();
    ScreenRect pixelRect(const Screen& screen) const override;
    // Whether the held pointer is inside now, i.e. letting go would press the button.
    bool armed() const { return held() && inside; }
    // Calls the operation as a completed press does.
    void press();

    void remapRefs(const RefRemap& remap) override;

protected:
    void follow(Vec2 position, const Screen& screen) override;
    void release(Vec2 position, const Screen& screen) override;
    void reset() override { inside = false; }

private:
    bool inside = false;
};

// Feeds one pointer event of this frame to the on-screen controls of `scene` (the UI layer
// hands them, in order, those that no menu button took).
void feedOnScreenControls(Scene& scene, const InputEvent& e, const Screen& screen);

}  // namespace vr
