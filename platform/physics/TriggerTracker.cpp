/*
 * Turns successive sets of touching pairs into events by comparing each set with the pairs held in
 * `current`. Passes and removals both change that map and the one buffer, which is emptied when
 * the events are taken. Pairs are keyed by their two serials, smaller first, so it does not matter
 * which side is named first.
 */
#include "platform/physics/TriggerTracker.h"

#include <algorithm>
#include <tuple>

namespace vr {

void TriggerTracker::order(TriggerSide& a, TriggerSide& b) {
    if (std::tie(b.objectId, b.serial) < std::tie(a.objectId, a.serial)) std::swap(a, b);
}

void TriggerTracker::update(std::vector<Pair> touching,
                            const std::function<bool(uint64_t)>& inPass) {
    std::map<Key, Pair> found;
    for (Pair& p : touching) {
        order(p.first, p.second);
        // A pair found twice in a pass, even with its sides swapped, has one key; the first one
        // found is kept.
        found.emplace(keyOf(p.first.serial, p.second.serial), p);
    }

    std::vector<const Current*> ended;
    for (const auto& [key, c] : current)
        if ((inPass(key.first) || inPass(key.second)) && !found.count(key)) ended.push_back(&c);
    std::sort(ended.begin(), ended.end(),
              [](const Current* x, const Current* y) { return x->began < y->began; });
    // The events copy both sides before the erase below destroys the entries that `ended` points
    // to.
    for (const Current* c : ended) buffer.push_back({false, c->a, c->b});
    for (const Current* c : ended) current.erase(keyOf(c->a.serial, c->b.serial));

    std::vector<const Pair*> begun;
    for (const auto& [key, p] : found)
        if (!current.count(key)) begun.push_back(&p);
    std::sort(begun.begin(), begun.end(), [](const Pair* x, const Pair* y) {
        return std::tie(x->first.objectId, x->second.objectId, x->first.serial, x->second.serial) <
               std::tie(y->first.objectId, y->second.objectId, y->first.serial, y->second.serial);
    });
    for (const Pair* p : begun) {
        // Numbered in the sorted order, so pairs that begin in the same pass and later end
        // together are also told in that order.
        current[keyOf(p->first.serial, p->second.serial)] = {p->first, p->second, nextBegin++};
        buffer.push_back({true, p->first, p->second});
    }
}

void TriggerTracker::removed(uint64_t serial, bool objectDestroyed) {
    std::vector<Current> ended;
    for (auto it = current.begin(); it != current.end();) {
        if (it->first.first == serial || it->first.second == serial) {
            ended.push_back(it->second);
            it = current.erase(it);
        } else {
            ++it;
        }
    }
    if (objectDestroyed) {
        std::erase_if(buffer, [&](const TriggerEvent& e) {
            return e.a.serial == serial || e.b.serial == serial;
        });
        return;
    }
    // The map yields pairs by serial, not by age: when serial 9 leaves, keys (1,9) begun as 5 and
    // (3,9) begun as 2 are collected as 5, 2 and told as 2, 5.
    std::sort(ended.begin(), ended.end(),
              [](const Current& x, const Current& y) { return x.began < y.began; });
    for (const Current& c : ended) buffer.push_back({false, c.a, c.b});
}

std::vector<TriggerEvent> TriggerTracker::take() {
    std::vector<TriggerEvent> out;
    out.swap(buffer);
    return out;
}

bool TriggerTracker::touching(uint64_t serialA, uint64_t serialB) const {
    return current.count(keyOf(serialA, serialB)) != 0;
}

}  // namespace vr
