/*
 * Chooses between two ways to queue a call by name: at the target alone, or outward from the
 * pressed element when the target is empty.
 */
#include "platform/ui/ButtonCall.h"

#include "platform/scene/Scene.h"

namespace vr {

void callFromScreen(SceneObject& from, const ObjectRef& target, const std::string& operation,
                    const char* asker) {
    // An element with no operation bound does nothing and queues no call.
    if (operation.empty()) return;
    if (!target.isEmpty())
        from.scene().callByName(target, operation, CallReach::Object, asker);
    else
        from.scene().callByName(from.ref(), operation, CallReach::Nearest, asker);
}

}  // namespace vr
