#include "hazards/PlayerMissile.h"

namespace vr {

VR_BEHAVIOUR(PlayerMissile, s) {}

void PlayerMissile::frameTick() {
    SceneObject& self = object();
    const float speed = random().range(10.0f, 15.0f);
    // Along the world's z axis, however the missile is turned.
    self.setPosition(self.position() + kForward * (frameTime() * speed));
    self.rotate({0, 5, 0});
    self.rotate({5, 0, 0});
}

}  // namespace vr
