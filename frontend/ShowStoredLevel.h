#pragma once
// The title scene's level text: shows the stored level the next run will play, on the text
// display of its own object, when the scene is created.
#include "platform/scene/Schema.h"

namespace vr {

class ShowStoredLevel : public BehaviourOf<ShowStoredLevel> {
public:
    static constexpr const char* kTypeName = "ShowStoredLevel";
    static const BehaviourType* registeredType;

    void whenCreated() override;
};

}  // namespace vr
