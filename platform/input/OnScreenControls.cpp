/*
 * Routes the frame's pointer events to on-screen controls: a stick turns a drag into two values,
 * and a button calls a named operation when released. Enabled controls register in a list on the
 * input service. updateOnScreenControls() gives a press to one control, which keeps the pointer's
 * id and follows it until it lifts. It must run after Input::update(), which refills the event
 * list. Rectangles are worked out from the screen at each use, so hit tests follow a resize.
 */
#include "platform/input/OnScreenControls.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/content/ComponentParsers.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Schema.h"

namespace vr {

namespace {
// Sizes and offsets are given for a screen this many pixels high; at 1080 the scale is 2.
constexpr float kReferenceHeight = 540.0f;
constexpr float kRadiansToDegrees = 57.29577951308232f;

bool isRegistered(Input& input, const OnScreenControl* c) {
    const auto& list = input.onScreenControls();
    return std::find(list.begin(), list.end(), c) != list.end();
}
}  // namespace

bool ScreenRect::contains(Vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
}

float onScreenScale(const Runtime& rt) {
    return float(rt.graphics().screen.height) / kReferenceHeight;
}

// The anchor picks both the point on the screen and the point of the rectangle that is pinned
// there. On 1920x1080, anchor (1, 1), offset (-40, -40) and size 100x100 give a 200x200 rectangle
// at (1640, 800), 80 pixels in from the bottom right corner.
ScreenRect placeOnScreen(const Runtime& rt, const ScreenAnchor& place, Vec2 referenceSize) {
    const Screen& screen = rt.graphics().screen;
    const float scale = onScreenScale(rt);
    const Vec2 size = referenceSize * scale;
    const Vec2 point = place.anchor * Vec2(float(screen.width), float(screen.height));
    return {point + place.offset * scale - place.anchor * size, size};
}

// ---- OnScreenControl

bool OnScreenControl::visible(const Runtime& rt) const {
    return isLive() && rt.input().pointerMode();
}

void OnScreenControl::pointerPressed(const InputEvent& e, Runtime& rt) {
    pointerId = e.index;
    follow(e.position, rt);
}

void OnScreenControl::pointerMoved(const InputEvent& e, Runtime& rt) {
    if (e.index == pointerId) follow(e.position, rt);
}

void OnScreenControl::pointerReleased(const InputEvent& e, Runtime& rt) {
    if (e.index != pointerId) return;
    // Cleared before release(), which may run an operation: code called from there finds no
    // pointer claimed, and nothing is written here afterwards.
    pointerId = -1;
    release(e.position, rt);
}

void OnScreenControl::onEnable() {
    pointerId = -1;
    reset();
    // Appended, so the list is in order of enabling; where controls overlap, a press goes to the
    // earliest that is free.
    object().runtime().input().onScreenControls().push_back(this);
}

void OnScreenControl::onDisable() {
    pointerId = -1;
    reset();
    if (hasOwner() && object().scene().hasRuntime())
        std::erase(object().runtime().input().onScreenControls(), this);
}

// ---- OnScreenJoystick

OnScreenJoystick::OnScreenJoystick() {
    place.anchor = {0.0f, 1.0f};
    place.offset = {40.0f, -40.0f};
}

float OnScreenJoystick::snap(float value, Axis axis) const {
    if (value == 0) return 0;
    // 0 is straight up, 180 straight down, whichever side the stick leans to.
    const float angle = std::atan2(std::abs(horizontal), vertical) * kRadiansToDegrees;
    const float sign = value > 0 ? 1.0f : -1.0f;
    if (axis == Axis::Horizontal) return angle < 22.5f || angle > 157.5f ? 0.0f : sign;
    return angle > 67.5f && angle < 112.5f ? 0.0f : sign;
}

ScreenRect OnScreenJoystick::pixelRect(const Runtime& rt) const {
    return placeOnScreen(rt, place, Vec2(2 * radius));
}

Vec2 OnScreenJoystick::handlePosition(const Runtime& rt) const {
    const float range = radius * handleRange * onScreenScale(rt);
    return pixelRect(rt).center() + Vec2(horizontal, -vertical) * range;
}

void OnScreenJoystick::follow(Vec2 position, Runtime& rt) {
    const float range = radius * handleRange * onScreenScale(rt);
    // The floor avoids a division by zero when the screen height, and so the scale, is 0.
    Vec2 v = (position - pixelRect(rt).center()) / std::max(range, 1e-3f);
    v.y = -v.y;  // screen y grows downward; the stick's vertical value is + for up
    const float length = glm::length(v);
    // Past the dead zone the value is not rescaled: with deadZone 0.2 it jumps from 0 to 0.2.
    // Beyond length 1 only the length is cut, so the direction stays.
    if (length < deadZone)
        v = Vec2(0);
    else if (length > 1)
        v /= length;
    horizontal = v.x;
    vertical = v.y;
}

void OnScreenJoystick::release(Vec2, Runtime&) {
    reset();
}

void OnScreenJoystick::reset() {
    horizontal = 0;
    vertical = 0;
}

// ---- OnScreenButton

OnScreenButton::OnScreenButton() {
    place.anchor = {1.0f, 1.0f};
    place.offset = {-40.0f, -40.0f};
}

ScreenRect OnScreenButton::pixelRect(const Runtime& rt) const {
    return placeOnScreen(rt, place, size);
}

void OnScreenButton::follow(Vec2 position, Runtime& rt) {
    inside = pixelRect(rt).contains(position);
}

void OnScreenButton::release(Vec2 position, Runtime& rt) {
    // Tested at the lift position instead of trusting `inside`, so sliding off before lifting
    // cancels the press.
    const bool pressed = pixelRect(rt).contains(position);
    inside = false;
    if (pressed) press(rt);
}

void OnScreenButton::press(Runtime& rt) {
    if (operation.empty()) return;
    std::vector<Behaviour*> callees;
    auto collect = [&](const SceneObject& o) {
        for (const auto& c : o.components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get());
                b && b->isLive() && b->type().operation(operation))
                callees.push_back(b);
    };
    // A set target is the only object asked, and a lost one is reported without trying the
    // parents. With none set, this object and all its ancestors are searched, and every match is
    // called, nearest first.
    if (target.scene) {
        SceneObject* t = target.get();
        if (!t) {
            rt.reports().contentFailure(kTypeName, object().name(), "press", "its target is gone");
            return;
        }
        collect(*t);
    } else {
        for (const SceneObject* o = &object(); o; o = o->parent()) collect(*o);
    }
    if (callees.empty()) {
        rt.reports().contentFailure(kTypeName, object().name(), "press",
                                    "no active behaviour offers \"" + operation + "\"");
        return;
    }
    // Collected first: an operation may switch other objects on or off.
    for (Behaviour* b : callees)
        if (b->isLive()) b->callOperation(operation);
}

