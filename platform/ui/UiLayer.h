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
namespace vr {

class Scene;
class Input;
struct Screen;

void updateUiLayer(Scene& scene, const Input& input, const Screen& screen, float realSeconds);

}  // namespace vr
