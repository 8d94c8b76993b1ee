#include "autoplay/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "platform/ads/HouseAds.h"
#include "platform/core/Clock.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {

namespace {

// The runner's half width.
constexpr float kRunnerHalfWidth = 0.6f;
// Below this power the run looks for pickups before obstacles.
constexpr int kLowPower = 20;
constexpr int kLowLife = 40;

struct Seen {
    Vec3 at{0};
    float ahead = std::numeric_limits<float>::max();
    bool found = false;
    float halfWidth = 1;  // across the lane
    float top = 0;        // world y of the trigger's top
    float bottom = 0;     // and of its bottom
};

// The object's trigger volume, or its first child's, as an upright box (turns are ignored).
void measure(const SceneObject& o, Seen& seen) {
    const SceneObject* holder = &o;
    const Collider* c = o.find<Collider>();
    for (int i = 0; !c && i < o.childCount(); ++i) {
        holder = &o.child(i);
        c = holder->find<Collider>();
    }
    seen.top = seen.at.y + 1;
    seen.bottom = seen.at.y - 1;
    if (!c) return;
    const ScaledShape shape = scaledShape(*c, holder->lossyScale());
    const Vec3 middle = holder->position() + shape.center;
    const bool box = c->shape == ColliderShape::Box;
    seen.halfWidth = box ? shape.halfExtents.x : shape.radius;
    const float up = box ? shape.halfExtents.y
                         : (c->shape == ColliderShape::Sphere ? shape.radius : shape.height / 2);
    seen.top = middle.y + up;
    seen.bottom = middle.y - up;
}

// A look along the track: for the nearest object between `from` and `to` units ahead of the
// runner and at most `within` to either side.
struct AheadLook {
    float from, to;
    float within = std::numeric_limits<float>::max();
};

// The nearest live object with `tag` for each look, all from one pass over the tagged objects:
// listing them and working out where each one is costs more than the looks themselves.
template <size_t N>
void nearestAhead(const Scene& scene, const std::string& tag, Vec3 p, const AheadLook (&looks)[N],
                  Seen (&seen)[N]) {
    const SceneObject* nearest[N] = {};
    scene.forEachWithTag(tag, [&](const SceneObject& o) {
        const Vec3 at = o.position();
        const float ahead = at.z - p.z;
        for (size_t i = 0; i < N; ++i) {
            const AheadLook& look = looks[i];
            if (ahead < look.from || ahead > look.to || std::fabs(at.x - p.x) > look.within)
                continue;
            if (ahead < seen[i].ahead) {
                seen[i] = {at, ahead, true};
                nearest[i] = &o;
            }
        }
    });
    for (size_t i = 0; i < N; ++i)
        if (nearest[i]) measure(*nearest[i], seen[i]);
}

Seen nearestAhead(const Scene& scene, const std::string& tag, Vec3 p, const AheadLook& look) {
    const AheadLook looks[] = {look};
    Seen seen[1];
    nearestAhead(scene, tag, p, looks, seen);
    return seen[0];
}

// Names looked for every frame, as strings made once.
const std::string kTitleSceneName = "IntroScene";
const std::string kPlayerTag = "Player";
const std::string kObstacleTag = "Obstacle";
const std::string kPickupTags[] = {"Points", "PointsTwo", "Food", "FoodGreen"};

}  // namespace

void Autoplayer::operator()(Scene& scene, Input& input, const HouseAds& ads) {
    ++frames;
    // A press lasts one frame, whatever is up next.
    if (acceptDown) {
        input.push(InputEvent{.kind = InputEvent::Kind::KeyUp, .key = Key::Return});
        acceptDown = false;
    }
    if (ads.cardShown()) return advertCard(scene, ads, input);
    cardSeconds = 0;
    if (scene.name() == kTitleSceneName) return title(input);
    const ObjectRef playerRef = scene.findWithTag(kPlayerTag);
    SceneObject* player = playerRef.get();
    const auto* record = player ? player->find<PlayerScriptPlatformer>() : nullptr;
    if (!record) return stick(input, 0, 0);
    if (launchFor != record->templates.Bullet) {
        launch = launchOf(scene.service<PhysicsWorld>().config(), *record);
        launchFor = record->templates.Bullet;
    }
    run(scene, *player, *record, input);
}

Autoplayer::Launch Autoplayer::launchOf(const PhysicsSettings& physics,
                                        const PlayerScriptPlatformer& record) {
    Launch out;
    const std::span<const VolleyShot> volley = PlayerScriptPlatformer::volleyTable();
    const SceneObject* bullet =
        record.templates.Bullet ? record.templates.Bullet->root.get() : nullptr;
    const PhysicsBody* body = bullet ? bullet->find<PhysicsBody>() : nullptr;
    // Without a body that forces move, a bullet goes nowhere and there is nothing to aim.
    if (volley.empty() || !body || body->isKinematic) return out;
    const VolleyShot& first = volley.front();
    // The push lasts one physics step.
    out.ahead = first.forward;
    out.up = first.up;
    out.speed = first.forceForward * physics.step / body->mass;
    out.rise = first.forceUp * physics.step / body->mass;
    out.gravity = body->useGravity ? -physics.gravity.y : 0;
    if (const Collider* c = bullet->find<Collider>()) {
        const ScaledShape shape = scaledShape(*c, bullet->lossyScale());
        out.radius = c->shape == ColliderShape::Box ? shape.halfExtents.y : shape.radius;
    }
    return out;
}

