/*
 * Builds a scene's object tree and drives the game code on it. Cloning copies a prototype tree,
 * redirects its inner references and starts the copy: plain components join their live lists
 * first, then behaviours hear their creation and enabling calls. Behaviours are listed once in
 * walks that the tick methods step through by index. Destruction in a live scene is queued and
 * carried out in endOfFrame; freed entries become null in those lists, so a walk under way keeps
 * its positions, and compactLists closes the gaps afterwards.
 */
#include "platform/scene/Scene.h"

#include <algorithm>
#include <limits>

#include "platform/core/Clock.h"
#include "platform/core/Trace.h"
#include "platform/scene/Schema.h"

namespace vr {

// Gives the copy's handle for a reference into the prototype tree, and returns any other reference
// unchanged: empty, gone, into another scene, or to an object outside the copied tree. The binary
// search needs the pairs sorted, so seal() must run before it. With pairs for slots 4, 7 and 9, a
// reference to slot 8 lands on 9, does not match, and comes back as it was.
ObjectRef RefRemap::map(const ObjectRef& ref) const {
    const SceneObject* o = ref.get();
    if (!o || !from || &o->scene() != from) return ref;
    auto it = std::lower_bound(slots.begin(), slots.end(), ref.index,
                               [](const auto& entry, uint32_t slot) { return entry.first < slot; });
    return it == slots.end() || it->first != ref.index ? ref : it->second;
}

void RefRemap::seal() {
    // A prototype tree holds each object once, so no two pairs share a slot.
    std::sort(slots.begin(), slots.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

// In a scene made with isLive false, objects are merely held: start, activated and deactivated
// return at once, so no component is enabled there, and destroy frees without waiting for the end
// of a frame.
Scene::Scene(const SceneServices& services, std::string name, bool isLive)
    : run(services), sceneName(std::move(name)), live(isLive) {}

Scene::~Scene() {
    // Teardown: every object leaves, so physics and audio let go of them; no reports.
    tearingDown = true;
    if (live && run.trace.on())
        for (SceneObject* root : roots()) traceDestroyed(*root, nullptr, true);
    // roots() returns a list of its own, so freeing one tree does not disturb the walk over the
    // others.
    for (SceneObject* root : roots()) freeSubtree(*root);
}

// An object has two slots: its place in this scene's pool, given to the constructor, and its place
// in the runtime's object table, held in the handle. The second is what references carry and what
// RefRemap compares.
SceneObject& Scene::allocate(const std::string& name) {
    const uint32_t index = objects.acquire();
    objects[index] = std::make_unique<SceneObject>(*this, index, run.objects.nextObjectId());
    SceneObject& o = *objects[index];
    o.handle = run.objects.add(o);
    o.objectName = name;
    return o;
}

// Links the object into the tree but starts nothing, so the caller can finish setting it up before
// start() runs game code on it.
SceneObject& Scene::create(const std::string& name, SceneObject* parent) {
    SceneObject& o = allocate(name);
    if (parent) {
        o.parentObject = parent;
        parent->childObjects.push_back(&o);
        o.hierarchyActive = parent->hierarchyActive && o.selfActive;
    }
    return o;
}

// Works in two passes, because a component may refer to an object that is copied later than
// itself. The whole tree is copied and every pair recorded, then each copied component's
// references are mapped.
SceneObject& Scene::copyTree(const SceneObject& proto, SceneObject* parent) {
    RefRemap remap;
    remap.from = &proto.scene();
    SceneObject& root = create(proto.objectName, parent);
    remap.add(proto.handle.index, root.ref());
    copyChildren(proto, root, remap);
    remap.seal();
    // References into the prototype tree now point at the matching copies.
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->parts) c->remapRefs(remap);
        for (SceneObject* ch : o->childObjects) stack.push_back(ch);
    }
    return root;
}

// Fills in an object that create() has already made and linked, then does the same for its
// children. A parent's state is complete before its children are made, since they derive their
// activity from it.
void Scene::copyChildren(const SceneObject& proto, SceneObject& copy, RefRemap& remap) {
    copy.setTag(proto.objectTag);
    copy.fromTemplate = proto.fromTemplate;
    copy.selfActive = proto.selfActive;
    // Worked out again because create() ran before the prototype's own active flag was copied. A
    // prototype switched off under an active parent gives an inactive copy, and everything below
    // it is inactive too.
    copy.hierarchyActive =
        copy.selfActive && (!copy.parentObject || copy.parentObject->hierarchyActive);
    copy.localPos = proto.localPos;
    copy.localRot = proto.localRot;
    copy.localScl = proto.localScl;
    copy.moved();
    // Parts still to be made are made for the copy where it is, by the same maker, when the copy
    // needs them: the original need never hold them.
    if (proto.later) {
        // A prototype with parts still to be made has none to copy, so the copy gets the same
        // maker and the method ends here. An active copy needs its parts at once.
        copy.makePartsLater(proto.later->maker, proto.later->ids, proto.later->levels);
        if (copy.hierarchyActive) makeParts(copy);
        return;
    }
    copy.parts.reserve(proto.parts.size());
    for (const auto& c : proto.parts) copy.attach(c->clone());
    for (const SceneObject* ch : proto.childObjects) {
        SceneObject& cc = create(ch->objectName, &copy);
        // The pair is recorded under the prototype's handle slot, not its pool slot, because that
        // is the index map() searches for.
        remap.add(ch->handle.index, cc.ref());
        copyChildren(*ch, cc, remap);
    }
}

// Makes the parts an object has put off, and does nothing when there are none. The objects made
// take their ids from the range set aside earlier, so the moment of making does not change their
// ids.
void Scene::makeParts(SceneObject& o) {
    // Taken first, so they are made once, even when making them fails.
    const std::unique_ptr<SceneObject::Later> later = std::move(o.later);
    if (!later) return;
    // Puts the previous id range back if the maker leaves by an exception. Otherwise objects made
    // afterwards would go on drawing from this object's range.
    struct Ids {
        ObjectTable& table;
        ObjectTable::IdRange before;
        bool given = false;
        ~Ids() {
            if (!given) table.giveIdsBack(before);
        }
    } ids{run.objects, run.objects.takeIdsFrom(later->firstId, later->ids)};
    later->maker->make(o);
    ids.given = true;
    // The maker must use the range exactly. With firstId 40 and 3 ids, three objects take 40, 41
    // and 42 and the check passes; two leave 42 unused, and a fourth marks an overrun, so both of
    // those fail.
    if (!run.objects.giveIdsBack(ids.before))
        failContent("the parts of \"" + o.name() +
                    "\" made on first use took other object ids than those set aside for them");
    // An object is made with its parts later only while it is inactive, and becoming active
    // makes them before the activation starts the subtree: nothing to start here.
}

// Copies the template's tree as a new root, places it and starts it. The position and rotation
// replace the prototype's, while its scale is kept. Creation code runs inside this call, once the
// transform is set, so it sees the clone where it was asked for.
ObjectRef Scene::clone(const Template& tmpl, Vec3 position, const Quat& rotation) {
    SceneObject* proto = tmpl.root.get();
    if (!proto) failContent("template \"" + tmpl.name + "\" has no prototype");
    SceneObject& root = copyTree(*proto, nullptr);
    root.fromTemplate = tmpl.name;
    root.cloneRoot = true;
    root.localPos = position;
    root.localRot = glm::normalize(rotation);
    root.moved();
    const ObjectRef ref = root.ref();
    if (live && run.trace.on()) {
        // Written before start(), so that events caused by the clone's creation code come after
        // the line that introduces its id.
        run.trace.event("clone", {{"id", root.id()},
                                  {"template", tmpl.name},
                                  {"position", {position.x, position.y, position.z}},
                                  {"parent", nullptr}});
    }
    start(root);
    return ref;
}

// Brings an active subtree into the running scene; an inactive one waits until it is activated. It
// can be run again on a subtree that is partly live, since both passes skip components already
// marked live.
void Scene::start(SceneObject& root) {
    if (!live || !root.hierarchyActive) return;
    // The subtree's plain components join first, so creation code anywhere in it finds them
    // as the running scene has them (a camera already knows the screen's shape). They join in
    // tree order, as the objects would have enabled them, since live lists keep that order.
    auto join = [this](auto& self, SceneObject& o) -> void {
        for (auto& c : o.parts) {
            if (c->live || c->isBehaviour()) continue;
            c->live = true;
            enableComponent(*c);
        }
        for (SceneObject* ch : o.childObjects)
            if (ch->hierarchyActive) self(self, *ch);
    };
    join(join, root);
    // Index loops: creation code may add children (and new objects) while we walk.
    auto create = [this](auto& self, SceneObject& o) -> void {
        // The handle is asked before each look at the child list, because game code run for the
        // object or an earlier child may have removed the object.
        const ObjectRef ref = o.ref();
        enableObject(o);
        for (size_t i = 0; ref.get() && i < o.childObjects.size(); ++i) {
            SceneObject* ch = o.childObjects[i];
            if (ch->hierarchyActive) self(self, *ch);
        }
    };
    create(create, root);
}

// Enables what start()'s first pass left: behaviours, and plain components not yet live.
// whenCreated runs once in a behaviour's life, whenEnabled each time it becomes live.
void Scene::enableObject(SceneObject& o) {
    const ObjectRef ref = o.ref();
    for (size_t i = 0; i < o.parts.size(); ++i) {
        Component* c = o.parts[i].get();
        if (c->live) continue;
        // Code of an earlier component may have switched the object off. The remaining ones then
        // stay not live, and a later activation picks them up here, with whenCreated still to
        // come.
        if (!ref.get() || !o.hierarchyActive) return;
        // Marked before any of its code runs, so a nested activation started by that code skips
        // this component instead of enabling it a second time.
        c->live = true;
        if (auto* b = asBehaviour(c)) {
            if (!b->created) {
                b->created = true;
                listBehaviour(*b);
                guardedCall(*b, "when created", [b] { b->whenCreated(); });
            }
            // whenCreated may have deactivated its own object, which clears the live mark;
            // whenEnabled is then left out.
            if (ref.get() && b->live) guardedCall(*b, "when enabled", [b] { b->whenEnabled(); });
        } else {
            enableComponent(*c);
        }
    }
}

// Adds the component to the list for its listType() and remembers its position, so that leaving
// needs no search: with two entries already there, it gets slot 2. It is listed before onEnable
// runs, so that code already finds it among the live components.
void Scene::enableComponent(Component& c) {
    LiveList& list = liveLists[&c.listType()];
    c.liveList = &list;  // the map's nodes stay where they are
    c.listSlot = uint32_t(list.members.size());
    list.members.push_back(&c);
    ++list.count;
    c.onEnable();
}

// The entry is set to null rather than erased, so the slots stored in other components stay right
// and a walk over the list is not shifted. The gap is closed by compactLists.
void Scene::disableComponent(Component& c) {
    c.onDisable();
    if (!c.liveList) return;
    LiveList& list = *static_cast<LiveList*>(c.liveList);
    c.liveList = nullptr;
    if (c.listSlot < list.members.size() && list.members[c.listSlot] == &c) {
        list.members[c.listSlot] = nullptr;
        --list.count;
        list.holes = true;
        compactNeeded = true;
    }
}

// Called once per behaviour, just before whenCreated, so order numbers and list positions follow
// creation. A behaviour stays listed while it is disabled, and ticks() passes over it.
void Scene::listBehaviour(Behaviour& b) {
    b.order = nextOrder++;
    b.listIndex = behaviours.size();
    behaviours.push_back(&b);
    const BehaviourType& type = b.type();
    // The flags must stand in the order of the walk indices, as the loop's counter selects both
    // the flag and the walk.
    const bool takesPart[kWalks] = {type.frameTicks, type.menuTicks, type.physicsTicks};
    for (int w = 0; w < kWalks; ++w) {
        if (!takesPart[w]) continue;
        b.tickIndex[w] = walks[w].size();
        walks[w].push_back(&b);
    }
    unstarted.push_back(&b);
}

void Scene::activated(SceneObject& o) {
    if (!live) return;
    start(o);
}

void Scene::deactivated(SceneObject& o) {
    if (!live) return;
    disableSubtree(o);
}

// Goes children first, the reverse of start(). Behaviours hear whenDisabled but keep their places
// in the walks, so switching an object off and on again does not change the tick order.
void Scene::disableSubtree(SceneObject& o) {
    for (SceneObject* ch : o.childObjects) disableSubtree(*ch);
    for (auto& c : o.parts) {
        if (!c->live) continue;
        c->live = false;
        if (auto* b = asBehaviour(c.get()))
            guardedCall(*b, "when disabled", [b] { b->whenDisabled(); });
        else
            disableComponent(*c);
    }
}

// Queues a handle and a due time on the game clock. At time 10, a delay of 2.5 is due at 12.5; a
// delay of zero or less becomes minus infinity, so the object goes at the next endOfFrame whatever
// the clock says.
void Scene::destroy(SceneObject& object, float delay) {
    if (!live) {
        destroyImmediately(object);
        return;
    }
    const double now = run.clock.timePrecise();
    const double due = delay > 0 ? now + double(delay) : -std::numeric_limits<double>::infinity();
    pendingDestroy.push_back({object.ref(), due});
}

// The trace comes first, while the tree is still whole. The object must then leave its parent,
// because freeSubtree unlinks the children below it but not the object it is given.
void Scene::destroyImmediately(SceneObject& object) {
    if (live && run.trace.on()) traceDestroyed(object, nullptr, false);
    object.leaveParent();
    freeSubtree(object);
}

void Scene::traceDestroyed(const SceneObject& o, const SceneObject* with, bool withScene) {
    // Destroyed alone, every object of the subtree gets a line: those it would have had too.
    if (!withScene) o.makeParts();
    // A line is written for the object whose destruction was asked for and for clone roots below
    // it. If object 5 holds a plain child 6 and a clone root 7, lines appear for 5 and 7, the
    // latter with "with" set to 5. When the whole scene goes, just the clone roots are written.
    if ((!with && !withScene) || o.cloneRoot) {
        nlohmann::json ev{{"id", o.id()}, {"name", o.objectName}, {"tag", o.objectTag}};
        if (!o.fromTemplate.empty()) ev["template"] = o.fromTemplate;
        ev["clone"] = o.cloneRoot;
        if (with) ev["with"] = with->id();
        if (withScene) ev["with_scene"] = sceneName;
        run.trace.event("destroyed", ev);
    }
    // The outermost object is handed down unchanged, so a clone root several levels deep names
    // that object and not its direct parent.
    const SceneObject* takenWith = withScene ? nullptr : with ? with : &o;
    for (const SceneObject* ch : o.childObjects) traceDestroyed(*ch, takenWith, withScene);
}

// Frees the children, last one first, then the object's own components and finally the object.
// Each child is unlinked before the recursion, so no parent keeps a pointer to a freed child.
void Scene::freeSubtree(SceneObject& o) {
    o.destroyMarked = true;
    while (!o.childObjects.empty()) {
        SceneObject* ch = o.childObjects.back();
        o.childObjects.pop_back();
        ch->parentObject = nullptr;
        freeSubtree(*ch);
    }
    for (auto& c : o.parts) {
        auto* b = asBehaviour(c.get());
        if (c->live) {
            c->live = false;
            // A scene being freed runs no more game code.
            if (!b)
                disableComponent(*c);
            else if (!tearingDown)
                guardedCall(*b, "when disabled", [b] { b->whenDisabled(); });
        }
        // Only a created behaviour was ever listed. Its scheduled calls and routines are cancelled
        // and its list entries set to null here, as these hold plain pointers that would outlive
        // it.
        if (b && b->created) {
            scheduled.cancel(*b);
            routineList.cancel(*b);
            if (b->listIndex < behaviours.size() && behaviours[b->listIndex] == b) {
                behaviours[b->listIndex] = nullptr;
                compactNeeded = true;
            }
            // The stored index alone does not show membership: it stays 0 for a walk the behaviour
            // never joined, where entry 0 belongs to another. Hence the comparison with the
            // pointer itself.
            for (int w = 0; w < kWalks; ++w)
                if (const size_t i = b->tickIndex[w]; i < walks[w].size() && walks[w][i] == b)
                    walks[w][i] = nullptr;
            std::replace(unstarted.begin(), unstarted.end(), b, static_cast<Behaviour*>(nullptr));
        }
    }
    if (!o.objectTag.empty()) std::erase(byTag[o.objectTag], &o);
    // Copied out because the object no longer exists after the reset. The handle is removed before
    // that, so references already read as gone while the components are being destructed.
    const uint32_t index = o.slot;
    run.objects.remove(o.handle);
    objects[index].reset();
    objects.release(index);
}

// Narrower than the handle's own get(): an object alive in another scene also gives null.
SceneObject* Scene::get(const ObjectRef& ref) const {
    SceneObject* o = ref.get();
    return o && &o->scene() == this ? o : nullptr;
}

// Expects the object to carry its new tag already. The object goes to the end of the new tag's
// list, so lookups return objects in the order they were tagged, not in tree order.
void Scene::tagChanged(SceneObject& o, const std::string& oldTag) {
    // Untagged objects are not indexed: nothing looks them up by tag.
    if (!oldTag.empty()) {
        auto it = byTag.find(oldTag);
        if (it != byTag.end()) std::erase(it->second, &o);
    }
    if (!o.objectTag.empty()) byTag[o.objectTag].push_back(&o);
}

ObjectRef Scene::findWithTag(const std::string& tag) const {
    auto it = byTag.find(tag);
    if (it == byTag.end()) return {};
    for (SceneObject* o : it->second)
        if (o->hierarchyActive) return o->ref();
    return {};
}

std::vector<ObjectRef> Scene::findAllWithTag(const std::string& tag) const {
    std::vector<ObjectRef> out;
    auto it = byTag.find(tag);
    if (it == byTag.end()) return out;
    for (SceneObject* o : it->second)
        if (o->hierarchyActive) out.push_back(o->ref());
    return out;
}

// Sorted by id because pool slots are reused: an object with id 90 may sit in slot 2, before one
// with id 10 in slot 3. Ids restore the order of making.
std::vector<SceneObject*> Scene::roots() const {
    std::vector<SceneObject*> out;
    for (auto& o : objects.all())
        if (o && !o->parentObject) out.push_back(o.get());
    std::sort(out.begin(), out.end(),
              [](const SceneObject* a, const SceneObject* b) { return a->id() < b->id(); });
    return out;
}

// For "Arena/Gate/Lamp" the root is "Arena" and "Gate/Lamp" is searched below it. Only the first
// root of that name is tried, the one with the lowest id, even when the rest of the path is not
// found there. Inactive roots count too.
SceneObject* Scene::findByPath(const std::string& path) const {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (SceneObject* r : roots())
        if (r->objectName == first)
            return slash == std::string::npos ? r : r->findDescendant(path.substr(slash + 1));
    return nullptr;
}

namespace {
// Null is the gap left by a freed behaviour. One that has not had its first-tick call yet, or is
// disabled, is passed over but keeps its place.
bool ticks(const Behaviour* b) {
    return b && b->isStarted() && b->isLive();
}
}  // namespace

void Scene::runPhysicsTicks() {
    const std::vector<Behaviour*>& walk = walks[kPhysicsWalk];
    // The length is fixed before the walk, so behaviours added by the ticks wait for the next one.
    // Going by index keeps the walk valid when such an addition makes the vector reallocate.
    const size_t n = walk.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = walk[i];
        if (ticks(b)) guardedCall(*b, "physics tick", [b] { b->physicsTick(); });
    }
}

