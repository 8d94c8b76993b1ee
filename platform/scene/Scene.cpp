#include "platform/scene/Scene.h"

#include <algorithm>
#include <limits>

#include "platform/app/Runtime.h"
#include "platform/core/Scheduler.h"
#include "platform/scene/Schema.h"

namespace vr {

ObjectRef RefRemap::map(const ObjectRef& ref) const {
    if (ref.scene != from || !from) return ref;
    auto it = slots.find(ref.index);
    return it == slots.end() ? ref : it->second;
}

Scene::Scene(Runtime* runtime, std::string name, bool isLive)
    : rt(runtime), sceneName(std::move(name)), live(isLive && runtime != nullptr) {}

Scene::~Scene() { retire(); }

void Scene::retire() {
    // Teardown: every object leaves, so physics and audio let go of them; no reports.
    for (SceneObject* root : roots()) freeSubtree(*root);
    std::vector<Slot>().swap(slots);
    std::vector<uint32_t>().swap(freeSlots);
    std::vector<Behaviour*>().swap(behaviours);
    std::vector<Behaviour*>().swap(unstarted);
    std::vector<PendingDestroy>().swap(pendingDestroy);
    byTag.clear();
    compactNeeded = false;
}

Runtime& Scene::runtime() const { return *rt; }

SceneObject& Scene::allocate(const std::string& name) {
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = uint32_t(slots.size());
        slots.emplace_back();
    }
    static_assert(sizeof(uint64_t) == 8);
    const uint64_t id = rt ? rt->nextObjectId() : uint64_t(slots.size()) * 0x100000000ull + index;
    slots[index].object = std::make_unique<SceneObject>(*this, index, id);
    ++liveCount;
    SceneObject& o = *slots[index].object;
    o.objectName = name;
    return o;
}

SceneObject& Scene::create(const std::string& name, SceneObject* parent) {
    SceneObject& o = allocate(name);
    if (parent) {
        o.parentObject = parent;
        parent->childObjects.push_back(&o);
        o.hierarchyActive = parent->hierarchyActive && o.selfActive;
    }
    return o;
}

SceneObject& Scene::copyTree(const SceneObject& proto, SceneObject* parent) {
    RefRemap remap;
    remap.from = &proto.scene();
    SceneObject& root = create(proto.objectName, parent);
    remap.slots[proto.slot] = root.ref();
    copyChildren(proto, root, remap);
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

void Scene::copyChildren(const SceneObject& proto, SceneObject& copy, RefRemap& remap) {
    copy.setTag(proto.objectTag);
    copy.fromTemplate = proto.fromTemplate;
    copy.selfActive = proto.selfActive;
    copy.hierarchyActive = copy.selfActive && (!copy.parentObject || copy.parentObject->hierarchyActive);
    copy.localPos = proto.localPos;
    copy.localRot = proto.localRot;
    copy.localScl = proto.localScl;
    copy.parts.reserve(proto.parts.size());
    for (const auto& c : proto.parts) copy.attach(c->clone());
    for (const SceneObject* ch : proto.childObjects) {
        SceneObject& cc = create(ch->objectName, &copy);
        remap.slots[ch->slot] = cc.ref();
        copyChildren(*ch, cc, remap);
    }
}

ObjectRef Scene::clone(const Template& tmpl, Vec3 position, const Quat& rotation) {
    SceneObject* proto = tmpl.root.get();
    if (!proto) failContent("template \"" + tmpl.name + "\" has no prototype");
    SceneObject& root = copyTree(*proto, nullptr);
    root.fromTemplate = tmpl.name;
    root.localPos = position;
    root.localRot = glm::normalize(rotation);
    const ObjectRef ref = root.ref();
    if (live && rt->trace().on()) {
        rt->trace().event("clone", {{"id", root.id()},
                                    {"template", tmpl.name},
                                    {"position", {position.x, position.y, position.z}},
                                    {"parent", nullptr}});
    }
    start(root);
    return ref;
}

void Scene::start(SceneObject& root) {
    if (!live) return;
    const ObjectRef ref = root.ref();
    if (root.hierarchyActive) enableObject(root);
    // Index loops: creation code may add children (and new objects) while we walk.
    for (size_t i = 0; ref.get() && i < root.childObjects.size(); ++i) {
        SceneObject* ch = root.childObjects[i];
        if (ch->hierarchyActive) start(*ch);
    }
}

void Scene::enableObject(SceneObject& o) {
    const ObjectRef ref = o.ref();
    for (size_t i = 0; i < o.parts.size(); ++i) {
        Component* c = o.parts[i].get();
        if (c->live) continue;
        if (!ref.get() || !o.hierarchyActive) return;
        c->live = true;
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
            if (!b->created) {
                b->created = true;
                listBehaviour(*b);
                guardedCall(*b, "when created", [b] { b->whenCreated(); });
            }
            if (ref.get() && b->live) guardedCall(*b, "when enabled", [b] { b->whenEnabled(); });
        } else {
            c->onEnable();
        }
    }
}

