#pragma once
// A collectible of the run scene. Its kind decides its part: a pickup spins, and when the player
// touches it adds life or power and goes; a bullet destroys and scores the first obstacle it
// touches.
#include <cmath>

#include "platform/core/Math.h"
#include "platform/scene/Assets.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/Schema.h"

namespace vr {

enum class CollectibleTypes : int {
    NoType = 0,
    Food = 1,
    Points = 2,
    Bullet = 3,
    Type4 = 4,
    Type5 = 5
};

class SimpleCollectibleScript : public BehaviourOf<SimpleCollectibleScript> {
public:
    static constexpr const char* kTypeName = "SimpleCollectibleScript";
    static const BehaviourType* registeredType;

    CollectibleTypes CollectibleType = CollectibleTypes::NoType;
    bool rotate = false;
    float rotationSpeed = 0;              // degrees a second, about the world's up axis
    AudioClipRef collectSound;            // may be absent
    TemplateRef collectEffect = nullptr;  // may be absent for pickups
    ObjectRef DummyObject;                // internal; the last clone made
    ObjectRef target;                     // internal; the player, found at creation
    ObjectRef Sound;                      // internal; unused
    bool AlreadyCollided = false;         // internal; a bullet scores one obstacle only

    void Collect();
    void HitEnemy();

    void whenCreated() override;
    void frameTick() override;
    void triggerEntered(Collider& other) override;

private:
    void hit(SceneObject& obstacle);
    // Plays `collectSound` on the run's effects source unless that source is busy.
    void playSound();

    // One frame's spin, worked out again only when the frame's angle changes (NaN: not yet).
    float spinAngle = NAN;
    Quat spin{1, 0, 0, 0};
};

}  // namespace vr
