/*
 * Moves the object along one world axis, using the projections of its current and starting
 * positions to decide when to reverse.
 */
#include "hazards/LookAtHorizontal.h"

namespace vr {

VR_BEHAVIOUR(LookAtHorizontal, s) {
    using L = LookAtHorizontal;
    s.internal("target", &L::target)
        .field("distance", &L::distance)
        .field("horizontal", &L::horizontal)
        .field("speed", &L::speed)
        .field("offset", &L::offset)
        .internal("isForward", &L::isForward)
        .internal("startPos", &L::startPos)
        .field("IsBoss", &L::IsBoss);
}

void LookAtHorizontal::whenCreated() {
    SceneObject& self = object();
    startPos = self.position();
    // `startPos` is taken before this shift, so the offset moves the object within the patrol and
    // leaves its limits alone.
    self.setPosition(self.position() + axis() * offset);
}

void LookAtHorizontal::beforeFirstTick() {
    distance = random().range(5.0f, 10.0f);
    speed = random().range(2.0f, 5.0f);
}

void LookAtHorizontal::frameTick() {
    SceneObject& self = object();
    const Vec3 a = axis();
    const float c = glm::dot(self.position(), a);
    const float c0 = glm::dot(startPos, a);
    if (isForward) {
        // The limit is tested before the move, so a step may overshoot: with a limit of 6, 5.95
        // plus 0.1 gives 6.05, and the next frame only flips the direction.
        if (c < c0 + distance)
            self.setPosition(self.position() + a * (frameTime() * speed));
        else
            isForward = false;
    } else {
        if (c > c0)
            self.setPosition(self.position() - a * (frameTime() * speed));
        else
            isForward = true;
    }
}

}  // namespace vr
