#pragma once
// The HUD's REPLAY mark: its object shows only while a kept run is played back (WATCH, or the
// title's attract mode), so a watcher never takes the run for their own.
#include "platform/scene/Schema.h"

namespace vr {

class ReplayMark : public BehaviourOf<ReplayMark> {
public:
    static constexpr const char* kTypeName = "ReplayMark";
    static const BehaviourType* registeredType;

    void whenCreated() override;
};

}  // namespace vr
