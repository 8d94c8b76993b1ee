#include "platform/physics/CharacterMover.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/physics/MoverSolver.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace vr {

namespace {
constexpr int kSlideIterations = 5;
constexpr float kMinMove = 1e-5f;
constexpr float kMinSkin = 1e-3f;
// How far past an edge, into its own piece, the surface that carries the edge is looked for:
// beyond the rounding Bullet gives box edges.
constexpr float kEdgeLook = 0.1f;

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
    const ScaledShape shape = scaledShape(*this, object().lossyScale());
    const float halfHeight = 0.5f * shape.height;
    Slide out;
    Vec3 pos = from;
    const Vec3 target = from + displacement;
    for (int i = 0; i < kSlideIterations; ++i) {
        contacts.clear();
        const Vec3 wanted = target - pos;
        // The solids a little beyond the move are found with the contacts, for the sweep.
        world.moverContacts(*this, pos, 2 * skin, contacts, &surroundings,
                            glm::length(wanted) + skin);
        planes.clear();
        const float bottom = pos.y - halfHeight;
        for (const MoverContact& c : contacts) {
            // An edge no higher than the step offset above the capsule's bottom, met while on
            // ground, is a step: the capsule rides up over it and still stands.
            const bool step = grounded && c.normal.y > 0 && c.point.y <= bottom + stepOffset;
            const bool ground = walkable(c.normal) || step;
            MoverPlane p{c.normal, c.separation - skin};
            // An edge below the capsule's bottom, such as the seam where two level pieces of
            // ground touch, is held to the surface it bounds: its rounded normal would trip the
            // mover up and back over a join it should not feel.
            if (ground && c.normal.y < 1 - 1e-4f && c.point.y <= bottom)
                if (const auto face = surfaceUnder(
                        world, c, pos - Vec3(0, halfHeight - shape.radius, 0), shape.radius))
                    p = {face->normal, face->offset - skin};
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
        const MoverSweep hit = world.sweepMover(*this, pos, pos + delta, &surroundings);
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

std::optional<MoverPlane> CharacterMover::surfaceUnder(PhysicsWorld& world, const MoverContact& c,
                                                       Vec3 lower, float radius) const {
    const Vec3 across = -flat(c.normal);
    if (glm::length(across) < 1e-4f) return std::nullopt;
    const Vec3 at = c.point + kEdgeLook * glm::normalize(across);
    const Vec3 up(0, 1, 0);
    const MoverSweep hit = world.rayForMover(*this, at + kEdgeLook * up, at - kEdgeLook * up);
    if (!hit.hit || !walkable(hit.normal)) return std::nullopt;
    // The gap between the capsule's lower sphere and the surface's plane.
    return MoverPlane{hit.normal, glm::dot(hit.normal, lower - hit.point) - radius};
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
