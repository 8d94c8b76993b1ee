#pragma once
// A player that needs no person: it reads the scene the way a player reads the screen and works
// the same pad and keys a person would, so every rule of the game still applies to it.
#include <cstdint>

#include "platform/core/Math.h"

namespace vr {

class Runtime;
class Input;
class Scene;
class SceneObject;
class PlayerScriptPlatformer;

class Autoplayer {
public:
    // Pushes this frame's events into the runtime's input; call it before each step.
    void operator()(Runtime& rt);

    // Tuning of the play, in scene units ahead of the runner.
    float aimAhead = 60;   // obstacles nearer than this are worth lining up for a throw
    float dodgeAhead = 9;  // obstacles nearer than this and in the way are stepped around
    float laneLimit = 24;  // the ground is 70 wide; keep well clear of its edges

private:
    void title(Input& input);
    void run(Scene& scene, SceneObject& player, const PlayerScriptPlatformer& record, Input& input);
    void stick(Input& input, float x, float y);

    uint64_t frames = 0;
    bool acceptDown = false;
    float stickX = 0, stickY = 0;
    bool jumpHeld = false;
};

}  // namespace vr