// Takes the whole waiting list at once, so behaviours created by these calls land in a fresh list
// and are handled the next time this runs.
void Scene::runBeforeFirstTicks() {
    std::vector<Behaviour*> due;
    due.swap(unstarted);
    for (size_t i = 0; i < due.size(); ++i) {
        Behaviour* b = due[i];
        if (!b) continue;
        if (!b->isLive()) {
            unstarted.push_back(b);  // waits until its object is active again
            continue;
        }
        // Set before the call, so beforeFirstTick is not repeated, however the call ends.
        b->started = true;
        // The call may destroy objects, but freeing waits for the end of the frame.
        guardedCall(*b, "before the first frame tick", [b] { b->beforeFirstTick(); });
    }
}

// Starts just the live behaviours that have a menu tick, ahead of the others. From a waiting list
// A, M, B, where M alone has one, M is started and A, B remain in that order.
void Scene::runBeforeFirstMenuTicks() {
    std::vector<Behaviour*> due;
    for (Behaviour*& b : unstarted)
        if (b && b->isLive() && b->type().menuTicks) {
            due.push_back(b);
            b = nullptr;  // the rest keep their order
        }
    if (due.empty()) return;
    std::erase(unstarted, nullptr);
    for (Behaviour* b : due) {
        // An earlier one's call may have put this one's object away.
        if (!b->isLive()) {
            unstarted.push_back(b);
            continue;
        }
        b->started = true;
        guardedCall(*b, "before the first frame tick", [b] { b->beforeFirstTick(); });
    }
}

