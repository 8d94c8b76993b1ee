#pragma once
// What the scene loader asks of whoever swaps scenes (the runtime): a request that returns at
// once, and how far the load under way has got.
#include <string>

namespace vr {

class SceneLoads {
public:
    virtual ~SceneLoads() = default;
    // False when a load is already under way; the request is then ignored.
    virtual bool requestSceneLoad(const std::string& name) = 0;
    virtual bool loadUnderway() const = 0;
    // 0..1 while a load is under way; 1 otherwise.
    virtual float loadProgress() const = 0;
};

}  // namespace vr
