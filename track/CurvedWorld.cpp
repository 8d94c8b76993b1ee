#include "track/CurvedWorld.h"

#include "platform/app/Runtime.h"

namespace vr {

VR_BEHAVIOUR(CurvedWorld, s) {
    s.field("Curvature", &CurvedWorld::Curvature).internal("CurvatureID", &CurvedWorld::CurvatureID);
}

void CurvedWorld::whenEnabled() { CurvatureID = runtime().graphics().properties.id("_Curvature"); }

void CurvedWorld::frameTick() {
    runtime().graphics().setGlobalVector(CurvatureID, Vec4(Curvature, 0));
}

}  // namespace vr