void Scene::listBehaviour(Behaviour& b) {
    b.order = nextOrder++;
    b.listIndex = behaviours.size();
    behaviours.push_back(&b);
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

void Scene::disableSubtree(SceneObject& o) {
    for (SceneObject* ch : o.childObjects) disableSubtree(*ch);
    for (auto& c : o.parts) {
        if (!c->live) continue;
        c->live = false;
        if (!dynamic_cast<Behaviour*>(c.get())) c->onDisable();
    }
}

void Scene::destroy(SceneObject& object, float delay) {
    if (!live) {
        destroyImmediately(object);
        return;
    }
    const double now = rt->clock().timePrecise();
    const double due = delay > 0 ? now + double(delay) : -std::numeric_limits<double>::infinity();
    pendingDestroy.push_back({object.ref(), due});
}

void Scene::destroyImmediately(SceneObject& object) {
    if (live && rt->trace().on()) {
        nlohmann::json ev{{"id", object.id()}, {"name", object.objectName}, {"tag", object.objectTag}};
        if (!object.fromTemplate.empty()) ev["template"] = object.fromTemplate;
        rt->trace().event("destroyed", ev);
    }
    if (object.parentObject) {
        auto& sib = object.parentObject->childObjects;
        sib.erase(std::remove(sib.begin(), sib.end(), &object), sib.end());
        object.parentObject = nullptr;
    }
    freeSubtree(object);
}

void Scene::freeSubtree(SceneObject& o) {
    o.destroyMarked = true;
    while (!o.childObjects.empty()) {
        SceneObject* ch = o.childObjects.back();
        o.childObjects.pop_back();
        ch->parentObject = nullptr;
        freeSubtree(*ch);
    }
    for (auto& c : o.parts) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (c->live && !b) c->onDisable();
        c->live = false;
        if (b && b->created) {
            if (rt) {
                rt->scheduler().cancel(*b);
                rt->routines().cancel(*b);
            }
            if (b->listIndex < behaviours.size() && behaviours[b->listIndex] == b) {
                behaviours[b->listIndex] = nullptr;
                compactNeeded = true;
            }
            std::replace(unstarted.begin(), unstarted.end(), b, static_cast<Behaviour*>(nullptr));
        }
    }
    if (!o.objectTag.empty()) std::erase(byTag[o.objectTag], &o);
    Slot& s = slots[o.slot];
    const uint32_t index = o.slot;
    s.object.reset();
    ++s.generation;
    freeSlots.push_back(index);
    --liveCount;
}

SceneObject* Scene::get(const ObjectRef& ref) const {
    return ref.scene == this ? ref.get() : nullptr;
}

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

std::vector<SceneObject*> Scene::roots() const {
    std::vector<SceneObject*> out;
    for (auto& s : slots)
        if (s.object && !s.object->parentObject) out.push_back(s.object.get());
    std::sort(out.begin(), out.end(),
              [](const SceneObject* a, const SceneObject* b) { return a->id() < b->id(); });
    return out;
}

SceneObject* Scene::findByPath(const std::string& path) const {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (SceneObject* r : roots())
        if (r->objectName == first)
            return slash == std::string::npos ? r : r->findDescendant(path.substr(slash + 1));
    return nullptr;
}

namespace {
bool ticks(const Behaviour* b) { return b && b->isStarted() && b->isLive(); }
}  // namespace

void Scene::runPhysicsTicks() {
    const size_t n = behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours[i];
        if (ticks(b)) guardedCall(*b, "physics tick", [b] { b->physicsTick(); });
    }
}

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
        b->started = true;
        // The call may destroy objects, but freeing waits for the end of the frame.
        guardedCall(*b, "before the first frame tick", [b] { b->beforeFirstTick(); });
    }
}

void Scene::runFrameTicks() {
    const size_t n = behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours[i];
        if (ticks(b)) guardedCall(*b, "frame tick", [b] { b->frameTick(); });
    }
}

void Scene::endOfFrame(double now) {
    if (!pendingDestroy.empty()) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& p : pendingDestroy)
            (p.due <= now + Scheduler::kDueSlack ? due : later).push_back(p);
        pendingDestroy.swap(later);
        for (auto& p : due)
            if (SceneObject* o = p.ref.get()) destroyImmediately(*o);
    }
    if (compactNeeded) {
        size_t w = 0;
        for (size_t r = 0; r < behaviours.size(); ++r) {
            if (!behaviours[r]) continue;
            behaviours[w] = behaviours[r];
            behaviours[w]->listIndex = w;
            ++w;
        }
        behaviours.resize(w);
        std::erase(unstarted, nullptr);
        compactNeeded = false;
    }
}

void Scene::guarded(Behaviour& b, const char* step, const std::function<void()>& call) {
    guardedCall(b, step, call);
}

void Scene::reportFailure(Behaviour& b, const char* step, const std::string& what) {
    if (rt) rt->reports().contentFailure(b.typeName(), b.object().name(), step, what);
}

}  // namespace vr
