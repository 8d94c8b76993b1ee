#include "hazards/Velocity.h"

namespace vr {

VR_BEHAVIOUR(Velocity, s) {
    s.field("target", &Velocity::target).field("speed", &Velocity::speed);
}

VR_BEHAVIOUR(VelocityRand, s) {
    s.field("target", &VelocityRand::target).field("speed", &VelocityRand::speed);
}

namespace {
void drift(SceneObject& o, float speed, float frameTime) {
    const Vec3 p = o.position();
    if (p.z <= Velocity::kWrapBelow) o.setPosition({p.x, p.y, Velocity::kWrapTo});
    // A world direction handed over as a vector in the object's own axes: turned once more.
    o.translate(o.forward() * speed * frameTime);
}
}  // namespace

void Velocity::beforeFirstTick() {
    speed = kSpeed;
}
void Velocity::frameTick() {
    drift(object(), speed, frameTime());
}

void VelocityRand::beforeFirstTick() {
    speed = Velocity::kSpeed;
}
void VelocityRand::frameTick() {
    drift(object(), speed, frameTime());
}

}  // namespace vr
