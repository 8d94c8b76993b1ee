// Operations that content calls by name: the on-screen action buttons and the running puff.
#include "platform/scene/Scene.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {

// Both buttons ask for a jump at the next frame tick; there is no shield.
void PlayerScriptPlatformer::CallTheAction() {
    motion.ActionWasClicked = true;
}
void PlayerScriptPlatformer::ActivateShield() {
    motion.ActionWasClicked = true;
}

void PlayerScriptPlatformer::RunPuff() {
    if (!templates.RunPuffObject) failContent("RunPuffObject is not set");
    DummyObject = scene().clone(*templates.RunPuffObject, object().position(), object().rotation());
    DummyObject->destroy(5);
}

}  // namespace vr
