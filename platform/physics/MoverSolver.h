#pragma once
// The plane solver of the character mover's collide-and-slide: given where the mover wants to go
// and the surfaces around it, find the nearest displacement that keeps clear of every surface.
// Pure, so it can be tested without a world.
#include <span>

#include "platform/core/Math.h"

namespace vr {

// A surface near the mover: the displacement d must keep dot(normal, d) + offset >= 0. With
// offset = (distance to the surface) - (skin to keep), that is "end no closer than the skin";
// a negative offset (already too close, or inside) pushes the mover out.
struct MoverPlane {
    Vec3 normal{0, 1, 0};
    float offset = 0;
};

struct PlaneSolution {
    Vec3 delta{0};
    // Whether every plane is met within the tolerance (false only for planes that contradict
    // each other, e.g. a mover squeezed between two walls closer than its size).
    bool satisfied = true;
};

// Projects `target` onto the region that every plane allows, staying as close to it as the
// planes let. Each plane pushes only outward; pushes that a later plane makes unnecessary are
// taken back, so sliding into a corner keeps the motion along the crease.
PlaneSolution solveMoverPlanes(Vec3 target, std::span<const MoverPlane> planes);

}  // namespace vr
