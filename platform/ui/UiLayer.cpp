#include "platform/ui/UiLayer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/OnScreenControls.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiMenu.h"

namespace vr {

namespace {

// Past half-way, so a resting stick's drift never moves the focus.
constexpr float kStickDeadZone = 0.5f;

struct DirectionControls {
    NavDirection direction;
    Key key;
    int padButton;
};
constexpr DirectionControls kDirections[] = {
    {NavDirection::Up, Key::Up, kPadUp},
    {NavDirection::Down, Key::Down, kPadDown},
    {NavDirection::Left, Key::Left, kPadLeft},
    {NavDirection::Right, Key::Right, kPadRight},
};

std::vector<NavDirection> pressedDirections(const Input& input) {
    std::vector<NavDirection> out;
    for (const auto& d : kDirections)
        if (input.keyPressed(d.key) || input.padButtonPressed(d.padButton))
            out.push_back(d.direction);
    return out;
}

std::optional<NavDirection> heldDirection(const Input& input) {
    for (const auto& d : kDirections)
        if (input.keyHeld(d.key) || input.padButtonHeld(d.padButton)) return d.direction;
    const float x = input.padAxisValue(kPadLeftX);
    const float y = input.padAxisValue(kPadLeftY);  // down is positive, as on screen
    if (std::max(std::abs(x), std::abs(y)) < kStickDeadZone) return std::nullopt;
    if (std::abs(x) > std::abs(y)) return x > 0 ? NavDirection::Right : NavDirection::Left;
    return y > 0 ? NavDirection::Down : NavDirection::Up;
}

bool acceptPressed(const Input& input) {
    return input.keyPressed(Key::Return) || input.keyPressed(Key::Space) ||
           input.padButtonPressed(kPadSouth);
}

bool cancelPressed(const Input& input) {
    return input.keyPressed(Key::Escape) || input.keyPressed(Key::Back) ||
           input.padButtonPressed(kPadEast) || input.padButtonPressed(kPadBack);
}

// The scene's live menu buttons, as drawn (in the order they became active) and in focus order,
// with the index of the focused one in the focus order.
struct MenuButtons {
    std::vector<UiButton*> drawn;
    std::vector<UiButton*> ordered;
    int focus = -1;

    // While a modal menu is live only its buttons take part.
    const UiMenu* modal = nullptr;

    explicit MenuButtons(Scene& scene) : modal(modalMenu(scene)) {
        scene.forEachLive<UiButton>([&](UiButton& b) {
            if (!modal || inMenu(b, *modal)) drawn.push_back(&b);
        });
        ordered = drawn;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const UiButton* a, const UiButton* b) { return a->order < b->order; });
        for (size_t i = 0; i < ordered.size(); ++i)
            if (ordered[i]->focused()) focus = int(i);
    }
    UiButton* focused() const { return focus >= 0 ? ordered[size_t(focus)] : nullptr; }

    // True when the focus went from one button to another.
    bool moveFocus(int to) {
        if (to == focus || to < 0) return false;
        UiButton& next = *ordered[size_t(to)];
        UiButton* from = focused();
        if (from) {
            next.navigation = from->navigation;
            from->setFocused(false);
        }
        next.setFocused(true);
        focus = to;
        return from != nullptr;
    }
    bool moveFocus(const UiButton& b) {
        for (size_t i = 0; i < ordered.size(); ++i)
            if (ordered[i] == &b) return moveFocus(int(i));
        return false;
    }

    // True when a menu button takes the event.
    bool feed(const InputEvent& e, const Screen& screen, UiFeedback& heard) {
        if (e.kind == InputEvent::Kind::PointerDown) {
            for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
                UiButton& b = **it;
                if (!b.pixelRect(screen).contains(e.position)) continue;
                // Under another finger already: the press is the button's all the same.
                if (b.held()) return true;
                if (moveFocus(b)) ++heard.focusMoves;
                b.pointerPressed(e, screen);
                return true;
            }
            return false;
        }
        for (UiButton* b : drawn) {
            if (b->followedPointer() != e.index) continue;
            if (e.kind == InputEvent::Kind::PointerMove) b->pointerMoved(e, screen);
            if (e.kind == InputEvent::Kind::PointerUp) {
                // A release inside the button accepts it.
                if (b->pixelRect(screen).contains(e.position)) ++heard.accepts;
                b->pointerReleased(e, screen);
            }
            return true;
        }
        return false;
    }
};

}  // namespace

void updateUiLayer(Scene& scene, const Input& input, const Screen& screen, float realSeconds) {
    MenuButtons buttons(scene);
    UiFeedback heard;
    const std::optional<NavDirection> held = heldDirection(input);
    if (!buttons.focused() && !buttons.ordered.empty()) {
        buttons.moveFocus(0);
        buttons.focused()->navigation.holdWithoutStep(held);
    }

    for (const InputEvent& e : input.pointerEvents()) {
        if (buttons.feed(e, screen, heard)) continue;
        // Under a modal menu, or when the player chose never to see them, the controls take no
        // new press; one they already follow still moves and lets go. The device used last is
        // no reason: a pad's stick reports again in the frame of the touch, and the touch still
        // counts (the run adds the two).
        const bool refused = buttons.modal || input.pointerModeChoice() == false;
        if (refused && e.kind == InputEvent::Kind::PointerDown) continue;
        feedOnScreenControls(scene, e, screen);
    }

    if (UiButton* focused = buttons.focused()) {
        std::vector<ScreenRect> rects;
        for (const UiButton* b : buttons.ordered) rects.push_back(b->pixelRect(screen));
        const FocusNavigator navigator(std::move(rects));
        const std::vector<NavDirection> pressed = pressedDirections(input);
        const std::vector<NavDirection> steps =
            focused->navigation.update(pressed, held, realSeconds);
        for (NavDirection d : steps) {
            if (buttons.moveFocus(navigator.step(buttons.focus, d)))
                ++heard.focusMoves;
            else if (std::find(pressed.begin(), pressed.end(), d) != pressed.end())
                ++heard.unmovedSteps;  // a repeat held against an edge stays quiet
        }
        if (acceptPressed(input)) {
            ++heard.accepts;
            buttons.focused()->press();
        }
    }
    if (cancelPressed(input))
        if (UiMenu* menu = menuForCancel(scene, buttons.focused())) {
            if (!menu->cancel.empty()) ++heard.cancels;
            menu->cancelled();
        }
    if (UiFeedback* feedback = scene.services().find<UiFeedback>()) {
        heard.update = feedback->update + 1;
        *feedback = heard;
    }
}

}  // namespace vr
