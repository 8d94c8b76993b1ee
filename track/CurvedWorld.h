#pragma once
// Keeps the global shader vector "_Curvature" set, so the shaders bend the world with distance.
#include "platform/core/Math.h"
#include "platform/scene/Schema.h"

namespace vr {

class CurvedWorld : public BehaviourOf<CurvedWorld> {
public:
    static constexpr const char* kTypeName = "CurvedWorld";
    static const BehaviourType* registeredType;
    Vec3 Curvature{0, 0.0005f, 0};
    int CurvatureID = 0;

    void whenEnabled() override;
    void frameTick() override;
};

}  // namespace vr
