/*
 * Routes pointer events to on-screen controls and turns them into stick values or a call by name.
 * A press claims a free control by position; from then on the pointer's id, not its position,
 * decides who gets the moves and the release. The base class keeps that id and hands positions to
 * the follow and release hooks, which the joystick and the button fill in differently. Rectangles
 * are worked out from the screen at each use, so none is stored that could go stale.
 */
#include "platform/ui/OnScreenControls.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/ButtonCall.h"

namespace vr {

namespace {
constexpr float kRadiansToDegrees = 57.29577951308232f;
}  // namespace

// ---- OnScreenControl

ScreenAnchor OnScreenControl::sidedPlace() const {
    if (!leftHanded) return place;
    return {{1.0f - place.anchor.x, place.anchor.y}, {-place.offset.x, place.offset.y}};
}

bool OnScreenControl::visible(const Input& input) const {
    return isLive() && input.pointerMode();
}

void OnScreenControl::pointerPressed(const InputEvent& e, const Screen& screen) {
    pointerId = e.index;
    // The press counts as the first move, so a stick pressed off centre deflects at once.
    follow(e.position, screen);
}

void OnScreenControl::pointerMoved(const InputEvent& e, const Screen& screen) {
    if (e.index == pointerId) follow(e.position, screen);
}

void OnScreenControl::pointerReleased(const InputEvent& e, const Screen& screen) {
    if (e.index != pointerId) return;
    // Freed before the hook runs, so held() is already false inside release.
    pointerId = -1;
    release(e.position, screen);
}

void OnScreenControl::onEnable() {
    pointerId = -1;
    reset();
}

void OnScreenControl::onDisable() {
    // Letting go of the id here means later events of a pointer still down no longer match this
    // control.
    pointerId = -1;
    reset();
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
    // With horizontal 0.3 and vertical 0.9 the angle is about 18 degrees, so the horizontal value
    // snaps to 0 and the vertical one to 1. At 45 degrees neither test applies and both keep their
    // sign.
    if (axis == Axis::Horizontal) return angle < 22.5f || angle > 157.5f ? 0.0f : sign;
    return angle > 67.5f && angle < 112.5f ? 0.0f : sign;
}

ScreenRect OnScreenJoystick::pixelRect(const Screen& screen) const {
    // The default radius of 80 gives a 160-pixel square on the reference screen, and 320 pixels
    // when the shorter side is 1080.
    return placeOnScreen(screen, sidedPlace(), Vec2(2 * radius * scale));
}

float OnScreenJoystick::pixelRadius(const Screen& screen) const {
    // From the placed area, so a screen shape that draws the stick larger moves it the same.
    return pixelRect(screen).size.x * 0.5f;
}

Vec2 OnScreenJoystick::handlePosition(const Screen& screen) const {
    const float range = pixelRadius(screen) * handleRange;
    // Undoes the flip in follow: vertical is positive upward, screen y downward.
    return pixelRect(screen).center() + Vec2(horizontal, -vertical) * range;
}

void OnScreenJoystick::follow(Vec2 position, const Screen& screen) {
    const float range = pixelRadius(screen) * handleRange;
    // The lower bound keeps a zero handle range from dividing by zero.
    Vec2 v = (position - pixelRect(screen).center()) / std::max(range, 1e-3f);
    v.y = -v.y;  // screen y grows downward; the stick's vertical value is + for up
    const float length = glm::length(v);
    // Values past the dead zone are not rescaled, so they start near deadZone rather than 0. Too
    // long a vector is shortened without turning: (1.5, 2) has length 2.5 and becomes (0.6, 0.8).
    if (length < deadZone)
        v = Vec2(0);
    else if (length > 1)
        v /= length;
    horizontal = v.x;
    vertical = v.y;
}

void OnScreenJoystick::release(Vec2, const Screen&) {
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

ScreenRect OnScreenButton::pixelRect(const Screen& screen) const {
    return placeOnScreen(screen, sidedPlace(), size * scale);
}

void OnScreenButton::follow(Vec2 position, const Screen& screen) {
    // Sliding off disarms the button and sliding back arms it again, since the pointer stays
    // claimed meanwhile.
    inside = pixelRect(screen).contains(position);
}

void OnScreenButton::release(Vec2 position, const Screen& screen) {
    // Tested afresh at the release point, because the last move may have been elsewhere.
    const bool pressed = pixelRect(screen).contains(position);
    inside = false;
    if (pressed) press();
}

void OnScreenButton::press() {
    callFromScreen(object(), target, operation, "button");
}

void OnScreenButton::remapRefs(const RefRemap& remap) {
    target = remap.map(target);
}

// ---- the frame step

void feedOnScreenControls(Scene& scene, const InputEvent& e, const Screen& screen) {
    if (scene.liveCount<OnScreenControl>() == 0) return;
    std::vector<OnScreenControl*> controls;
    // Collected first, so no control's handler runs inside the scene's own iteration.
    scene.forEachLive<OnScreenControl>([&](OnScreenControl& c) { controls.push_back(&c); });
    switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            // A held control is passed over, so a second finger on it can only reach another
            // control that overlaps it.
            for (OnScreenControl* c : controls)
                if (!c->held() && c->pixelRect(screen).contains(e.position)) {
                    c->pointerPressed(e, screen);
                    break;
                }
            break;
        case InputEvent::Kind::PointerMove:
            // No test of position: a finger that slides outside the control still steers it.
            for (OnScreenControl* c : controls)
                if (c->followedPointer() == e.index) c->pointerMoved(e, screen);
            break;
        case InputEvent::Kind::PointerUp:
            for (OnScreenControl* c : controls)
                if (c->followedPointer() == e.index) c->pointerReleased(e, screen);
            break;
        default:
            break;
    }
}

}  // namespace vr