void Scene::runFrameTicks() {
    const std::vector<Behaviour*>& walk = walks[kFrameWalk];
    const size_t n = walk.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = walk[i];
        // Asked at each behaviour's turn, not once for the frame, so one disabled by an earlier
        // tick in the same walk is skipped.
        if (ticks(b)) guardedCall(*b, "frame tick", [b] { b->frameTick(); });
    }
}

void Scene::runMenuTicks(float realSeconds) {
    const std::vector<Behaviour*>& walk = walks[kMenuWalk];
    const size_t n = walk.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = walk[i];
        if (ticks(b)) guardedCall(*b, "menu tick", [b, realSeconds] { b->menuTick(realSeconds); });
    }
}

void Scene::runScheduledCalls() {
    scheduled.runDue(run.clock.timePrecise(), [&](const Scheduler::Entry& e) { e.call(); });
}

void Scene::runRoutines() {
    routineList.resumeAll([&](Behaviour& b, const std::function<bool()>& step) {
        // Starts as false, so a step that does not run to its end reports nothing more to do.
        bool more = false;
        guardedCall(b, "routine", [&] { more = step(); });
        return more;
    });
}

void Scene::tellLeaving() {
    if (leavingTold) return;
    // Set before anyone is told, so a whenLeaving that itself asks for a load or for quitting does
    // not start a second round.
    leavingTold = true;
    // Taken first: a behaviour may clone or destroy while it is told.
    std::vector<ObjectRef> live;
    forEachObject([&](SceneObject& o) {
        if (o.activeInHierarchy()) live.push_back(o.ref());
    });
    for (const ObjectRef& ref : live) {
        SceneObject* o = ref.get();
        if (!o) continue;
        std::vector<Behaviour*> told;
        for (const auto& c : o->components())
            if (auto* b = asBehaviour(c.get()); b && b->isLive()) told.push_back(b);
        for (Behaviour* b : told) guardedCall(*b, "when leaving", [b] { b->whenLeaving(); });
    }
}

