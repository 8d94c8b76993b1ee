#pragma once
// Moving the focus between menu elements by direction, and turning a direction held over frames
// into steps. It sees only rectangles and directions, so it knows nothing of scenes or input.
//
// A step from the focused element goes to the element, among those whose centre lies beyond the
// focused one's centre in the pressed direction, with the smallest distance along the direction
// plus kAcrossPenalty times the distance across it (centre to centre); a tie goes to the element
// earlier in the list. When no element lies that way the focus stays: there is no wrap-around,
// so a held direction stops at the edge instead of cycling and the player keeps their place.
#include <optional>
#include <vector>

#include "platform/ui/ScreenLayout.h"

namespace vr {

enum class NavDirection { Up, Down, Left, Right };

class FocusNavigator {
public:
    // Twice the cost across as along: a neighbour in the same row or column beats a nearer one
    // that is off to the side.
    static constexpr float kAcrossPenalty = 2.0f;

    explicit FocusNavigator(std::vector<ScreenRect> elements) : rects(std::move(elements)) {}

    // The index a step from element `from` in `direction` lands on; `from` when none lies that
    // way or `from` is no element.
    int step(int from, NavDirection direction) const;

private:
    std::vector<ScreenRect> rects;
};

// One step when a direction is pressed, another once it has been held for kRepeatDelay seconds,
// then one every kRepeatInterval while it stays held; at most one repeat per frame, so a long
// frame does not jump the focus across a menu.
class NavigationRepeat {
public:
    static constexpr float kRepeatDelay = 0.4f;
    static constexpr float kRepeatInterval = 0.15f;

    // This frame's steps, in order. `pressed` are the directions that went down this frame (a
    // press and release within one frame still counts); `held` is the direction held now.
    std::vector<NavDirection> update(const std::vector<NavDirection>& pressed,
                                     std::optional<NavDirection> held, float seconds);
    // Counts `held` as stepped already, so the focus given to a menu that just appeared does not
    // move because of a direction that was held before it was there.
    void holdWithoutStep(std::optional<NavDirection> held);

private:
    std::optional<NavDirection> last;
    float untilRepeat = 0;
};

}  // namespace vr
