#pragma once
// Slots that are handed out and given back, reusing freed ones before growing: the one free-list
// behind object handles, physics records, bodies and movers.
#include <cstdint>
#include <vector>

namespace vr {

template <class T>
class SlotPool {
public:
    // A slot for a new item: a freed one if there is one (its old value stays until overwritten),
    // else a new default-made one at the end.
    uint32_t acquire() {
        if (!freeSlots.empty()) {
            const uint32_t index = freeSlots.back();
            freeSlots.pop_back();
            return index;
        }
        items.emplace_back();
        return uint32_t(items.size() - 1);
    }
    void release(uint32_t index) { freeSlots.push_back(index); }

    T& operator[](uint32_t index) { return items[index]; }
    const T& operator[](uint32_t index) const { return items[index]; }
    // Every slot ever made, in use or free.
    uint32_t size() const { return uint32_t(items.size()); }
    uint32_t inUse() const { return uint32_t(items.size() - freeSlots.size()); }
    void clear() {
        std::vector<T>().swap(items);
        std::vector<uint32_t>().swap(freeSlots);
    }
    // Every slot, in use or free, in index order.
    std::vector<T>& all() { return items; }
    const std::vector<T>& all() const { return items; }

private:
    std::vector<T> items;
    std::vector<uint32_t> freeSlots;
};

}  // namespace vr
