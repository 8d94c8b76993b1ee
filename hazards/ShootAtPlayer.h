#pragma once
// An enemy that waits ahead of the runner, keeps facing it and throws a rock at it every
// `ShootingRate` seconds while it is within throwing range. A flying enemy also glides to a point
// beside, above and ahead of the runner and keeps pace with it. Once the runner has passed it,
// the next throw time removes it instead.
#include <vector>

#include "platform/scene/Assets.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/Schema.h"

namespace vr {

class ShootAtPlayer : public BehaviourOf<ShootAtPlayer> {
public:
    static constexpr const char* kTypeName = "ShootAtPlayer";
    static const BehaviourType* registeredType;
    // Along z, ahead of the runner: where a flying enemy starts to glide, and how far it throws.
    static constexpr float kGlideReach = 40;
    static constexpr float kThrowReach = 50;
    static constexpr float kRockLife = 5;

    std::vector<TemplateRef> Rocks;  // each carries a physics body
    ObjectRef TheDummyObject;        // internal; the most recent rock
    ObjectRef target;                // internal; the runner, found before the first tick
    float MyLeft = 0;                // internal; a whole number from -3 to 4, drawn once
    bool CanFly = false;
    float ShootingRate = 2;  // read once, before the first tick
    bool IsKid = true;       // not read
    float flyingDistance = 25;
    float flyingHeight = 4;

    void ShootNow();

    void beforeFirstTick() override;
    void frameTick() override;
};

}  // namespace vr
