#pragma once
// A keyframed curve evaluated with cubic Hermite segments. Outside the key range the curve holds
// the value of the nearest end key (it clamps); an empty curve evaluates to 0.
#include <vector>

namespace vr {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class ResponseCurve {
public:
    ResponseCurve() = default;
    explicit ResponseCurve(std::vector<CurveKey> keys);
    // Keys from (time, value) pairs with tangents that make the curve smooth (Catmull-Rom style).
    static ResponseCurve smooth(const std::vector<std::pair<float, float>>& points);
    static ResponseCurve linear(float t0, float v0, float t1, float v1);

    float evaluate(float t) const;
    const std::vector<CurveKey>& keyframes() const { return keys; }

private:
    std::vector<CurveKey> keys;  // sorted by time
};

}  // namespace vr
