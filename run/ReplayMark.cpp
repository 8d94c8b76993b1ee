/*
 * Decides once, at creation, whether its object shows during this run.
 */
#include "run/ReplayMark.h"

#include "platform/scene/Scene.h"
#include "run/RunKinds.h"

namespace vr {

VR_BEHAVIOUR(ReplayMark, s) {}

void ReplayMark::whenCreated() {
    object().setActive(playingBack(scene()));
}

}  // namespace vr
