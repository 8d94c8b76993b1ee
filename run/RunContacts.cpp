// The player's side of every contact: obstacles hurt, pickups add life or power, and the hurt
// light flashes.
#include "platform/physics/Collider.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {

namespace {
constexpr float kHurtEffectLife = 2;
constexpr float kHurtLightTime = 0.5f;
constexpr int kObstacleDamage = 20;
}  // namespace

void PlayerScriptPlatformer::triggerEntered(Collider& other) {
    const std::string& tag = other.object().tag();
    // The "HURT" flag is the only guard against one obstacle hurting on every step it touches.
    if (tag == "Obstacle" && !anim->flag("HURT")) {
        ChangetheView();
        anim->setFlag("HURT", true);
        ShowHurtLight();
        score.hurt(kObstacleDamage);
        if (!templates.HurtObject) failContent("HurtObject is not set");
        SceneObject& self = object();
        DummyObject =
            scene().clone(*templates.HurtObject, self.position() + self.forward(), self.rotation());
        DummyObject->destroy(kHurtEffectLife);
    }
    if (tag == "Food") score.heal(5);
    if (tag == "FoodGreen") score.heal(10);
    if (tag == "Points") score.gainPoints(10);
    if (tag == "PointsTwo") score.gainPoints(100);
}

void PlayerScriptPlatformer::ShowHurtLight() {
    HurtLight->setActive(true);
    RandomStream& rnd = random();
    const float x = rnd.range(-100.0f, 100.0f);
    const float y = rnd.range(-100.0f, 100.0f);
    const float z = rnd.range(-100.0f, 100.0f);
    // The turn accumulates from flash to flash, so each one lights the scene from somewhere new.
    HurtLight->rotate({x, y, z});
    const float r = rnd.range(0.0f, 1.1f);
    const float g = rnd.range(0.0f, 1.1f);
    const float b = rnd.range(0.0f, 1.1f);
    const float a = rnd.range(0.0f, 1.1f);
    HurtLight->get<Light>().color = {r, g, b, a};
    schedule("TurnOffHurtLight", kHurtLightTime);
}

void PlayerScriptPlatformer::TurnOffHurtLight() {
    HurtLight->setActive(false);
}

}  // namespace vr
