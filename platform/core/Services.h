#pragma once
// The services a runtime offers, by type: the scene reaches the physics world, the audio backend
// or the input service through it without including the layers they live in. Each service is
// handed in once by its owner (the runtime); nothing here is global.
#include <utility>
#include <vector>

#include "platform/core/Reports.h"

namespace vr {

class ServiceTable {
public:
    // Offers `service` as the one of type T (nullptr takes it back).
    template <class T>
    void provide(T* service) {
        for (auto& e : entries)
            if (e.first == key<T>()) {
                e.second = service;
                return;
            }
        entries.emplace_back(key<T>(), service);
    }
    // The service of type T, or nullptr when none is offered.
    template <class T>
    T* find() const {
        for (const auto& e : entries)
            if (e.first == key<T>()) return static_cast<T*>(e.second);
        return nullptr;
    }
    // The service of type T; a content failure when none is offered (a scene built without
    // a runtime, in a test).
    template <class T>
    T& get() const {
        if (T* s = find<T>()) return *s;
        failContent("this scene has no such service");
    }

private:
    // One address per type: the key needs no registry and no counter.
    template <class T>
    static const void* key() {
        static const char tag = 0;
        return &tag;
    }
    std::vector<std::pair<const void*, void*>> entries;
};

}  // namespace vr
