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

// The flags of one controller: where each name's value sits, and the values by place. A place
// never changes once given, and no two controllers share a list (a copy gets its own).
struct AnimationFlagList {
    std::map<std::string, int, std::less<>> places;
    std::vector<char> values;  // by place
    // The place of `name`, given to it (unset) if it has none yet.
    int placeOf(std::string_view name);
    // -1 when the name has no place.
    int find(std::string_view name) const {
        auto it = places.find(name);
        return it == places.end() ? -1 : it->second;
    }
};

// The flag a condition names. The controller that weighs the condition keeps here where the flag
// sits in its list, so the name is looked up once rather than every frame; the list is held, so
// no list made later can be mistaken for it. The name cannot change under a kept place: giving
// the condition another name makes a new one.
class AnimationFlagName {
public:
    AnimationFlagName(const char* name) : text(name) {}
    AnimationFlagName(std::string name) : text(std::move(name)) {}
    const std::string& name() const { return text; }

private:
    friend class AnimationController;
    std::string text;
    mutable std::shared_ptr<const AnimationFlagList> foundIn;
    mutable int place = -1;
};

struct AnimationCondition {
    AnimationFlagName flag;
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

    std::vector<AnimationState> states;        // state 0 is the entry state
    std::vector<AnimationTransition> fromAny;  // checked before the current state's own

    // Flags are named by views, so the behaviours setting and asking them every frame with a
    // literal build no string. A flag never set is false.
    void setFlag(std::string_view name, bool value) {
        flagList.own->values[size_t(flagList.own->placeOf(name))] = value;
    }
    bool flag(std::string_view name) const {
        const int at = flagList.own->find(name);
        return at >= 0 && flagList.own->values[size_t(at)];
    }
    // The tag of the current state on layer 0.
    const std::string& currentTag() const {
        return hasState() ? states[size_t(current)].tag : kNone;
    }
    // A view, so the behaviours asking it every frame with a literal build no string.
    bool currentStateHasTag(std::string_view tag) const { return currentTag() == tag; }
    const std::string& currentStateName() const {
        return hasState() ? states[size_t(current)].name : kNone;
    }
    float stateTime() const { return timeInState; }

    // Advances the current state, takes at most one transition, poses the tracks and fires
    // the events passed. Called by the runtime once per frame.
    void update(float dt);

private:
    // A list of flags of its own for every controller, copies included.
    struct OwnFlags {
        std::shared_ptr<AnimationFlagList> own = std::make_shared<AnimationFlagList>();
        OwnFlags() = default;
        OwnFlags(const OwnFlags& o) : own(std::make_shared<AnimationFlagList>(*o.own)) {}
        OwnFlags& operator=(const OwnFlags& o) {
            own = std::make_shared<AnimationFlagList>(*o.own);
            return *this;
        }
    };
    static inline const std::string kNone;
    bool hasState() const { return current >= 0 && size_t(current) < states.size(); }
    bool conditionHolds(const AnimationCondition& c) const;
    void enter(int state);
    void pose();
    void fireEvents(float from, float to);
    OwnFlags flagList;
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
