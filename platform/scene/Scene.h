#pragma once
// A scene owns its scene objects and everything that belongs to it alone: the scheduled calls,
// the per-frame routines, the calls by name waiting their turn, the lists of live components
// (animators, lights, on-screen controls, ...) and its look. Replacing a scene frees all of it.
//
// Adds and removals made while the frame walks the behaviours are queued and take effect at
// fixed points (destruction at the end of the frame); the frame's order is written once, in
// platform/app/Runtime.h.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Reports.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Services.h"
#include "platform/core/SlotPool.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Graphics.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/SceneObject.h"

namespace vr {

class Clock;
class Trace;
struct OperationDecl;

// What a scene uses of the runtime, handed in when it is made. `services` reaches the services
// of the layers above (physics, audio, input, ...) by type.
struct SceneServices {
    ObjectTable& objects;
    Clock& clock;
    Reports& reports;
    Trace& trace;
    const ServiceTable& services;
};

// Maps prototype objects to their clones while a template is copied.
class RefRemap {
public:
    // The clone of a prototype object, or `ref` itself when it points outside the prototype tree.
    ObjectRef map(const ObjectRef& ref) const;
    // While copying: the prototype object in table slot `slot` is copied as `copy`.
    void add(uint32_t slot, ObjectRef copy) { slots.emplace_back(slot, copy); }
    // Copying done: orders the pairs by slot for map().
    void seal();
    const Scene* from = nullptr;

private:
    // One flat list per copy rather than a node per object: a template is copied often.
    std::vector<std::pair<uint32_t, ObjectRef>> slots;
};

// Which behaviours a call by name reaches.
enum class CallReach {
    Object,     // the behaviours of the target object
    Nearest,    // the target's, or if none offers the operation its parent's, and so on upward
    Everywhere  // the behaviours of every active object of the scene
};

class Scene {
public:
    // A live scene runs its behaviours; a prototype scene (live = false) only holds templates.
    Scene(const SceneServices& services, std::string name, bool live = true);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return sceneName; }
    bool isLive() const { return live; }

    // The runtime's services, by type; T& when offered, a content failure otherwise.
    template <class T>
    T& service() const {
        return run.services.get<T>();
    }
    const ServiceTable& services() const { return run.services; }
    Clock& clock() const { return run.clock; }
    Reports& reports() const { return run.reports; }
    Trace& trace() const { return run.trace; }
    ObjectTable& objectTable() const { return run.objects; }

    // Per-scene state.
    Scheduler& scheduler() { return scheduled; }
    Routines& routines() { return routineList; }
    Graphics& graphics() { return look; }
    const Graphics& graphics() const { return look; }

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

    // The object, when the handle is alive and the object is one of this scene's.
    SceneObject* get(const ObjectRef& ref) const;
    ObjectRef findWithTag(const std::string& tag) const;
    std::vector<ObjectRef> findAllWithTag(const std::string& tag) const;
    // Calls `fn` with each active object findAllWithTag would list, in the same order, without
    // making the list. `fn` must not change tags, nor create or free objects.
    template <class F>
    void forEachWithTag(const std::string& tag, F&& fn) const {
        const auto it = byTag.find(tag);
        if (it == byTag.end()) return;
        for (const SceneObject* o : it->second)
            if (o->activeInHierarchy()) fn(*o);
    }
    // The first object (any activity) with this name at top level, then by path "A/B/C".
    SceneObject* findByPath(const std::string& path) const;
    std::vector<SceneObject*> roots() const;
    size_t objectCount() const { return objects.inUse(); }
    // By index: `f` may make objects (an object's parts made on first use), which may grow
    // the list; those made at its end are visited too.
    template <class F>
    void forEachObject(F&& f) const {
        const auto& all = objects.all();
        for (size_t i = 0; i < all.size(); ++i)
            if (SceneObject* o = all[i].get(); o && !o->isDestroyed()) f(*o);
    }

    // The enabled components of class T (or of T's list family, see Component::listType), in
    // the order they were enabled. Components enabled during the walk wait for the next one.
    template <class T, class F>
    void forEachLive(F&& f) const {
        auto it = liveLists.find(&typeid(T));
        if (it == liveLists.end()) return;
        const std::vector<Component*>& list = it->second.members;
        const size_t n = list.size();
        for (size_t i = 0; i < n; ++i)
            if (Component* c = list[i]) f(static_cast<T&>(*c));
    }
    template <class T>
    size_t liveCount() const {
        auto it = liveLists.find(&typeid(T));
        return it == liveLists.end() ? 0 : it->second.count;
    }

