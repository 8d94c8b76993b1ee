#pragma once
// One track segment. At its creation it scatters items around itself; on every frame tick it
// watches the player and, once passed by 75 units along z, clones its successor 400 units ahead
// and destroys itself with everything it carries.
#include "platform/scene/Schema.h"

namespace vr {

class PlayerScriptPlatformer;

class Platformer : public BehaviourOf<Platformer> {
public:
    static constexpr const char* kTypeName = "Platformer";
    static const BehaviourType* registeredType;
    static constexpr float kRecycleDistance = 75;
    static constexpr float kSuccessorStep = 400;

    ObjectRef target;
    int ObstacleSize = 2;
    ObjectRef DummyObject;
    int TheChosenTree = 0;
    bool FirstPlatformer = false;
    bool IsBehind = false;

    void whenCreated() override;
    void frameTick() override;

private:
    void populate(PlayerScriptPlatformer& run);
};

}  // namespace vr
