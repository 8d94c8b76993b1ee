/*
 * Issues and retires the slots behind object handles.
 */
#include "platform/scene/ObjectRef.h"

#include "platform/core/Reports.h"
#include "platform/scene/SceneObject.h"

namespace vr {

ObjectRef ObjectTable::add(SceneObject& object) {
    const uint32_t index = slots.acquire();
    slots[index].object = &object;
    return ObjectRef{this, index, slots[index].generation};
}

// A foreign or stale handle is ignored, so removing twice is harmless. Raising the generation from
// 1 to 2 makes handles holding 1 fail the comparison in get.
void ObjectTable::remove(const ObjectRef& ref) {
    if (ref.table != this || ref.index >= slots.size()) return;
    Slot& s = slots[ref.index];
    if (s.generation != ref.generation) return;
    s.object = nullptr;
    ++s.generation;
    slots.release(ref.index);
}

void ObjectRef::failGone() const {
    failContent(table ? "reference to a destroyed object" : "empty object reference");
}

}  // namespace vr
