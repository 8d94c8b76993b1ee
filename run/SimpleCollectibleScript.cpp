/*
 * Runs pickups and bullets with one behaviour, split by CollectibleType when a trigger is entered.
 * The player's touch leads to Collect, which changes the score and removes the pickup; a bullet's
 * touch on an obstacle leads to hit, which scores and removes the obstacle. Both reach the score,
 * the templates and the effects source through the player found at creation, so that reference
 * must hold before any contact.
 */
#include "run/SimpleCollectibleScript.h"

#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {

VR_BEHAVIOUR(SimpleCollectibleScript, s) {
    using S = SimpleCollectibleScript;
    s.enumeration("CollectibleType", &S::CollectibleType,
                  {"NoType", "Food", "Points", "Bullet", "Type4", "Type5"})
        .field("rotate", &S::rotate)
        .field("rotationSpeed", &S::rotationSpeed)
        .field("collectSound", &S::collectSound)
        .field("collectEffect", &S::collectEffect)
        .internal("DummyObject", &S::DummyObject)
        .internal("target", &S::target)
        .internal("Sound", &S::Sound)
        .internal("AlreadyCollided", &S::AlreadyCollided);
    s.op("Collect", &S::Collect).op("HitEnemy", &S::HitEnemy);
}

namespace {
constexpr float kEffectLife = 2;
constexpr float kFireLife = 3;
constexpr float kFireHeight = 2;

PlayerScriptPlatformer& runRecord(const ObjectRef& player) {
    return player->get<PlayerScriptPlatformer>();
}
}  // namespace

void SimpleCollectibleScript::whenCreated() {
    target = findWithTag("Player");
}

void SimpleCollectibleScript::frameTick() {
    if (!rotate) return;
    SceneObject& self = object();
    const float angle = rotationSpeed * frameTime();
    // NaN differs from every number, so the first spinning frame always works the rotation out.
    if (angle != spinAngle) {
        spinAngle = angle;
        spin = quatFromEuler({0, angle, 0});
    }
    self.setRotation(spin * self.rotation());
}

void SimpleCollectibleScript::triggerEntered(Collider& other) {
    SceneObject& o = other.object();
    // Bullets start close to the player, and touching the player must not collect them.
    if (o.tag() == "Player" && CollectibleType != CollectibleTypes::Bullet) Collect();
    // An obstacle another bullet destroyed in this same step is gone already: it counts once.
    if (o.tag() == "Obstacle" && !AlreadyCollided && CollectibleType == CollectibleTypes::Bullet &&
        o.activeInHierarchy())
        hit(o);
}

void SimpleCollectibleScript::hit(SceneObject& obstacle) {
    // Set first, because the bullet is not destroyed here and may touch further obstacles while it
    // lives.
    AlreadyCollided = true;
    playSound();
    runRecord(target).ShowHurtLight();
    PlayerScriptPlatformer& record = runRecord(target);
    record.score.hit();
    const Vec3 at = object().position();
    if (!collectEffect) failContent("collectEffect is not set");
    DummyObject = scene().clone(*collectEffect, at, Quat(1, 0, 0, 0));
    DummyObject->destroy(kEffectLife);
    const std::vector<TemplateRef>& fires = runRecord(target).templates.BigFire;
    // Qualified because the local `at` hides the function of that name.
    TemplateRef fire = vr::at(fires, random().range(0, int(fires.size())), "BigFire");
    DummyObject = scene().clone(*fire, {at.x, kFireHeight, at.z}, Quat(1, 0, 0, 0));
    DummyObject->destroy(kFireLife);
    // Destroyed at once: out of play now, freed at the end of the frame.
    obstacle.setActive(false);
    obstacle.destroy();
}

void SimpleCollectibleScript::Collect() {
    playSound();
    if (collectEffect) {
        DummyObject = scene().clone(*collectEffect, object().position(), Quat(1, 0, 0, 0));
        DummyObject->destroy(kEffectLife);
    }
    // Other kinds change no counter, yet still play their sound, show their effect and go.
    if (CollectibleType == CollectibleTypes::Food) runRecord(target).score.heal(5);
    if (CollectibleType == CollectibleTypes::Points) runRecord(target).score.gainPoints(10);
    object().destroy();
}

// Content may call it by name; a hit needs nothing more than the contact itself.
void SimpleCollectibleScript::HitEnemy() {}

void SimpleCollectibleScript::playSound() {
    if (!collectSound) return;
    AudioSource& fx = runRecord(target).FXAudio.get();
    // The source is shared, so a sound already playing is left to finish and this one is dropped,
    // not queued.
    if (fx.isPlaying()) return;
    fx.clip = collectSound;
    fx.play();
}

}  // namespace vr
