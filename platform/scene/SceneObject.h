#pragma once
// A scene object: name, one tag, an active flag, a place in the parent-child tree, a local
// transform, and the components and behaviours it carries. The Scene owns it.
#include <atomic>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Reports.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

namespace vr {

class Scene;
class Behaviour;
class SceneObject;

// What an object's components and children are made from when they are first needed, for an
// object that may never be shown (one of many generated characters, of which a scene shows one).
// Until then the object has neither, and the ids its parts will take are set aside, so an object
// made later has the ids and the parts it would have had if made at once.
class LaterParts {
public:
    virtual ~LaterParts() = default;
    // Gives `o`, which has no components or children yet, those it was made without: exactly
    // as many objects as were counted for it, and no others (a template built on the way would
    // take ids set aside for these).
    virtual void make(SceneObject& o) const = 0;
};

class SceneObject {
public:
    SceneObject(Scene& scene, uint32_t index, uint64_t id);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& name() const { return objectName; }
    void setName(std::string n) { objectName = std::move(n); }
    const std::string& tag() const { return objectTag; }
    void setTag(const std::string& t);
    // Stable for the object's life and never reused within a run.
    uint64_t id() const { return objectId; }
    // The template this object was cloned from ("" for scene objects).
    const std::string& templateName() const { return fromTemplate; }
    void setTemplateName(std::string t) { fromTemplate = std::move(t); }

    ObjectRef ref() const { return handle; }
    Scene& scene() const { return *owner; }

    // Activation: an object counts as active only if it and all its parents are.
    bool activeSelf() const { return selfActive; }
    bool activeInHierarchy() const { return hierarchyActive; }
    void setActive(bool active);

    // Hierarchy. Asking for an object's children (or its components, below, other than through
    // components()) makes the parts it was made without first.
    SceneObject* parent() const { return parentObject; }
    int childCount() const {
        makeParts();
        return int(childObjects.size());
    }
    // The child with this index in child order; a content failure for a bad index.
    SceneObject& child(int index) const;
    const std::vector<SceneObject*>& children() const {
        makeParts();
        return childObjects;
    }
    // The descendant at a child path such as "Body/Arm" (the first child of each name);
    // "" or "." is this object; nullptr when there is none.
    SceneObject* findDescendant(const std::string& path) const;
    // Attach under `newParent` (nullptr: top level), keeping the world position, rotation and
    // size when keepWorld is set.
    void setParent(SceneObject* newParent, bool keepWorld = true);
    bool isDestroyed() const { return destroyMarked; }

    // Local transform, relative to the parent.
    Vec3 localPosition() const { return localPos; }
    Quat localRotation() const { return localRot; }
    Vec3 localScale() const { return localScl; }
    void setLocalPosition(Vec3 p) {
        localPos = p;
        moved();
    }
    void setLocalRotation(const Quat& q) {
        localRot = glm::normalize(q);
        moved();
    }
    void setLocalScale(Vec3 s) {
        localScl = s;
        moved();
    }

    // World transform.
    Vec3 position() const;
    // Kept, like the world matrix, until this object or a parent moves.
    Quat rotation() const { return worldRotKnown ? worldRot : composeRotation(); }
    Vec3 lossyScale() const;
    // Kept from the last query until this object or a parent moves.
    const Mat4& worldMatrix() const {
        if (worldStale) workOutWorld();
        return worldCache;
    }
    // Changes with every move of this object or a parent after it is taken, so a copy of the
    // world transform placed elsewhere (a collider in the physics world) can tell it is stale
    // without a compare. It works the transform out first: the stamp moves on only when a
    // worked-out transform goes stale.
    uint32_t worldStamp() const {
        worldMatrix();
        return moveStamp;
    }
    // A holder of copies of world transforms (the physics world's statics) watches the objects
    // it copied; every move of a watched object or of a parent, in any scene, moves this count
    // on. While it stands still, no watched object has moved, and the holder need not read them.
    static uint32_t watchedMoves() { return watchedMoveCount.load(std::memory_order_relaxed); }
    // Counted, so that two holders may watch the same object.
    void watch() {
        ++watchers;
        listWithParent();
    }
    void unwatch() { --watchers; }

