/*
 * Clones the puff template at the holder's position and rotation on each call, and gives each
 * clone its own two-second life.
 */
#include "frontend/StageRunPuff.h"

#include "platform/core/Reports.h"
#include "platform/scene/Scene.h"

namespace vr {

VR_BEHAVIOUR(StageRunPuff, s) {
    s.field("RunPuffObject", &StageRunPuff::RunPuffObject);
    s.op("RunPuff", &StageRunPuff::RunPuff);
}

namespace {
// Longer than the puff's particles live.
constexpr float kPuffLifetime = 2;
}  // namespace

void StageRunPuff::RunPuff() {
    // Tested first because the clone below dereferences the template.
    if (!RunPuffObject) failContent("RunPuffObject is not set");
    scene().clone(*RunPuffObject, object().position(), object().rotation())->destroy(kPuffLifetime);
}

}  // namespace vr
