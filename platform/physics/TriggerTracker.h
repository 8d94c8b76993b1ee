#pragma once
// Bookkeeping of trigger contacts: which pairs of colliders touch, and the entered and left
// events that changes make. Knows nothing of the physics engine; the world tells it what each
// pass found. Events wait in a buffer until the frame loop asks for them.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/scene/ObjectRef.h"

namespace vr {

class Collider;

struct TriggerSide {
    // The world's number for one stay of a collider in it; never reused.
    uint64_t serial = 0;
    Collider* collider = nullptr;
    ObjectRef object;
    uint64_t objectId = 0;
};

struct TriggerEvent {
    bool entered = true;
    // `a` is the side with the lower object id (then serial), for a stable order.
    TriggerSide a, b;
};

class TriggerTracker {
public:
    using Pair = std::pair<TriggerSide, TriggerSide>;

    // One pass found `touching`. Current pairs that belong to the pass (either side accepted by
    // `inPass`) and were not found have ended; found pairs that were not current have begun.
    // Ended pairs are buffered first, in the order they began; then begun pairs, by object ids.
    void update(std::vector<Pair> touching, const std::function<bool(uint64_t serial)>& inPass);
    // A collider left the world. Its pairs end with a "left" event while its object lives on
    // (deactivated); when the object is being destroyed they end silently, and buffered events
    // that involve it are dropped, so neither side hears of it.
    void removed(uint64_t serial, bool objectDestroyed);

    std::vector<TriggerEvent> take();
    bool hasEvents() const { return !buffer.empty(); }
    bool touching(uint64_t serialA, uint64_t serialB) const;
    size_t pairCount() const { return current.size(); }

private:
    using Key = std::pair<uint64_t, uint64_t>;
    struct Current {
        TriggerSide a, b;
        uint64_t began = 0;
    };
    static Key keyOf(uint64_t x, uint64_t y) { return x < y ? Key{x, y} : Key{y, x}; }
    static void order(TriggerSide& a, TriggerSide& b);

    std::map<Key, Current> current;
    std::vector<TriggerEvent> buffer;
    uint64_t nextBegin = 1;
};

}  // namespace vr
