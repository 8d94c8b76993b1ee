#pragma once
// A behaviour is game logic on a scene object. The runtime calls it at fixed moments, in this
// order within a frame: physics ticks, trigger reports, before its first frame tick (once), frame
// ticks, scheduled calls. "When created" runs inside the clone or scene-loading call, the first
// time its object is active.
#include <cstdint>
#include <string>

#include "platform/core/RandomStream.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace vr {

class Collider;
class Runtime;
class Scene;
class RandomStream;
class Input;
struct BehaviourType;

class Behaviour : public Component {
public:
    virtual void whenCreated() {}
    // Each time the behaviour starts taking part (the first time included), after whenCreated.
    virtual void whenEnabled() {}
    virtual void beforeFirstTick() {}
    virtual void frameTick() {}
    virtual void physicsTick() {}
    // `other` is the collider of the other side; its object is alive during the call.
    virtual void triggerEntered(Collider& other) {}
    virtual void triggerLeft(Collider& other) {}

    virtual const BehaviourType& type() const = 0;

    // Services, reached through the object.
    Runtime& runtime() const;
    Scene& scene() const;
    RandomStream& random() const;
    Input& input() const;
    float time() const;
    float frameTime() const;
    // The first active object with the tag; an empty reference when there is none.
    ObjectRef findWithTag(const std::string& tag) const;

    // Calls of this behaviour's operations by name, on the game clock. An unknown name is
    // reported at once and nothing is scheduled.
    void schedule(const std::string& operation, float delay);
    void scheduleRepeating(const std::string& operation, float firstDelay, float period);
    // Calls an operation by name now (on-screen controls, animation events).
    bool callOperation(const std::string& operation);

    void remapRefs(const RefRemap& remap) override;

    bool isCreated() const { return created; }
    bool isStarted() const { return started; }
    uint64_t creationOrder() const { return order; }

private:
    friend class Scene;
    bool created = false;
    bool started = false;
    size_t listIndex = 0;
    uint64_t order = 0;
};

}  // namespace vr
