#pragma once
// An animation controller: boolean flags, states on layer 0 that carry a tag and play a clip of
// keyframed local position / rotation / scale tracks on named child objects, transitions on flags
// and on the end of a clip, and events that call an operation by name at a point of a clip.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

namespace vr {

struct AnimationTrack {
    enum class Property { Position, Rotation, Scale };
    std::string target;  // child path from the controller's object, "" for the object itself
    Property property = Property::Position;
    std::vector<std::pair<float, Vec3>> keys;  // time, value (rotation as Euler degrees)
    Vec3 sample(float t) const;
};

struct AnimationEvent {
    float time = 0;
    std::string operation;
};

struct AnimationClip {
    std::string name;
    float length = 1;
    bool loop = true;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;
};

struct AnimationCondition {
    std::string flag;
    bool value = true;
};

struct AnimationTransition {
    std::string to;
    std::vector<AnimationCondition> when;  // all must hold
    bool atClipEnd = false;  // also requires the state's clip to have played through once
    // Where `to` was last found among the controller's states; checked on every use, so a list
    // changed since is looked through again.
    mutable int toIndex = -1;
};

struct AnimationState {
    std::string name;
    std::string tag;
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1;
    std::vector<AnimationTransition> transitions;
};

class AnimationController final : public ComponentOf<AnimationController> {
public:
    static constexpr const char* kTypeName = "AnimationController";

    std::vector<AnimationState> states;              // state 0 is the entry state
    std::vector<AnimationTransition> fromAny;        // checked before the current state's own
    std::map<std::string, bool, std::less<>> flags;  // found by view too

    void setFlag(const std::string& name, bool value) { flags[name] = value; }
    bool flag(std::string_view name) const;
    // The tag of the current state on layer 0.
    const std::string& currentTag() const;
    // A view, so the behaviours asking it every frame with a literal build no string.
    bool currentStateHasTag(std::string_view tag) const { return currentTag() == tag; }
    const std::string& currentStateName() const;
    float stateTime() const { return timeInState; }

    // Advances the current state, takes at most one transition, poses the tracks and fires
    // the events passed. Called by the runtime once per frame.
    void update(float dt);

private:
    void enter(int state);
    void pose();
    void fireEvents(float from, float to);
    int current = 0;
    float timeInState = 0;
    bool playedThrough = false;
    // The parts the current clip's tracks move, found by path once per clip and object
    // (a copy made by cloning finds its own), looked up again while a part is missing.
    std::vector<ObjectRef> trackTargets;
    const AnimationClip* targetsOf = nullptr;
    ObjectRef targetsFor;
};

}  // namespace vr
