#pragma once
// The UI layer's part of the frame (step 1 of the frame order in platform/app/Runtime.h): it runs
// whether the game is paused or not, moves by the real frame time (the game clock stands still
// in a pause), and queues the calls by name its buttons make, which run at step 7 of the frame.
//
// Each frame, in order:
//  - Focus: while any menu button is live exactly one has the focus. When none has (a menu has
//    just appeared, or the focused button went away), the first in the focus order takes it,
//    so a player with only a D-pad always sees where they are and is never left without focus.
//    The focus order is the live buttons by their `order`, equal ones in the order they became
//    active.
//  - Pointers: each pointer event in turn. A press goes to the topmost menu button under it
//    (the one drawn last), which takes the focus and is armed; a release inside the button that
//    took the press accepts it. Presses on no menu button go to the on-screen controls.
//  - Navigation: the arrow keys, the D-pad (pad buttons 12-15) and the left stick past half-way
//    move the focus by FocusNavigator's rule, again and again while held (NavigationRepeat).
//  - Accept: Return, Space or the pad's south button, as they go down, calls the focused
//    button's operation.
//  - Cancel: Escape, the pad's east or back button, as they go down, calls the cancel operation
//    of the focused button's menu (see UiMenu.h).
//
// Keys are not taken from the game: a behaviour reading Space in a scene with menu buttons sees
// it too.
//
// What the player did to the menus in an update is written to the UiFeedback the scene's
// services offer (the runtime offers one), for whoever answers it, such as the menus' sounds:
// the layer itself makes no sound.
#include <cstdint>

namespace vr {

class Scene;
class Input;
struct Screen;

struct UiFeedback {
    // Counts the updates; a reader that keeps the last one it answered never answers one twice,
    // even over frames in which the layer does not run (under an advert card).
    uint64_t update = 0;
    // The focus went from one button to another, by a direction or a pointer's press; the
    // first focus a menu gets when it appears is not a move.
    int focusMoves = 0;
    // A direction key or pad button went down and the focus stayed: the edge of a menu, or a row
    // that answers the direction itself (an option stepped by Left / Right).
    int unmovedSteps = 0;
    // A button was accepted (Return, Space, the pad's south button, a release inside it).
    int accepts = 0;
    // A menu's cancel operation was called.
    int cancels = 0;
};

void updateUiLayer(Scene& scene, const Input& input, const Screen& screen, float realSeconds);

}  // namespace vr
