#pragma once
// Components are the data and behaviour an object carries. Every concrete component is copyable,
// so cloning a template is a copy of its prototype's components.
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/scene/ObjectRef.h"

namespace vr {

class SceneObject;
class RefRemap;

class Component {
public:
    virtual ~Component() = default;
    virtual std::unique_ptr<Component> clone() const = 0;
    virtual const char* typeName() const = 0;

    SceneObject& object() const { return *owner; }
    bool hasOwner() const { return owner != nullptr; }

    // The component starts or stops taking part in the running scene: its object became active in
    // the hierarchy of a live scene, or stopped being so (deactivated or destroyed). Behaviours
    // have whenEnabled and whenDisabled instead.
    virtual void onEnable() {}
    virtual void onDisable() {}
    // The list of the scene's live components this one joins while enabled (Scene::forEachLive):
    // its own class, unless a family of classes shares one list in enabling order.
    virtual const std::type_info& listType() const { return typeid(*this); }
    // After a clone: references into the prototype tree are moved to the matching clone objects.
    virtual void remapRefs(const RefRemap& remap) {}

    // Whether onEnable has run and onDisable has not since.
    bool isLive() const { return live; }
    // Whether this is a Behaviour: the scene's walks over components ask it of every one, and a
    // failing dynamic_cast costs far more.
    bool isBehaviour() const { return behaviour; }

protected:
    Component() = default;
    explicit Component(bool isBehaviour) : behaviour(isBehaviour) {}
    Component(const Component& c) : owner(nullptr), live(false), behaviour(c.behaviour) {}
    Component& operator=(const Component&) { return *this; }

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* owner = nullptr;
    bool live = false;
    bool behaviour = false;
    uint32_t listSlot = 0;     // where it sits in its live list while enabled
    void* liveList = nullptr;  // that list, the scene's own business
};

// Gives a component its copy-clone and type name; `Derived::kTypeName` names it in content.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    const char* typeName() const override { return Derived::kTypeName; }
};

template <class T>
struct ComponentRef;

}  // namespace vr
