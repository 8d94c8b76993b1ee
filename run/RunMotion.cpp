// The runner's frame-tick steps: the toss trigger, steering, the forward run, jumps and gravity,
// and the sound cues of the animation states.
#include "run/RunMotion.h"

#include <cmath>

#include "platform/input/Input.h"
#include "platform/scene/GameHost.h"
#include "platform/scene/Scene.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {

namespace {
// The inputs read every frame, named by strings made once rather than on every call.
const std::string kVerticalAxis = "Vertical";
const std::string kHorizontalAxis = "Horizontal";
const std::string kJumpButton = "Jump";
}  // namespace

// With a jumpHeight of 2 and a gravityValue of -10 this is the square root of 20, about 4.47. The
// two must not share a sign, or the root is taken of a negative number and gives NaN.
float RunMotion::jumpSpeed() const {
    return std::sqrt(-(jumpHeight * gravityValue));
}

// Pulling back tosses, as long as some power is left. With a cool-down of 0.5, a toss at time 10
// blocks the next until the clock has passed 10.5.
void PlayerScriptPlatformer::throwTrigger() {
    if (motion.inputZ <= -0.1f && score.Points != 0 && motion.youCanShootNow < time()) {
        Toss();
        motion.youCanShootNow = time() + motion.shootcoolTime;
    }
}

void PlayerScriptPlatformer::readInput() {
    Input& in = input();
    OnScreenJoystick& stick = motion.onScreenStick.get();
    float v = stick.vertical;
    if (stick.snapVertical) v = stick.snap(v, OnScreenJoystick::Axis::Vertical);
    // Axis and stick are added without a clamp, so together they can exceed what either gives
    // alone.
    motion.inputZ = in.axis(kVerticalAxis) + v;
    float h = stick.horizontal;
    if (stick.snapHorizontal) h = stick.snap(h, OnScreenJoystick::Axis::Horizontal);
    motion.inputX = in.axis(kHorizontalAxis) + h;
}

void PlayerScriptPlatformer::groundContact() {
    motion.groundedPlayer = motion.controller->isGrounded();
    // Stops gravity from piling up speed while the runner stands. A rising speed is kept, so a
    // jump is not cancelled while the mover still reports ground.
    if (motion.groundedPlayer && motion.playerVelocity.y < 0) motion.playerVelocity.y = 0;
}

void PlayerScriptPlatformer::forwardMove() {
    // The constant 1 keeps the runner going forward without input. Once the outcome is decided
    // this move is zero, but gravityMove still acts.
    const Vec3 move = outcome.decided() ? Vec3(0) : Vec3(motion.inputX, motion.playerVelocity.y, 1);
    motion.controller->move(move * frameTime() * motion.playerSpeed);
}

void PlayerScriptPlatformer::jump() {
    Input& in = input();
    const bool request = motion.ActionWasClicked || in.buttonReleased(kJumpButton) ||
                         in.padButtonReleased(0) || in.keyReleased(Key::Space);
    if (!request) return;
    AnimationController& a = anim.get();
    // The flag blocks a second jump until jumpStateCue clears it, and the height limit refuses one
    // above 20.
    if (!a.flag("JUMP") && object().position().y <= 20.0f) {
        motion.playerVelocity.y += motion.jumpSpeed();
        a.setFlag("JUMP", true);
    }
    // Cleared even when the jump was refused, so that an old press does not fire later.
    motion.ActionWasClicked = false;
}

void PlayerScriptPlatformer::gravityMove() {
    motion.playerVelocity.y += motion.gravityValue * frameTime();
    motion.controller->move(motion.playerVelocity * frameTime());
}

void PlayerScriptPlatformer::jumpStateCue() {
    AnimationController& a = anim.get();
    if (!a.currentStateHasTag("JUMP")) return;
    // The flag is still set only on the first tick of the state after a jump, so the sound is not
    // started again on later ticks.
    if (!PlayerAudio->isPlaying() && a.flag("JUMP")) {
        PlayerAudio->clip = at(ListAudioClips, 1, "ListAudioClips");
        PlayerAudio->play();
    }
    a.setFlag("JUMP", false);
}

void PlayerScriptPlatformer::quitKeys() {
    if (input().keyReleased(Key::Escape) || input().padButtonReleased(9))
        service<GameHost>().quit();
}

void PlayerScriptPlatformer::attackStateCue() {
    AnimationController& a = anim.get();
    if (!a.currentStateHasTag("ATTACK")) return;
    if (a.flag("ATTACK")) {
        FXAudio->clip = at(ListAudioClips, 3, "ListAudioClips");
        FXAudio->play();
    }
    // Must follow the test above, which relies on the flag to play the sound once per attack.
    a.setFlag("ATTACK", false);
}

void PlayerScriptPlatformer::hurtStateCue() {
    AnimationController& a = anim.get();
    if (!a.currentStateHasTag("HURT")) return;
    // Lets triggerEntered accept the next obstacle, which it ignores while this flag is set.
    a.setFlag("HURT", false);
    if (!PlayerAudio->isPlaying()) {
        PlayerAudio->clip = at(ListAudioClips, 0, "ListAudioClips");
        PlayerAudio->play();
    }
}

}  // namespace vr
