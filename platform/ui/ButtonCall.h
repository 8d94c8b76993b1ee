#pragma once
// The one reach rule of everything on screen that calls an operation by name (on-screen buttons,
// menu buttons, a menu's cancel), so that content binds them all the same way.
#include <string>

#include "platform/scene/ObjectRef.h"

namespace vr {

class SceneObject;

// Queues `operation` for the behaviours of `target` when there is one; otherwise for those of
// the nearest of `from` and its parents that offers it. `asker` names the caller in a report.
void callFromScreen(SceneObject& from, const ObjectRef& target, const std::string& operation,
                    const char* asker);

}  // namespace vr