void OnScreenButton::remapRefs(const RefRemap& remap) {
    target = remap.map(target);
}

// ---- the frame step

void updateOnScreenControls(Runtime& rt) {
    Input& input = rt.input();
    if (input.onScreenControls().empty()) return;
    // A control's operation may switch controls on or off: walk copies, and skip a control that
    // has left the list meanwhile.
    for (const InputEvent& e : input.pointerEvents()) {
        // Copied anew for each event, so a control switched on by one event can take the next in
        // the same frame.
        const std::vector<OnScreenControl*> controls = input.onScreenControls();
        switch (e.kind) {
            // A held control is passed over, so a second finger can't steal it but may reach
            // another control underneath.
            case InputEvent::Kind::PointerDown:
                for (OnScreenControl* c : controls)
                    if (!c->held() && c->pixelRect(rt).contains(e.position)) {
                        c->pointerPressed(e, rt);
                        break;
                    }
                break;
            // Matched by pointer id, not position, so a drag continues outside the rectangle.
            case InputEvent::Kind::PointerMove:
                for (OnScreenControl* c : controls)
                    if (c->followedPointer() == e.index && isRegistered(input, c))
                        c->pointerMoved(e, rt);
                break;
            case InputEvent::Kind::PointerUp:
                for (OnScreenControl* c : controls)
                    if (c->followedPointer() == e.index && isRegistered(input, c))
                        c->pointerReleased(e, rt);
                break;
            default:
                break;
        }
    }
}

// ---- content

namespace {
ScreenAnchor readPlace(JsonReader& r, ScreenAnchor dflt) {
    dflt.anchor = r.vec2("anchor", dflt.anchor);
    dflt.offset = r.vec2("offset", dflt.offset);
    return dflt;
}
}  // namespace

VR_COMPONENT_PARSER(OnScreenJoystick, r, ctx) {
    auto c = std::make_unique<OnScreenJoystick>();
    c->place = readPlace(r, c->place);
    c->radius = r.real("radius", c->radius);
    // Written as a negation so that NaN is refused too.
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
    c->place = readPlace(r, c->place);
    c->size = r.vec2("size", c->size);
    if (!(c->size.x > 0 && c->size.y > 0)) r.fail("size", "must be above 0 both ways");
    c->label = r.text("label");
    c->operation = r.requiredText("operation");
    if (c->operation.empty()) r.fail("operation", "names no operation");
    const std::string target = r.text("target");
    // Without a target, press() searches the ancestors. The field's address outlives this function
    // because the component is on the heap and only its unique_ptr moves.
    if (!target.empty()) ctx.deferRef(&c->target, target, r.pathOf("target"));
    return c;
}

}  // namespace vr
