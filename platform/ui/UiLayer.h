#pragma once
// The UI layer's part of the frame (step 1 of the frame order in platform/app/Runtime.h): it runs
// whether the game is paused or not, follows the pointers on the on-screen controls, and queues
// the calls by name its buttons make.
namespace vr {

class Scene;
class Input;
struct Screen;

void updateUiLayer(Scene& scene, const Input& input, const Screen& screen, float realSeconds);

}  // namespace vr
