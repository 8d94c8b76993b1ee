/*
 * Keeps keys sorted by time and evaluates the cubic between the two around a given time. The
 * factories work out tangents and leave sorting to the constructor; the binary search in evaluate
 * relies on that order.
 */
#include "platform/core/ResponseCurve.h"

#include <algorithm>

namespace vr {

ResponseCurve::ResponseCurve(std::vector<CurveKey> k) : keys(std::move(k)) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

ResponseCurve ResponseCurve::smooth(const std::vector<std::pair<float, float>>& points) {
    std::vector<CurveKey> k;
    for (size_t i = 0; i < points.size(); ++i) {
        float tangent = 0;
        if (points.size() > 1) {
            // An end point stands in for its missing neighbour. For (0, 0), (1, 1), (3, 2) the
            // slopes are 1, 2/3 and 1/2.
            const auto& a = points[i == 0 ? 0 : i - 1];
            const auto& b = points[i + 1 < points.size() ? i + 1 : i];
            if (b.first != a.first) tangent = (b.second - a.second) / (b.first - a.first);
        }
        k.push_back({points[i].first, points[i].second, tangent, tangent});
    }
    return ResponseCurve(std::move(k));
}

ResponseCurve ResponseCurve::linear(float t0, float v0, float t1, float v1) {
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return ResponseCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

float ResponseCurve::evaluate(float t) const {
    if (keys.empty()) return 0;
    // Negated so that NaN also returns here; past both tests there is a key on each side of t.
    if (!(t > keys.front().time)) return keys.front().value;
    if (!(t < keys.back().time)) return keys.back().value;
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float x, const CurveKey& k) { return x < k.time; });
    const CurveKey& b = *it;
    const CurveKey& a = *(it - 1);
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    const float s = (t - a.time) / span;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are per unit of time while s runs from 0 to 1, hence the span factor: linear(0, 0,
    // 2, 4) at 1 gives 0.5 + 2 - 0.5 = 2.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace vr
