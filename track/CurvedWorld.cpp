/*
 * Looks up the shader property's id when enabled and writes Curvature under that id on every frame
 * tick, so a changed Curvature shows from the next tick on.
 */
#include "track/CurvedWorld.h"

#include "platform/scene/Scene.h"

namespace vr {

VR_BEHAVIOUR(CurvedWorld, s) {
    s.field("Curvature", &CurvedWorld::Curvature)
        .internal("CurvatureID", &CurvedWorld::CurvatureID);
}

void CurvedWorld::whenEnabled() {
    CurvatureID = scene().graphics().properties.id("_Curvature");
}

void CurvedWorld::frameTick() {
    scene().graphics().setGlobalVector(CurvatureID, Vec4(Curvature, 0));
}

}  // namespace vr