// Nothing is looked up yet. The target and the operation are resolved in runQueuedCalls, so an
// object lost in the meantime is reported there.
void Scene::callByName(const ObjectRef& target, std::string operation, CallReach reach,
                       const char* asker) {
    callQueue.push_back({target, std::move(operation), reach, asker});
}

namespace {
// The live behaviours of `o` that offer `operation`, in the order they were added.
void offering(const SceneObject& o, const std::string& operation, std::vector<Behaviour*>& out) {
    for (const auto& c : o.components())
        if (auto* b = asBehaviour(c.get()); b && b->isLive() && b->type().operation(operation))
            out.push_back(b);
}
}  // namespace

void Scene::runQueuedCalls() {
    // Calls made by the calls run here wait for the next frame, so a pair of operations that
    // call each other cannot hold the frame up.
    std::vector<QueuedCall> due;
    due.swap(callQueue);
    for (const QueuedCall& call : due) {
        std::vector<Behaviour*> callees;
        SceneObject* target = call.target.get();
        std::string where = "the scene";
        switch (call.reach) {
            case CallReach::Everywhere:
                // This reach ignores the target, which may be empty, and gathers callees from
                // every active object of the scene.
                forEachObject([&](SceneObject& o) {
                    if (o.activeInHierarchy()) offering(o, call.operation, callees);
                });
                break;
            case CallReach::Object:
            case CallReach::Nearest:
                if (!target || &target->scene() != this) {
                    run.reports.contentFailure(
                        "call by name", "", call.asker,
                        "\"" + call.operation + "\" for an object that is gone");
                    continue;
                }
                where = "\"" + target->name() + "\"";
                // Object looks at the target alone; Nearest climbs until some object has a live
                // behaviour offering the operation. For a lamp under a post that offers it,
                // Nearest called on the lamp finds the post, while Object finds nothing.
                for (SceneObject* o = target; o && callees.empty(); o = o->parent()) {
                    offering(*o, call.operation, callees);
                    if (call.reach == CallReach::Object) break;
                }
                break;
        }
        // Disabled behaviours were not gathered, so an operation offered only by those is reported
        // as well. The report names the object the search began at, even after climbing.
        if (callees.empty()) {
            run.reports.contentFailure(
                "call by name", target ? target->name() : "", call.asker,
                "no active behaviour offers \"" + call.operation + "\" on " + where,
                target ? target->templateName() : "");
            continue;
        }
        // Collected first: an operation may switch other objects on or off.
        for (Behaviour* b : callees)
            if (b->isLive()) invoke(*b, *b->type().operation(call.operation), "name");
    }
}

