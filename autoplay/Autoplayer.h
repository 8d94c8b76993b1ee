#pragma once
// A player that needs no person: it reads the scene the way a player reads the screen and works
// the same pad and keys a person would, so every rule of the game still applies to it.
#include <cstdint>

#include "platform/core/Math.h"

namespace vr {

class HouseAds;
class Input;
class Scene;
class SceneObject;
class PlayerScriptPlatformer;
struct PhysicsSettings;

class Autoplayer {
public:
    // Pushes this frame's events into `input`, reading the active scene and the advert card as a
    // player reads the screen; call it before each step. It sees nothing a player could not.
    void operator()(Scene& scene, Input& input, const HouseAds& ads);

    // Tuning of the play, in scene units ahead of the runner.
    float aimAhead = 60;   // obstacles nearer than this are worth lining up for a throw
    float dodgeAhead = 9;  // obstacles nearer than this and in the way are stepped around
    float laneLimit = 24;  // the ground is 70 wide; keep well clear of its edges
    // Instead of playing, run for the nearer edge of the ground and off it, to see a run lost.
    bool steerOff = false;

    // How a volley's first bullet flies, as the loaded game makes it: where the toss puts it and
    // the push it gives, the bullet template's mass and size, the physics step and gravity.
    struct Launch {
        float ahead = 0, up = 0;    // start, from the runner, along its forward and up axes
        float speed = 0, rise = 0;  // forward and upward speed
        float gravity = 0;          // downward acceleration, 0 without gravity
        float radius = 0;           // of the bullet's trigger
    };
    static Launch launchOf(const PhysicsSettings& physics, const PlayerScriptPlatformer& record);

private:
    void title(Input& input);
    // Closes an advert card as a player does, with accept once the card takes presses.
    void advertCard(const Scene& scene, const HouseAds& ads, Input& input);
    void pressAccept(Input& input);
    void run(Scene& scene, SceneObject& player, const PlayerScriptPlatformer& record, Input& input);
    void stick(Input& input, float x, float y);
    void releaseJump(Input& input);

    Launch launch;
    const void* launchFor = nullptr;  // the bullet template `launch` was read from
    uint64_t frames = 0;
    bool acceptDown = false;
    float cardSeconds = 0;  // real time the advert card has been up
    float stickX = 0, stickY = 0;
    bool jumpHeld = false;
    // The runner's height last frame: a jump is asked only while it stands still in y, since
    // the run adds every jump to the vertical speed, in the air too, and a jump on each chance
    // would send the runner sky-high.
    float lastY = 0;
};

}  // namespace vr
