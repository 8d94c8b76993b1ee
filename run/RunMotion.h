#pragma once
// The runner's movement: the mover it drives, the steering and jump state, and the toss's
// cool-down.
#include "platform/core/Math.h"
#include "platform/physics/CharacterMover.h"
#include "platform/scene/ComponentRef.h"
#include "platform/ui/OnScreenControls.h"

namespace vr {

struct RunMotion {
    ComponentRef<CharacterMover> controller;  // internal; found
    Vec3 playerVelocity{0, 0, 0};             // internal
    bool groundedPlayer = false;              // internal
    float playerSpeed = 10;
    float jumpHeight = 2;      // internal
    float gravityValue = -10;  // internal
    ComponentRef<OnScreenJoystick> onScreenStick;
    float inputX = 0;
    float inputZ = 0;
    bool ActionWasClicked = false;  // internal; a jump asked for by a button
    float shootcoolTime = 0.5f;
    float youCanShootNow = 0;

    // The upward speed that reaches jumpHeight under gravityValue.
    float jumpSpeed() const;
};

}  // namespace vr
