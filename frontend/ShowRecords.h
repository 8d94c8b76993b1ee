#pragma once
// The title scene's records line: the best level reached, the obstacles destroyed in all and
// the runs played (see run/RunRecords.h), on the text display of its own object, when the scene
// is created. Before the first run has ended there is nothing to show, and the line stays empty.
#include "platform/scene/Schema.h"

namespace vr {

class ShowRecords : public BehaviourOf<ShowRecords> {
public:
    static constexpr const char* kTypeName = "ShowRecords";
    static const BehaviourType* registeredType;

    void whenCreated() override;
};

}  // namespace vr
