#pragma once
// A handle to a scene object that knows when its object is gone: a slot of the runtime's object
// table plus the slot's generation at the time the handle was made. The table outlives every
// scene, so a handle into a scene that has been replaced and freed still reads as gone.
// Dereferencing an empty or dead handle is a content failure, never a crash.
#include <cstdint>

#include "platform/core/SlotPool.h"

namespace vr {

class ObjectTable;
class SceneObject;

struct ObjectRef {
    const ObjectTable* table = nullptr;
    uint32_t index = 0;
    uint32_t generation = 0;

    // Never made from an object (as opposed to made and since gone).
    bool isEmpty() const { return table == nullptr; }
    bool isValid() const { return get() != nullptr; }
    explicit operator bool() const { return isValid(); }
    // The object, or nullptr when the handle is empty or the object is gone.
    inline SceneObject* get() const;
    // The object; a content failure when the handle is empty or the object is gone.
    SceneObject& operator*() const {
        if (SceneObject* o = get()) return *o;
        failGone();
    }
    SceneObject* operator->() const { return &**this; }
    bool operator==(const ObjectRef& o) const {
        return table == o.table && index == o.index && generation == o.generation;
    }

private:
    [[noreturn]] void failGone() const;
};

// Every scene object of a runtime, by handle slot. Slots are reused; a slot's generation goes up
// each time its object leaves, so the handles made for the old object go dead.
class ObjectTable {
public:
    ObjectTable() = default;
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    ObjectRef add(SceneObject& object);
    void remove(const ObjectRef& ref);
    SceneObject* get(uint32_t index, uint32_t generation) const {
        if (index >= slots.size()) return nullptr;
        const Slot& s = slots[index];
        return s.generation == generation ? s.object : nullptr;
    }
    // Stable for an object's life and never reused within a run.
    uint64_t nextObjectId() {
        if (!aside.on) return ++lastObjectId;
        if (aside.next == aside.end) {
            aside.overrun = true;  // still unique: the maker is told when it gives the range back
            return ++lastObjectId;
        }
        return aside.next++;
    }
    // Ids for objects made later, kept now: made later, they take the ids they would have had
    // if made now, so when an object's parts are made changes no id. Returns the first.
    uint64_t setIdsAside(uint64_t count) {
        const uint64_t first = lastObjectId + 1;
        lastObjectId += count;
        return first;
    }
    // Objects made from now until giveIdsBack take the ids first, first + 1, ... of a range set
    // aside before. Ranges nest: the returned one is the one to give back.
    struct IdRange {
        uint64_t next = 0, end = 0;
        bool on = false, overrun = false;
    };
    IdRange takeIdsFrom(uint64_t first, uint64_t count) {
        const IdRange before = aside;
        aside = {first, first + count, true, false};
        return before;
    }
    // True when the objects made took exactly the ids set aside, no more and no fewer.
    bool giveIdsBack(const IdRange& before) {
        const bool exact = !aside.overrun && aside.next == aside.end;
        aside = before;
        return exact;
    }
    // The last id given, and giving on from one (a replay's objects take the recorded ids).
    uint64_t lastId() const { return lastObjectId; }
    void continueIdsAfter(uint64_t id) { lastObjectId = id; }
    uint32_t slotCount() const { return slots.size(); }
    uint32_t liveCount() const { return slots.inUse(); }

private:
    struct Slot {
        SceneObject* object = nullptr;
        uint32_t generation = 1;
    };
    SlotPool<Slot> slots;
    uint64_t lastObjectId = 0;
    IdRange aside;
};

inline SceneObject* ObjectRef::get() const {
    return table ? table->get(index, generation) : nullptr;
}

}  // namespace vr