void Autoplayer::title(Input& input) {
    // The start button has the focus; a press and a release a few frames apart accept it, and
    // the pause between presses lets the loader and the advert card come and go.
    stick(input, 0, 0);
    if (frames % 30 == 0) pressAccept(input);
}

void Autoplayer::advertCard(const Scene& scene, const HouseAds& ads, Input& input) {
    // Hands off the run's controls while reading the card.
    stick(input, 0, 0);
    releaseJump(input);
    // The card takes no press before its close delay; a person waits for the button to light
    // up, a moment more, and presses accept (again, should that one have come too soon).
    constexpr float kReaction = 0.25f;
    cardSeconds += scene.clock().realFrameTime();
    if (cardSeconds >= ads.settings.closeDelaySeconds + kReaction && frames % 2 == 0)
        pressAccept(input);
}

void Autoplayer::pressAccept(Input& input) {
    if (acceptDown) return;
    input.push(InputEvent{.kind = InputEvent::Kind::KeyDown, .key = Key::Return});
    acceptDown = true;
}

void Autoplayer::run(Scene& scene, SceneObject& player, const PlayerScriptPlatformer& record,
                     Input& input) {
    const Vec3 p = player.position();
    // Still in y and down on the track (its ground is at 0), not at the top of a jump.
    const bool standing = std::fabs(p.y - lastY) < 0.01f && p.y < 0.5f;
    lastY = p.y;
    if (steerOff) {
        releaseJump(input);
        return stick(input, p.x < 0 ? -1.0f : 1.0f, 0);
    }
    float goalX = p.x;
    bool pullBack = false;
    bool jump = false;

    const Launch& b = launch;
    // An obstacle to line up a throw for, and one in the way to step around.
    const AheadLook obstacleLooks[] = {{b.ahead + 0.5f, aimAhead}, {-0.5f, dodgeAhead, 6}};
    Seen obstacles[2];
    nearestAhead(scene, kObstacleTag, p, obstacleLooks, obstacles);
    const Seen& target = obstacles[0];
    if (record.score.Points != 0 && target.found && b.speed > 0) {
        goalX = target.at.x;
        const float t = (target.ahead - b.ahead) / b.speed;
        const float bulletY = p.y + b.up + b.rise * t - 0.5f * b.gravity * t * t;
        pullBack = std::fabs(target.at.x - p.x) < target.halfWidth + b.radius * 0.5f &&
                   bulletY - b.radius < target.top && bulletY + b.radius > target.bottom;
    }
    const bool hungry = record.score.Points < kLowPower || record.score.PlayerLife < kLowLife;
    if (hungry || !target.found) {
        Seen pick;
        for (const std::string& tag : kPickupTags) {
            const Seen s = nearestAhead(scene, tag, p, {1, 40, 20});
            if (s.found && s.ahead < pick.ahead) pick = s;
        }
        if (pick.found) goalX = pick.at.x;
    }
    // Something in the way that cannot be shot down in time: step to whichever side is nearer
    // the middle of the ground, and jump if it is very close.
    const Seen& block = obstacles[1];
    const bool inWay =
        block.found && std::fabs(block.at.x - p.x) < block.halfWidth + kRunnerHalfWidth;
    if (inWay && (record.score.Points == 0 || b.speed == 0 || block.ahead < b.ahead + 1.5f)) {
        const float gap = block.halfWidth + kRunnerHalfWidth + 0.5f;
        const float left = block.at.x - gap, right = block.at.x + gap;
        goalX = std::fabs(left - p.x) < std::fabs(right - p.x) ? left : right;
        if (std::fabs(goalX) > laneLimit) goalX = goalX < 0 ? right : left;
        jump = block.ahead < 3.5f;
    }
    goalX = std::clamp(goalX, -laneLimit, laneLimit);

    // A proportional stick: full deflection far off, gentle near the goal so it settles.
    const float steer = std::clamp((goalX - p.x) * 0.6f, -1.0f, 1.0f);
    stick(input,
          std::fabs(steer) < 0.05f ? 0 : std::copysign(0.25f + 0.75f * std::fabs(steer), steer),
          pullBack ? 1.0f : 0.0f);

    // The jump goes on the release, as a person's tap does.
    if (jumpHeld) {
        releaseJump(input);
    } else if (jump && standing && p.y < 20) {
        input.push(InputEvent{.kind = InputEvent::Kind::PadDown, .index = kPadSouth});
        jumpHeld = true;
    }
}

void Autoplayer::releaseJump(Input& input) {
    if (!jumpHeld) return;
    input.push(InputEvent{.kind = InputEvent::Kind::PadUp, .index = kPadSouth});
    jumpHeld = false;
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
