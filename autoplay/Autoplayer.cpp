#include "autoplay/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/app/Runtime.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {

namespace {

// Half the width of an obstacle's trigger plus the runner's own, as seen from the lane.
constexpr float kClearance = 2.2f;
// Bullets fly straight ahead, so a throw pays off only when the obstacle is about in line.
constexpr float kThrowLine = 1.2f;
// Below this power the run looks for pickups before obstacles.
constexpr int kLowPower = 20;
constexpr int kLowLife = 40;

struct Seen {
    Vec3 at{0};
    float ahead = std::numeric_limits<float>::max();
    bool found = false;
};

// The nearest live object with `tag` between `from` and `to` units ahead of `p`.
Seen nearestAhead(const Scene& scene, const std::string& tag, Vec3 p, float from, float to,
                  float within = std::numeric_limits<float>::max()) {
    Seen best;
    for (const ObjectRef& ref : scene.findAllWithTag(tag)) {
        const SceneObject* o = ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        const Vec3 at = o->position();
        const float ahead = at.z - p.z;
        if (ahead < from || ahead > to || std::fabs(at.x - p.x) > within) continue;
        if (ahead < best.ahead) best = {at, ahead, true};
    }
    return best;
}

}  // namespace

void Autoplayer::operator()(Runtime& rt) {
    ++frames;
    Input& input = rt.input();
    Scene& scene = rt.scene();
    if (scene.name() == "IntroScene") return title(input);
    const ObjectRef playerRef = scene.findWithTag("Player");
    SceneObject* player = playerRef.get();
    const auto* record = player ? player->find<PlayerScriptPlatformer>() : nullptr;
    if (!record) return stick(input, 0, 0);
    run(scene, *player, *record, input);
}

void Autoplayer::title(Input& input) {
    // The start button has the focus; a press and a release a few frames apart accept it, and
    // the pause between presses lets the loader and the advert card come and go.
    stick(input, 0, 0);
    if (acceptDown) {
        input.push(InputEvent{.kind = InputEvent::Kind::KeyUp, .key = Key::Return});
        acceptDown = false;
    } else if (frames % 30 == 0) {
        input.push(InputEvent{.kind = InputEvent::Kind::KeyDown, .key = Key::Return});
        acceptDown = true;
    }
}

void Autoplayer::run(Scene& scene, SceneObject& player, const PlayerScriptPlatformer& record,
                     Input& input) {
    const Vec3 p = player.position();
    float goalX = p.x;
    bool pullBack = false;
    bool jump = false;

    // Something in the way and too near to shoot down in time: step to whichever side is
    // nearer the middle of the ground, and jump if it is very close.
    const Seen block = nearestAhead(scene, "Obstacle", p, -0.5f, dodgeAhead, kClearance);
    const Seen target = nearestAhead(scene, "Obstacle", p, dodgeAhead * 0.5f, aimAhead);
    if (record.Points != 0 && target.found) {
        goalX = target.at.x;
        pullBack = std::fabs(target.at.x - p.x) < kThrowLine;
    }
    const bool hungry = record.Points < kLowPower || record.PlayerLife < kLowLife;
    if (hungry || !target.found) {
        Seen pick;
        for (const char* tag : {"Points", "PointsTwo", "Food", "FoodGreen"}) {
            const Seen s = nearestAhead(scene, tag, p, 1, 40, 20);
            if (s.found && s.ahead < pick.ahead) pick = s;
        }
        if (pick.found && (hungry || !target.found)) goalX = pick.at.x;
    }
    if (block.found) {
        const float left = block.at.x - kClearance * 1.5f, right = block.at.x + kClearance * 1.5f;
        goalX = std::fabs(left) < std::fabs(right) ? left : right;
        jump = block.ahead < 3.5f;
        pullBack = pullBack || record.Points != 0;
    }
    goalX = std::clamp(goalX, -laneLimit, laneLimit);

    // A proportional stick: full deflection far off, gentle near the goal so it settles.
    const float steer = std::clamp((goalX - p.x) * 0.6f, -1.0f, 1.0f);
    stick(input,
          std::fabs(steer) < 0.05f ? 0 : std::copysign(0.25f + 0.75f * std::fabs(steer), steer),
          pullBack ? 1.0f : 0.0f);

    // The jump goes on the release, as a person's tap does.
    if (jumpHeld) {
        input.push(InputEvent{.kind = InputEvent::Kind::PadUp, .index = kPadSouth});
        jumpHeld = false;
    } else if (jump && p.y < 20) {
        input.push(InputEvent{.kind = InputEvent::Kind::PadDown, .index = kPadSouth});
        jumpHeld = true;
    }
}

void Autoplayer::stick(Input& input, float x, float y) {
    if (x != stickX)
        input.push(InputEvent{.kind = InputEvent::Kind::PadAxis, .index = kPadLeftX, .value = x});
    if (y != stickY)
        input.push(InputEvent{.kind = InputEvent::Kind::PadAxis, .index = kPadLeftY, .value = y});
    stickX = x;
    stickY = y;
}

}  // namespace vr
