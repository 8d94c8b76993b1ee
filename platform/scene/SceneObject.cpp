/*
 * Keeps an object's tag, tree links, active flags and transform consistent with one another. World
 * transforms are worked out on demand from the parents' and kept; a change of the local transform
 * or the parent marks them stale down the tree. An activation change settles the flags of the
 * subtree, then hands the object to its owning scene. Walks down through the children first make
 * any parts put off by makePartsLater().
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>

#include "platform/scene/Scene.h"

namespace vr {

SceneObject::SceneObject(Scene& scene, uint32_t index, uint64_t id)
    : owner(&scene), slot(index), objectId(id) {}

SceneObject::~SceneObject() = default;

void SceneObject::setTag(const std::string& t) {
    if (t == objectTag) return;
    // The scene files objects by tag, so it is given the old tag to find the list this object is
    // leaving.
    std::string old = std::move(objectTag);
    objectTag = t;
    owner->tagChanged(*this, old);
}

void SceneObject::setActive(bool active) {
    if (active == selfActive) return;
    selfActive = active;
    const bool parentActive = parentObject ? parentObject->hierarchyActive : true;
    refreshActive(parentActive);
}

void SceneObject::refreshActive(bool parentActive) {
    const bool now = parentActive && selfActive;
    // Switching on a child of an inactive parent ends here: false && true is still false. Only
    // selfActive has changed, and it counts once the parent becomes active.
    if (now == hierarchyActive) return;
    // Flags first, for the whole subtree; then one walk that enables or disables.
    std::vector<SceneObject*> stack{this};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // A parent is popped before its children are pushed, so its flag is already the new one
        // here.
        const bool pa = o == this ? parentActive : o->parentObject->hierarchyActive;
        o->hierarchyActive = pa && o->selfActive;
        // Made before it is shown: its children then take the flag from it.
        if (o->hierarchyActive) o->makeParts();
        for (SceneObject* ch : o->childObjects) stack.push_back(ch);
    }
    if (now)
        owner->activated(*this);
    else
        owner->deactivated(*this);
}

SceneObject& SceneObject::child(int index) const {
    makeParts();
    if (index < 0 || index >= int(childObjects.size()))
        failContent("child index " + std::to_string(index) + " outside the " +
                    std::to_string(childObjects.size()) + " children of \"" + objectName + "\"");
    return *childObjects[size_t(index)];
}

SceneObject* SceneObject::findDescendant(const std::string& path) const {
    SceneObject* at = const_cast<SceneObject*>(this);
    if (path.empty() || path == ".") return at;
    size_t start = 0;
    // For "A/B" start goes 0, 2, 4 and the loop ends, as 4 > 3. A trailing slash, as in "A/",
    // gives one more round that looks for a child with an empty name.
    while (at && start <= path.size()) {
        at->makeParts();
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view part(path.data() + start, end - start);
        SceneObject* next = nullptr;
        for (SceneObject* ch : at->childObjects)
            if (ch->objectName == part) {
                next = ch;
                break;
            }
        at = next;
        start = end + 1;
    }
    return at;
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
    if (newParent == parentObject) return;
    for (SceneObject* p = newParent; p; p = p->parentObject)
        if (p == this) return;  // would make a loop
    // Read before the parent changes, since all three are worked out through the current parent.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    leaveParent();
    parentObject = newParent;
    if (newParent) newParent->childObjects.push_back(this);
    moved();
    // leaveParent() took it off the old parent's list. A watched object must be on the new one's
    // at once, even while stale, or the new parent's moves would go uncounted.
    if (watchers) listWithParent();
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        const Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1);
        // World size 6 under a parent of size 2 gives local 3; a zero parent axis takes the world
        // size undivided. No moved() is needed, as the matrix is still stale from the calls above.
        localScl = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                    ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    refreshActive(newParent ? newParent->hierarchyActive : true);
}

void SceneObject::leaveParent() {
    if (!parentObject) return;
    std::erase(parentObject->childObjects, this);
    if (listedWithParent) std::erase(parentObject->childrenToTell, this);
    listedWithParent = false;
    parentObject = nullptr;
}

Vec3 SceneObject::position() const {
    if (!parentObject) return localPos;
    return Vec3(parentObject->worldMatrix() * Vec4(localPos, 1.0f));
}

Quat SceneObject::composeRotation() const {
    // From the object up, as the rotations compose: a kept parent rotation times ours would
    // round differently.
    Quat q = localRot;
    for (const SceneObject* p = parentObject; p; p = p->parentObject) q = p->localRot * q;
    // Kept only beside a worked-out matrix, whose going stale (markStale) forgets it too.
    if (!worldStale) {
        worldRot = q;
        worldRotKnown = true;
    }
    return q;
}

Vec3 SceneObject::lossyScale() const {
    Vec3 s = localScl;
    // Multiplied axis by axis, ignoring how the parents are rotated.
    for (const SceneObject* p = parentObject; p; p = p->parentObject) s *= p->localScl;
    return s;
}

void SceneObject::workOutWorld() const {
    const Mat4 local = composeTransform(localPos, localRot, localScl);
    // Works out stale parents first, so a worked-out object never sits below a stale one; moved()
    // relies on this to stop early.
    worldCache = parentObject ? parentObject->worldMatrix() * local : local;
    worldStale = false;
    listWithParent();
}

std::atomic<uint32_t> SceneObject::watchedMoveCount{0};

void SceneObject::markStale() {
    worldStale = true;
    worldRotKnown = false;
    ++moveStamp;
    if (watchers) noteWatchedMove();
    // Each child told is stale after, so only the watched ones stay on the list.
    size_t kept = 0;
    for (SceneObject* ch : childrenToTell) {
        ch->moved();
        // Compacts in place. A child dropped here lists itself again when its matrix is next
        // worked out.
        if (ch->watchers)
            childrenToTell[kept++] = ch;
        else
            ch->listedWithParent = false;
    }
    childrenToTell.resize(kept);
}

void SceneObject::setPosition(Vec3 world) {
    localPos =
        parentObject ? Vec3(glm::inverse(parentObject->worldMatrix()) * Vec4(world, 1.0f)) : world;
    moved();
}

void SceneObject::setRotation(const Quat& world) {
    // World is parent times local, so the parent's inverse goes on the left.
    localRot = parentObject ? glm::normalize(glm::inverse(parentObject->rotation()) * world)
                            : glm::normalize(world);
    moved();
}

void SceneObject::rotate(Vec3 eulerDegrees) {
    // Multiplying on the right turns about the object's own axes; normalizing keeps rounding from
    // building up over repeated turns.
    localRot = glm::normalize(localRot * quatFromEuler(eulerDegrees));
    moved();
}

void SceneObject::translate(Vec3 ownAxes) {
    setPosition(position() + rotation() * ownAxes);
}

void SceneObject::lookAt(Vec3 point, Vec3 worldUp) {
    const Vec3 dir = point - position();
    // A point this close gives no usable direction, so the rotation stays as it was.
    if (glm::length(dir) < 1e-7f) return;
    setRotation(lookRotation(dir, worldUp));
}

void SceneObject::makePartsLater(std::shared_ptr<const LaterParts> maker, uint64_t ids,
                                 int levels) {
    auto l = std::make_unique<Later>();
    l->maker = std::move(maker);
    l->firstId = owner->objectTable().setIdsAside(ids);
    l->ids = ids;
    l->levels = levels;
    later = std::move(l);
}

void SceneObject::makeLaterParts() const {
    owner->makeParts(*const_cast<SceneObject*>(this));
}

Component& SceneObject::attach(std::unique_ptr<Component> c) {
    c->owner = this;
    parts.push_back(std::move(c));
    // The reference is to the component itself, so it outlasts any regrowth of the list.
    return *parts.back();
}

void SceneObject::destroy(float delay) {
    owner->destroy(*this, delay);
}

}  // namespace vr
