#pragma once
// Looking through templates and scenes in content tests.
#include <functional>

#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"

namespace vr::testing_support {

// `f` on `o` and every object under it, parents first.
inline void walk(const SceneObject& o, const std::function<void(const SceneObject&)>& f) {
    f(o);
    for (const SceneObject* c : o.children()) walk(*c, f);
}

inline bool hasTrigger(const SceneObject& o) {
    for (const Collider* c : o.findAll<Collider>())
        if (c->isTrigger) return true;
    return false;
}

}  // namespace vr::testing_support