    void setPosition(Vec3 world);
    void setRotation(const Quat& world);
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }
    Vec3 forward() const { return rotation() * kForward; }
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }

    // Rotate by Euler angles about the object's own axes; relative and accumulating.
    void rotate(Vec3 eulerDegrees);
    // Move by a vector given in the object's own axes.
    void translate(Vec3 ownAxes);
    // Turn so the forward axis points at `point`, up as close to world up as possible.
    void lookAt(Vec3 point, Vec3 worldUp = kUp);

    // Parts made later (see LaterParts): whether this object has parts still to be made, how
    // many levels of objects they nest below it, and making them now (becoming active in the
    // hierarchy does too).
    bool hasPartsLater() const { return later != nullptr; }
    int levelsLater() const { return later ? later->levels : 0; }
    void makeParts() const {
        if (later) makeLaterParts();
    }

    // Components and behaviours, in the order they were added.
    template <class T>
    T* find() const {
        makeParts();
        // Nothing derives from a final class, so its exact type decides, without the cost of
        // a failing dynamic_cast for every other component the object carries.
        if constexpr (std::is_final_v<T>) {
            for (auto& c : parts) {
                Component* part = c.get();
                if (typeid(*part) == typeid(T)) return static_cast<T*>(part);
            }
        } else {
            for (auto& c : parts)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    // The component of class T; a content failure when the object has none.
    template <class T>
    T& get() const {
        if (T* t = find<T>()) return *t;
        failContent("no " + std::string(T::kTypeName) + " on \"" + objectName + "\"");
    }
    template <class T>
    std::vector<T*> findAll() const {
        makeParts();
        std::vector<T*> out;
        for (auto& c : parts)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& attach(std::unique_ptr<Component> c);
    // As they are: without the parts still to be made later.
    const std::vector<std::unique_ptr<Component>>& components() const { return parts; }

    // Destroy this object and its children at the end of the frame, or after `delay` seconds.
    void destroy(float delay = 0);

    // Leaves this object's components and children to be made by `maker` when first needed,
    // setting aside `ids` object ids for them; they nest `levels` levels below it. The object
    // has neither yet.
    void makePartsLater(std::shared_ptr<const LaterParts> maker, uint64_t ids, int levels);

private:
    friend class Scene;
    // The parts to make, and the ids set aside for them. A copy of the object has a maker of
    // its own (the same one), and ids of its own.
    struct Later {
        std::shared_ptr<const LaterParts> maker;
        uint64_t firstId = 0;
        uint64_t ids = 0;
        int levels = 0;
    };
    void makeLaterParts() const;
    void refreshActive(bool parentActive);
    // The local transform or the parent changed: this object's and its descendants' world
    // transforms are stale. A stale object's descendants are always stale too, so the walk
    // stops at the first one already marked.
    void moved() {
        if (!worldStale)
            markStale();
        else if (watchers)
            noteWatchedMove();
    }
    // A watched object may be left stale by its holder (one whose turn it ignores), so its
    // moves count even when its stamp stands still.
    static void noteWatchedMove() { watchedMoveCount.fetch_add(1, std::memory_order_relaxed); }
    void markStale();
    // A move tells only the children that have something to hear: those worked out since the
    // last move, and those watched. Every other child is stale already, with its descendants,
    // and nobody is waiting on it.
    void listWithParent() const {
        if (parentObject && !listedWithParent) {
            parentObject->childrenToTell.push_back(const_cast<SceneObject*>(this));
            listedWithParent = true;
        }
    }
    // Out of its parent's children (and the parent's list of those to tell), with no parent.
    void leaveParent();
    // The slow halves of worldMatrix() and rotation(), kept out of line so the common case of
    // a transform already worked out stays a test and a read wherever it is asked for.
    void workOutWorld() const;
    Quat composeRotation() const;
    Scene* owner;
    uint32_t slot;  // in the scene's own list
    ObjectRef handle;
    uint64_t objectId;
    std::string objectName;
    std::string objectTag;
    std::string fromTemplate;
    bool selfActive = true;
    bool hierarchyActive = true;
    bool destroyMarked = false;
    bool cloneRoot = false;  // made by Scene::clone, which recorded it
    SceneObject* parentObject = nullptr;
    std::vector<SceneObject*> childObjects;
    std::vector<SceneObject*> childrenToTell;  // of childObjects, see listWithParent
    mutable bool listedWithParent = false;
    Vec3 localPos{0};
    Quat localRot{1, 0, 0, 0};
    Vec3 localScl{1};
    mutable Mat4 worldCache{1};
    mutable bool worldStale = true;
    // The world rotation, kept only while the world matrix is worked out, so the next move of
    // the object or a parent (which marks the matrix stale) forgets it as well.
    mutable Quat worldRot{1, 0, 0, 0};
    mutable bool worldRotKnown = false;
    uint32_t moveStamp = 0;
    uint32_t watchers = 0;
    static std::atomic<uint32_t> watchedMoveCount;
    std::vector<std::unique_ptr<Component>> parts;
    std::unique_ptr<Later> later;
};

}  // namespace vr
