#include "platform/physics/CharacterMover.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/physics/MoverSolver.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneObject.h"

namespace vr {

namespace {
constexpr int kSlideIterations = 5;
constexpr float kMinMove = 1e-5f;
constexpr float kMinSkin = 1e-3f;

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}
}  // namespace

CharacterMover::CharacterMover() {
    shape = ColliderShape::Capsule;
    radius = 0.5f;
    height = 2.0f;
    isTrigger = false;
}

bool CharacterMover::walkable(Vec3 normal) const {
    return normal.y >= std::cos(glm::radians(slopeLimit)) - 1e-4f;
}

CharacterMover::Slide CharacterMover::slide(Vec3 from, Vec3 displacement) const {
    PhysicsWorld& world = object().scene().service<PhysicsWorld>();
    const float skin = std::max(skinWidth, kMinSkin);
    // A surface counts as touched when the move would end within half a skin more than the
    // skin of it, so standing still or walking level on ground keeps the contact.
    const float touch = 0.5f * skin;
    const float halfHeight = 0.5f * scaledShape(*this, object().lossyScale()).height;
    Slide out;
    Vec3 pos = from;
    const Vec3 target = from + displacement;
    std::vector<MoverContact> contacts;
    std::vector<MoverPlane> planes;
    for (int i = 0; i < kSlideIterations; ++i) {
        contacts.clear();
        world.moverContacts(*this, pos, 2 * skin, contacts);
        planes.clear();
        const Vec3 wanted = target - pos;
        const float bottom = pos.y - halfHeight;
        for (const MoverContact& c : contacts) {
            // An edge no higher than the step offset above the capsule's bottom, met while on
            // ground, is a step: the capsule rides up over it and still stands.
            const bool step = grounded && c.normal.y > 0 && c.point.y <= bottom + stepOffset;
            const bool ground = walkable(c.normal) || step;
            MoverPlane p{c.normal, c.separation - skin};
            // Anything else too steep to stand on is a wall: it stops the mover but never
            // lifts it, so steep slopes and high ledges cannot be climbed by sliding up them.
            const Vec3 across = flat(c.normal);
            if (!ground && c.normal.y > 0 && glm::length(across) > 1e-4f)
                p.normal = glm::normalize(across);
            planes.push_back(p);
            if (ground && glm::dot(p.normal, wanted) + p.offset < touch) out.ground = true;
        }
        const Vec3 delta = solveMoverPlanes(wanted, planes).delta;
        const float length = glm::length(delta);
        if (length < kMinMove) break;
        // Surfaces farther than the contact reach are caught by the sweep, so a long move
        // cannot pass through a thin wall.
        const MoverSweep hit = world.sweepMover(*this, pos, pos + delta);
        if (!hit.hit) {
            pos += delta;
            break;
        }
        pos += delta * (std::max(0.0f, hit.fraction * length - skin) / length);
        if (walkable(hit.normal)) out.ground = true;
    }
    out.center = pos;
    return out;
}

void CharacterMover::move(Vec3 displacement) {
    if (!physicsHandle.joined()) {
        grounded = false;
        return;
    }
    PhysicsWorld& world = object().scene().service<PhysicsWorld>();
    world.syncStaticColliders();
    const Vec3 start = world.moverCenter(*this);
    const Slide result = slide(start, displacement);
    grounded = result.ground;
    SceneObject& o = object();
    o.setPosition(o.position() + (result.center - start));
    world.moverMoved(*this);
}

void CharacterMover::onEnable() {
    grounded = false;
    object().scene().service<PhysicsWorld>().addMover(*this);
}

void CharacterMover::onDisable() {
    grounded = false;
    object().scene().service<PhysicsWorld>().removeMover(*this);
}

}  // namespace vr
