#pragma once
// The title character runs on the spot, and its run cycle asks for a dust puff at a foot strike
// as it does in the run; this answers it on the title stage, at the holder's feet.
#include "platform/scene/Assets.h"
#include "platform/scene/Schema.h"

namespace vr {

class StageRunPuff : public BehaviourOf<StageRunPuff> {
public:
    static constexpr const char* kTypeName = "StageRunPuff";
    static const BehaviourType* registeredType;

    TemplateRef RunPuffObject = nullptr;

    // Reached by name from the character's run animation.
    void RunPuff();
};

}  // namespace vr
