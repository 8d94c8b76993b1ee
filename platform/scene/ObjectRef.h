#pragma once
// A handle to a scene object that knows when its object is gone: a slot index plus the slot's
// generation at the time the handle was made. Dereferencing an empty or dead handle is a content
// failure, never a crash.
#include <cstdint>

namespace vr {

class Scene;
class SceneObject;

struct ObjectRef {
    Scene* scene = nullptr;
    uint32_t index = 0;
    uint32_t generation = 0;

    bool isValid() const { return get() != nullptr; }
    explicit operator bool() const { return isValid(); }
    // The object, or nullptr when the handle is empty or the object is gone.
    SceneObject* get() const;
    // The object; a content failure when the handle is empty or the object is gone.
    SceneObject& operator*() const;
    SceneObject* operator->() const { return &**this; }
    bool operator==(const ObjectRef& o) const {
        return scene == o.scene && index == o.index && generation == o.generation;
    }
};

}  // namespace vr