    // Calls `operation` by name on the behaviours that `reach` picks from `target`; the call
    // waits in the scene's queue until the frame services it (runQueuedCalls). `asker` says
    // who asked (a button, an animation event, scripted input) in a report. When no live
    // behaviour offers the operation, that is reported once, with the name and the object.
    void callByName(const ObjectRef& target, std::string operation, CallReach reach,
                    const char* asker);
    void runQueuedCalls();
    size_t queuedCalls() const { return callQueue.size(); }
    // Runs a declared operation of `b` now, guarded and recorded as made `by` "name" or
    // "schedule": the one way every call by name reaches a behaviour, queued or scheduled.
    void invoke(Behaviour& b, const OperationDecl& op, const char* by);

    // The frame loop's walks. Each walks a snapshot: behaviours added meanwhile wait their turn.
    void runPhysicsTicks();
    void runBeforeFirstTicks();
    // "Before the first frame tick" for the behaviours with a menu tick only, the others waiting
    // for a running frame: what a paused frame runs before its menu ticks, so that a menu made
    // while the game stands (a scene loaded under an advert card or a menu) can answer and lift
    // the pause it is asked to hold.
    void runBeforeFirstMenuTicks();
    void runFrameTicks();
    void runMenuTicks(float realSeconds);
    void runScheduledCalls();
    void runRoutines();
    // Tells every live behaviour, once per scene, that the game is leaving it (whenLeaving);
    // later calls do nothing.
    void tellLeaving();
    // Destroys what is due by the game clock and compacts the behaviour and live lists.
    void endOfFrame();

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
    struct PendingDestroy {
        ObjectRef ref;
        double due;
    };
    struct LiveList {
        std::vector<Component*> members;  // nulled when disabled, compacted at the end of frame
        size_t count = 0;
        bool holes = false;
    };
    struct QueuedCall {
        ObjectRef target;
        std::string operation;
        CallReach reach;
        const char* asker;
    };
    friend class SceneObject;
    SceneObject& allocate(const std::string& name);
    void copyChildren(const SceneObject& proto, SceneObject& copy, RefRemap& remap);
    // Makes the parts `o` was made without (see LaterParts), with the ids set aside for them.
    void makeParts(SceneObject& o);
    void enableObject(SceneObject& o);
    void disableSubtree(SceneObject& o);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void freeSubtree(SceneObject& o);
    // The flight recorder's "destroyed" line for `o`, and one for every clone below it, which
    // leaves with it ("with": the id of the object destroyed); when the scene itself goes
    // (`withScene`), one for every clone in the subtree ("with_scene": the scene's name). So the
    // clone lines minus the destroyed lines marked "clone" are the clones alive at any moment.
    void traceDestroyed(const SceneObject& o, const SceneObject* with, bool withScene);
    void listBehaviour(Behaviour& b);
    void reportFailure(Behaviour& b, const char* step, const std::string& what);
    void compactLists();

    SceneServices run;
    std::string sceneName;
    bool live;
    SlotPool<std::unique_ptr<SceneObject>> objects;
    std::vector<Behaviour*> behaviours;  // creation order; nulled when destroyed
    // The behaviours whose class has a frame, menu or physics tick, in the same order.
    enum Walk { kFrameWalk, kMenuWalk, kPhysicsWalk, kWalks };
    bool leavingTold = false;
    std::vector<Behaviour*> walks[kWalks];
    std::vector<Behaviour*> unstarted;
    std::vector<PendingDestroy> pendingDestroy;
    std::vector<PendingDestroy> dueDestroy;  // endOfFrame's share of pendingDestroy
    std::unordered_map<std::string, std::vector<SceneObject*>> byTag;
    // By the address of the class's type_info, one object per class in our single executable
    // (cheaper to hash than its name, which a std::type_index hashes).
    std::unordered_map<const std::type_info*, LiveList> liveLists;
    std::vector<QueuedCall> callQueue;
    Scheduler scheduled;
    Routines routineList;
    Graphics look;
    uint64_t nextOrder = 1;
    bool compactNeeded = false;
    bool tearingDown = false;
};

}  // namespace vr

namespace vr {

template <class T>
T& Behaviour::service() const {
    return scene().service<T>();
}

}  // namespace vr
