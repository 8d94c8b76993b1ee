#pragma once
// A reference to a component of class T on a scene object, held as an object handle so that it
// goes dead with its object.
#include "platform/core/Reports.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/SceneObject.h"

namespace vr {

template <class T>
struct ComponentRef {
    using ComponentType = T;
    ObjectRef object;

    ComponentRef() = default;
    explicit ComponentRef(ObjectRef o) : object(o) {}
    ComponentRef(T& c) : object(c.object().ref()) {}
    bool isValid() const {
        SceneObject* o = object.get();
        return o && o->template find<T>();
    }
    // The component; a content failure when the object is gone or carries none.
    T& get() const { return (*object).template get<T>(); }
    T* operator->() const { return &get(); }
    T& operator*() const { return get(); }
};

// Where a reference field keeps its object handle.
inline ObjectRef& handleOf(ObjectRef& r) { return r; }
template <class T>
ObjectRef& handleOf(ComponentRef<T>& r) { return r.object; }

}  // namespace vr
