/*
 * Scores rectangles to pick the next focused element, and separately turns a held direction into
 * timed steps. The two classes share no state. step changes nothing and works only from the
 * rectangles it was built with, while update remembers the last direction and the time left, so it
 * needs one call per frame.
 */
#include "platform/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vr {

namespace {
// The unit vector of a direction in drawable pixels, where y grows downward.
Vec2 unit(NavDirection d) {
    switch (d) {
        case NavDirection::Up:
            return {0, -1};
        case NavDirection::Down:
            return {0, 1};
        case NavDirection::Left:
            return {-1, 0};
        case NavDirection::Right:
            break;
    }
    return {1, 0};
}
}  // namespace

int FocusNavigator::step(int from, NavDirection direction) const {
    if (from < 0 || size_t(from) >= rects.size()) return from;
    const Vec2 dir = unit(direction);
    const Vec2 origin = rects[size_t(from)].center();
    int best = from;
    float bestCost = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < rects.size(); ++i) {
        if (int(i) == from) continue;
        const Vec2 d = rects[i].center() - origin;
        const float along = glm::dot(d, dir);
        // An element level with the focused one, or sharing its centre, is no candidate.
        if (!(along > 0)) continue;
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        // Going right, a centre 100 ahead costs 100, while one 60 ahead and 40 to the side costs
        // 60 + 2 * 40 = 140 and loses.
        const float cost = along + kAcrossPenalty * across;
        if (cost < bestCost) {
            bestCost = cost;
            best = int(i);
        }
    }
    return best;
}

std::vector<NavDirection> NavigationRepeat::update(const std::vector<NavDirection>& pressed,
                                                   std::optional<NavDirection> held,
                                                   float seconds) {
    std::vector<NavDirection> steps = pressed;
    if (!held) {
        // Forgetting the direction makes the same one count as new when it is held again.
        last.reset();
        return steps;
    }
    const bool pressedNow = std::find(pressed.begin(), pressed.end(), *held) != pressed.end();
    if (held != last || pressedNow) {
        // A new direction (a stick has no press of its own) or the same one pressed again.
        if (!pressedNow) steps.push_back(*held);
        untilRepeat = kRepeatDelay;
    } else {
        untilRepeat -= std::max(seconds, 0.0f);
        if (untilRepeat <= 0) {
            steps.push_back(*held);
            // Restarts from the full interval and drops any overshoot, so a long frame leaves no
            // backlog of steps.
            untilRepeat = kRepeatInterval;
        }
    }
    last = held;
    return steps;
}

void NavigationRepeat::holdWithoutStep(std::optional<NavDirection> held) {
    // With last already equal to held, the next update without a press goes straight to the
    // countdown.
    last = held;
    untilRepeat = kRepeatDelay;
}

}  // namespace vr
