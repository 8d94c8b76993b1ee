#pragma once
// A behaviour is game logic on a scene object. The frame loop calls it at fixed moments, in the
// order written once in platform/app/Runtime.h; "when created" runs inside the clone or
// scene-loading call, the first time its object is active.
#include <cstdint>
#include <string>

#include "platform/core/RandomStream.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace vr {

class Collider;
class Scene;
class RandomStream;
class Input;
struct BehaviourType;

class Behaviour : public Component {
public:
    Behaviour() : Component(true) {}

    virtual void whenCreated() {}
    // Each time the behaviour starts taking part (the first time included), after whenCreated.
    virtual void whenEnabled() {}
    // Each time it stops taking part: its object went inactive or is being destroyed (not when
    // the whole scene is freed).
    virtual void whenDisabled() {}
    virtual void beforeFirstTick() {}
    virtual void frameTick() {}
    // Every frame, paused or not, right after the UI layer (step 1 of the frame order), with the
    // real frame time: for menus and other screens that must answer while the game stands still.
    // It starts once "before the first frame tick" has run: in the first frame after the
    // behaviour was made, paused or not (a paused frame starts only behaviours with a menu tick).
    virtual void menuTick(float realSeconds) {}
    // The game is leaving this scene: a load of a scene (this one again included) was accepted,
    // or the game is quitting. Once per scene, inside the call that asked; the scene is still
    // whole and keeps running until it is replaced.
    virtual void whenLeaving() {}
    virtual void physicsTick() {}
    // `other` is the collider of the other side; its object is alive during the call.
    virtual void triggerEntered(Collider& other) {}
    virtual void triggerLeft(Collider& other) {}

    virtual const BehaviourType& type() const = 0;

    // Services, reached through the object.
    Scene& scene() const;
    // The runtime's service of type T (the physics world, the progress store, ...).
    template <class T>
    T& service() const;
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

    void remapRefs(const RefRemap& remap) override;

private:
    // Behaviours hear whenEnabled and whenDisabled; these component hooks are closed to them.
    void onEnable() final {}
    void onDisable() final {}

public:
    bool isCreated() const { return created; }
    bool isStarted() const { return started; }
    uint64_t creationOrder() const { return order; }

private:
    friend class Scene;
    bool created = false;
    bool started = false;
    size_t listIndex = 0;
    // Its places in the scene's walks for frame, menu and physics ticks (when in them).
    size_t tickIndex[3] = {0, 0, 0};
    uint64_t order = 0;
};

// The component as a behaviour, or null: told by the component's flag, without a cast.
inline Behaviour* asBehaviour(Component* c) {
    return c->isBehaviour() ? static_cast<Behaviour*>(c) : nullptr;
}

}  // namespace vr