// The trace line comes before the call, so whatever the operation causes is recorded after it.
void Scene::invoke(Behaviour& b, const OperationDecl& op, const char* by) {
    if (run.trace.on())
        run.trace.event(
            "call",
            {{"id", b.object().id()}, {"class", b.typeName()}, {"operation", op.name}, {"by", by}});
    guardedCall(b, op.name.c_str(), [&] { op.call(b); });
}

// Frees what is due, then closes the gaps this left in the lists. An object queued twice, or along
// with its parent, is freed once: its handle is dead at the second turn and gives null.
void Scene::endOfFrame() {
    if (!pendingDestroy.empty()) {
        // Split in place, both parts in the order asked; the due part goes to a list kept
        // between frames, so an ordinary frame allocates nothing here.
        const double now = run.clock.timePrecise();
        dueDestroy.clear();
        // With A due, B later and C due, A and C move to the due list and B slides to the front.
        // The write position never passes the read position, so no unread entry is overwritten.
        size_t kept = 0;
        for (const PendingDestroy& p : pendingDestroy) {
            if (p.due <= now + Scheduler::kDueSlack)
                dueDestroy.push_back(p);
            else
                pendingDestroy[kept++] = p;
        }
        pendingDestroy.resize(kept);
        // Freeing may ask for more destruction (into pendingDestroy), never for this list.
        for (size_t i = 0; i < dueDestroy.size(); ++i)
            if (SceneObject* o = dueDestroy[i].ref.get()) destroyImmediately(*o);
        dueDestroy.clear();
    }
    if (compactNeeded) compactLists();
}

