#include "hazards/Spinners.h"

namespace vr {

VR_BEHAVIOUR(Rotate360, s) {
    s.field("RotateUp", &Rotate360::RotateUp);
}
VR_BEHAVIOUR(RotateRamdom, s) {}

void Rotate360::physicsTick() {
    if (RotateUp)
        object().rotate({5, 0, 0});
    else
        object().rotate({0, 1, 0});
}

void RotateRamdom::frameTick() {
    SceneObject& self = object();
    self.rotate({0, random().range(-5.0f, 5.0f), 0});
    // A range of one value: always -5, but the stream moves on.
    self.rotate({random().range(-5.0f, -5.0f), 0, 0});
}

}  // namespace vr
