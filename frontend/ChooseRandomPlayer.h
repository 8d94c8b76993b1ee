#pragma once
// The title scene's character holder: picks the sky and one of the 99 characters when the scene
// is created, shows it, and stores its index so the run shows the same one.
#include <vector>

#include "platform/scene/Assets.h"
#include "platform/scene/Schema.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {

class ChooseRandomPlayer : public BehaviourOf<ChooseRandomPlayer> {
public:
    static constexpr const char* kTypeName = "ChooseRandomPlayer";
    static const BehaviourType* registeredType;
    // The run scene's player object holds the same characters in the same order.
    static constexpr int kCharacterCount = PlayerScriptPlatformer::kCharacterCount;

    int TheChosenPlayer = 0;
    std::vector<MaterialRef> Skybox;  // at least 1

    void whenCreated() override;
};

}  // namespace vr
