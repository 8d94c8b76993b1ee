#include "platform/physics/CapsuleBox.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vr {

std::optional<CapsuleBoxContact> capsuleBoxContact(Vec3 a, Vec3 b, float radius,
                                                   const RoundedBox& box) {
    const glm::mat3 toLocal = glm::transpose(box.axes);
    const Vec3 la = toLocal * (a - box.center);
    const Vec3 d = toLocal * (b - a);
    const Vec3 h = glm::max(box.halfExtents - Vec3(box.rounding), Vec3(0));

    // The squared gap between the segment's point at t and the inner box is a sum over the
    // axes of (how far the point is past a face)^2: convex, and quadratic between the values
    // of t where the point crosses a face's plane. The least of each piece's minimum is exact.
    std::array<float, 8> cuts{};
    size_t n = 0;
    cuts[n++] = 0;
    cuts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (const float side : {-h[i], h[i]}) {
            const float t = (side - la[i]) / d[i];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    std::sort(cuts.begin(), cuts.begin() + long(n));
    float best = 0, bestGap = INFINITY;
    for (size_t k = 0; k + 1 < n; ++k) {
        const float t0 = cuts[k], t1 = cuts[k + 1];
        const float mid = 0.5f * (t0 + t1);
        // gap^2 = A t^2 + B t + C on this piece.
        float qa = 0, qb = 0, qc = 0;
        for (int i = 0; i < 3; ++i) {
            const float x = la[i] + mid * d[i];
            if (std::fabs(x) <= h[i]) continue;
            const float c = la[i] - (x > 0 ? h[i] : -h[i]);
            qa += d[i] * d[i];
            qb += 2 * d[i] * c;
            qc += c * c;
        }
        const float t = qa > 0 ? std::clamp(-qb / (2 * qa), t0, t1) : t0;
        const float gap = (qa * t + qb) * t + qc;
        if (gap < bestGap) {
            bestGap = gap;
            best = t;
        }
    }

    const Vec3 onSegment = la + best * d;
    const Vec3 onBox = glm::clamp(onSegment, -h, h);
    const Vec3 apart = onSegment - onBox;
    const float gap = glm::length(apart);
    if (gap < kCapsuleBoxDeep) return std::nullopt;
    const Vec3 normal = apart / gap;
    CapsuleBoxContact out;
    out.normal = box.axes * normal;
    out.distance = gap - radius - box.rounding;
    out.point = box.center + box.axes * (onBox + box.rounding * normal);
    return out;
}

std::optional<RayBoxHit> rayBoxHit(Vec3 from, Vec3 to, const RoundedBox& box) {
    const glm::mat3 toLocal = glm::transpose(box.axes);
    const Vec3 la = toLocal * (from - box.center);
    const Vec3 d = toLocal * (to - from);
    const Vec3 h = box.halfExtents;
    // The stretch of the ray between each pair of opposite faces; the last face it crosses
    // into is where it enters.
    float enter = -INFINITY, leave = INFINITY;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (std::fabs(la[i]) > h[i]) return std::nullopt;
            continue;
        }
        float t0 = (-h[i] - la[i]) / d[i], t1 = (h[i] - la[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        leave = std::min(leave, t1);
    }
    if (axis < 0 || enter < 0 || enter > 1 || enter > leave) return std::nullopt;
    Vec3 at = la + enter * d;
    // On the face it enters by, however the division rounded.
    at[axis] = d[axis] > 0 ? -h[axis] : h[axis];
    Vec3 normal(0);
    normal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    RayBoxHit out;
    out.fraction = enter;
    out.point = box.center + box.axes * at;
    out.normal = box.axes * normal;
    return out;
}

}  // namespace vr
