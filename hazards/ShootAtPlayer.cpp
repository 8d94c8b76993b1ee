#include "hazards/ShootAtPlayer.h"

#include "platform/physics/PhysicsBody.h"
#include "platform/scene/Scene.h"

namespace vr {

VR_BEHAVIOUR(ShootAtPlayer, s) {
    using S = ShootAtPlayer;
    s.field("Rocks", &S::Rocks)
        .internal("TheDummyObject", &S::TheDummyObject)
        .internal("target", &S::target)
        .internal("MyLeft", &S::MyLeft)
        .field("CanFly", &S::CanFly)
        .field("ShootingRate", &S::ShootingRate)
        .field("IsKid", &S::IsKid)
        .field("flyingDistance", &S::flyingDistance)
        .field("flyingHeight", &S::flyingHeight);
    s.op("ShootNow", &S::ShootNow);
}

void ShootAtPlayer::beforeFirstTick() {
    MyLeft = float(random().range(-3, 5));
    target = findWithTag("Player");
    // The period is taken now: a later change of ShootingRate does not reach the schedule.
    scheduleRepeating("ShootNow", 0, ShootingRate);
}

void ShootAtPlayer::frameTick() {
    SceneObject& self = object();
    const Vec3 p = target->position();
    const Vec3 e = self.position();
    if (CanFly && e.z - p.z <= kGlideReach && p.z < e.z) {
        const Vec3 goal{p.x + MyLeft, p.y + flyingHeight, p.z + flyingDistance};
        self.setPosition(e + (goal - e) * clamp01(frameTime()));
    }
    // A flying enemy pitches down at the runner; a standing one turns about the vertical only.
    self.lookAt(CanFly ? p : Vec3(p.x, e.y, p.z));
}

void ShootAtPlayer::ShootNow() {
    SceneObject& self = object();
    // Passed: gone at the end of the frame; the tests below then throw nothing.
    if (target->position().z > self.position().z) self.destroy();
    if (self.position().z - target->position().z > kThrowReach) return;
    if (!(target->position().z < self.position().z)) return;

    RandomStream& rnd = random();
    const float size = float(rnd.range(1, 3));
    TemplateRef rock = at(Rocks, rnd.range(0, int(Rocks.size())), "Rocks");
    const Vec3 at = self.position() + self.forward() * 3.0f + self.up() * 1.5f;
    TheDummyObject = scene().clone(*rock, at, self.rotation());
    const float force = rnd.range(500.0f, 1000.0f);
    TheDummyObject->get<PhysicsBody>().addForce(self.forward() * force);
    TheDummyObject->setLocalScale(Vec3(size));
    TheDummyObject->destroy(kRockLife);
}

}  // namespace vr