// Squeezes out null entries while keeping the order, which is the order ticks run in. Every moved
// entry gets its new index: from A, null, C, the index of C goes from 2 to 1. With a stale index,
// freeSubtree would miss the entry and leave a pointer to a freed behaviour.
void Scene::compactLists() {
    size_t w = 0;
    for (size_t r = 0; r < behaviours.size(); ++r) {
        if (!behaviours[r]) continue;
        behaviours[w] = behaviours[r];
        behaviours[w]->listIndex = w;
        ++w;
    }
    behaviours.resize(w);
    for (int w = 0; w < kWalks; ++w) {
        size_t k = 0;
        for (Behaviour* b : walks[w]) {
            if (!b) continue;
            b->tickIndex[w] = k;
            walks[w][k++] = b;
        }
        walks[w].resize(k);
    }
    std::erase(unstarted, nullptr);
    for (auto& [type, list] : liveLists) {
        // The flag spares lists that lost no member since the last pass.
        if (!list.holes) continue;
        size_t k = 0;
        for (Component* c : list.members) {
            if (!c) continue;
            c->listSlot = uint32_t(k);
            list.members[k++] = c;
        }
        list.members.resize(k);
        list.holes = false;
    }
    compactNeeded = false;
}

void Scene::guarded(Behaviour& b, const char* step, const std::function<void()>& call) {
    guardedCall(b, step, call);
}

// The object's name and template are read through the behaviour, so it must still be attached to
// its object when this is called.
void Scene::reportFailure(Behaviour& b, const char* step, const std::string& what) {
    run.reports.contentFailure(b.typeName(), b.object().name(), step, what,
                               b.object().templateName());
}

}  // namespace vr
