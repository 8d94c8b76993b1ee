#pragma once
// A scene owns its scene objects. Objects live in slots; a slot's generation goes up when its
// object is destroyed, so old handles go dead. Adds and removals made while the frame walks the
// behaviours are queued and take effect at fixed points (destruction at the end of the frame).
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Reports.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/SceneObject.h"

namespace vr {

class Runtime;

// Maps prototype objects to their clones while a template is copied.
class RefRemap {
public:
    // The clone of a prototype object, or `ref` itself when it points outside the prototype tree.
    ObjectRef map(const ObjectRef& ref) const;
    const Scene* from = nullptr;
    std::unordered_map<uint32_t, ObjectRef> slots;
};

class Scene {
public:
    // A live scene runs its behaviours; a prototype scene (live = false) only holds templates.
    Scene(Runtime* runtime, std::string name, bool live = true);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Frees every object, as the destructor does, and keeps an empty shell: references into the
    // scene read as gone from then on. The runtime keeps replaced scenes as shells, so a stale
    // reference never reads freed memory nor an unrelated scene that took the same address.
    void retire();

    const std::string& name() const { return sceneName; }
    bool isLive() const { return live; }
    Runtime& runtime() const;
    bool hasRuntime() const { return rt != nullptr; }

    // A new empty object (active), under `parent` or at top level. No behaviour runs.
    SceneObject& create(const std::string& name, SceneObject* parent = nullptr);
    // Copies a template at a world position and rotation as a top-level object; "when created"
    // runs for its behaviours before this returns.
    ObjectRef clone(const Template& tmpl, Vec3 position, const Quat& rotation);
    // Copies `proto` (an object of any scene, usually a prototype) under `parent`, keeping its
    // local transform; does not run "when created" (call start() on the result for that).
    SceneObject& copyTree(const SceneObject& proto, SceneObject* parent);
    // Runs "when created" and enables components for every active object of the subtree, in
    // tree order; objects made inactive wait until they are activated.
    void start(SceneObject& root);

    // Destroy at the end of the frame (delay 0) or once `delay` seconds of game time have passed;
    // children and pending scheduled calls go with it.
    void destroy(SceneObject& object, float delay = 0);
    // Frees the object and its subtree at once (used by end of frame and teardown).
    void destroyImmediately(SceneObject& object);

    SceneObject* get(const ObjectRef& ref) const;
    ObjectRef findWithTag(const std::string& tag) const;
    std::vector<ObjectRef> findAllWithTag(const std::string& tag) const;
    // The first object (any activity) with this name at top level, then by path "A/B/C".
    SceneObject* findByPath(const std::string& path) const;
    std::vector<SceneObject*> roots() const;
    size_t objectCount() const { return liveCount; }
    template <class F>
    void forEachObject(F&& f) const {
        for (auto& o : slots)
            if (o.object && !o.object->isDestroyed()) f(*o.object);
    }

    // The frame loop's walks. Each walks a snapshot: behaviours added meanwhile wait their turn.
    void runPhysicsTicks();
    void runBeforeFirstTicks();
    void runFrameTicks();
    // Destroys what is due by `now` and compacts the behaviour list.
    void endOfFrame(double now);

    // Runs one behaviour call, catching a content failure and reporting it.
    void guarded(Behaviour& b, const char* step, const std::function<void()>& call);
    // The same without a std::function, for the frame's walks over every behaviour.
    template <class F>
    void guardedCall(Behaviour& b, const char* step, F&& call) {
        try {
            call();
        } catch (const ContentFailure& e) {
            reportFailure(b, step, e.what());
        } catch (const std::exception& e) {
            reportFailure(b, step, std::string("error: ") + e.what());
        }
    }

    // Bookkeeping called by SceneObject.
    void tagChanged(SceneObject& o, const std::string& oldTag);
    void activated(SceneObject& o);
    void deactivated(SceneObject& o);

private:
    struct Slot {
        std::unique_ptr<SceneObject> object;
        uint32_t generation = 1;
    };
    struct PendingDestroy {
        ObjectRef ref;
        double due;
    };
    friend struct ObjectRef;
    friend class SceneObject;
    SceneObject& allocate(const std::string& name);
    void copyChildren(const SceneObject& proto, SceneObject& copy, RefRemap& remap);
    void enableSubtree(SceneObject& o);
    void enableObject(SceneObject& o);
    void disableSubtree(SceneObject& o);
    void freeSubtree(SceneObject& o);
    void listBehaviour(Behaviour& b);
    void reportFailure(Behaviour& b, const char* step, const std::string& what);

    Runtime* rt;
    std::string sceneName;
    bool live;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    size_t liveCount = 0;
    std::vector<Behaviour*> behaviours;  // creation order; nulled when destroyed
    std::vector<Behaviour*> unstarted;
    std::vector<PendingDestroy> pendingDestroy;
    std::unordered_map<std::string, std::vector<SceneObject*>> byTag;
    uint64_t nextOrder = 1;
    bool compactNeeded = false;
};

}  // namespace vr
