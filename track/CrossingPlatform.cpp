/*
 * Extends the track when the player leaves the trigger: a random entry of the run record's
 * newPlatformer list is cloned, then the trigger's parent is set to be destroyed. HasCollided
 * guards the delay in between, when the player could leave the trigger again.
 */
#include "track/CrossingPlatform.h"

#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {

VR_BEHAVIOUR(CrossingPlatform, s) {
    s.internal("target", &CrossingPlatform::target)
        .internal("HasCollided", &CrossingPlatform::HasCollided);
}

void CrossingPlatform::whenCreated() {
    target = findWithTag("Player");
    HasCollided = false;
}

void CrossingPlatform::triggerLeft(Collider& other) {
    if (other.object().tag() != "Player") return;
    if (HasCollided) return;
    const std::vector<TemplateRef>& list =
        target->get<PlayerScriptPlatformer>().templates.newPlatformer;
    const int i = random().range(0, int(list.size()));
    TemplateRef next = at(list, i, "newPlatformer");
    // The offset follows the world axes, whatever the parent's rotation: a trigger at (0, 0, 100)
    // puts the new piece at (0, -40, 350).
    const Vec3 p = object().position() + Vec3(0, -40, 250);
    SceneObject* parent = object().parent();
    if (!parent) failContent("the crossing trigger has no parent");
    scene().clone(*next, p, parent->rotation());
    HasCollided = true;
    parent->destroy(5);
}

}  // namespace vr
