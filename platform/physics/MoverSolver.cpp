#include "platform/physics/MoverSolver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vr {

namespace {
constexpr int kMaxIterations = 24;
constexpr float kTolerance = 1e-6f;
// A mover meets a handful of surfaces at a time; more than this take the heap.
constexpr size_t kLocalPlanes = 16;
}  // namespace

PlaneSolution solveMoverPlanes(Vec3 target, std::span<const MoverPlane> planes) {
    PlaneSolution out;
    out.delta = target;
    if (planes.empty()) return out;
    // Accumulated push along each plane's normal; never negative, so no plane pulls.
    std::array<float, kLocalPlanes> local{};
    std::vector<float> many;
    if (planes.size() > local.size()) many.assign(planes.size(), 0.0f);
    float* push = many.empty() ? local.data() : many.data();
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        float moved = 0;
        for (size_t i = 0; i < planes.size(); ++i) {
            const MoverPlane& p = planes[i];
            const float separation = glm::dot(p.normal, out.delta) + p.offset;
            const float total = std::max(push[i] - separation, 0.0f);
            const float step = total - push[i];
            push[i] = total;
            out.delta += step * p.normal;
            moved += std::fabs(step);
        }
        if (moved < kTolerance) break;
    }
    for (const MoverPlane& p : planes)
        if (glm::dot(p.normal, out.delta) + p.offset < -1e-4f) out.satisfied = false;
    return out;
}

}  // namespace vr
