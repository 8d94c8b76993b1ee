#pragma once
// The character mover: an upright capsule that moves its object with collision. move() goes as
// far as solid colliders allow and slides along what it meets; it never ends inside a solid and
// never passes through one, however far it is asked to go. Triggers never block it, but it
// enters and leaves them like any moving collider (it is a capsule collider of its object).
#include <optional>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/MoverSolver.h"
#include "platform/physics/PhysicsWorld.h"

namespace vr {

class PhysicsWorld;

class CharacterMover final : public ComponentOf<CharacterMover, Collider> {
public:
    static constexpr const char* kTypeName = "CharacterMover";

    // The capsule's radius, height and center are the Collider's; the shape is always a capsule.
    CharacterMover();

    // The gap kept between the capsule and solids, so the next move starts clear of them.
    float skinWidth = 0.08f;
    // Surfaces steeper than this (degrees from level) are walls, not ground.
    float slopeLimit = 45.0f;
    // Edges up to this high above the capsule's bottom are climbed while walking on ground.
    float stepOffset = 0.3f;

    // Moves the object by `displacement` (world units) as far as solids allow.
    void move(Vec3 displacement);
    // Whether the capsule's bottom touched a solid surface within the slope limit during the
    // last move.
    bool isGrounded() const { return grounded; }

    void onEnable() override;
    void onDisable() override;

private:
    struct Slide {
        Vec3 center{0};
        bool ground = false;
    };
    // One collide-and-slide from the capsule center `from` toward from + displacement.
    Slide slide(Vec3 from, Vec3 displacement) const;
    bool walkable(Vec3 normal) const;
    // The plane of the walkable surface that an edge contact bounds, if there is one, with
    // the gap to it of the capsule's lower sphere (center `lower`), before the skin is taken.
    std::optional<MoverPlane> surfaceUnder(PhysicsWorld& world, const MoverContact& c, Vec3 lower,
                                           float radius) const;

    bool grounded = false;
    // Kept between slides so a move does not allocate.
    mutable std::vector<MoverContact> contacts;
    mutable std::vector<MoverPlane> planes;
    mutable MoverSurroundings surroundings;
};

}  // namespace vr
