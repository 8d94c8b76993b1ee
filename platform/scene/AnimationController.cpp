#include "platform/scene/AnimationController.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Schema.h"

namespace vr {

Vec3 AnimationTrack::sample(float t) const {
    if (keys.empty()) return Vec3(0);
    if (t <= keys.front().first) return keys.front().second;
    if (t >= keys.back().first) return keys.back().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].first) {
            const auto& [t0, v0] = keys[i - 1];
            const auto& [t1, v1] = keys[i];
            const float s = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0f;
            // Smoothstep between keys gives a softer, less robotic swing.
            const float e = s * s * (3 - 2 * s);
            return v0 + (v1 - v0) * e;
        }
    }
    return keys.back().second;
}

int AnimationFlagList::placeOf(std::string_view name) {
    if (const int at = find(name); at >= 0) return at;
    const int at = int(values.size());
    places.emplace(std::string(name), at);
    values.push_back(0);
    return at;
}

bool AnimationController::conditionHolds(const AnimationCondition& c) const {
    const AnimationFlagName& f = c.flag;
    AnimationFlagList& list = *flagList.own;
    if (f.foundIn.get() != &list) {
        // A flag no one has set yet gets its place now, unset, so the place kept stays right
        // when it is set later.
        f.place = list.placeOf(f.text);
        f.foundIn = flagList.own;
    }
    return bool(list.values[size_t(f.place)]) == c.value;
}

void AnimationController::enter(int state) {
    current = state;
    timeInState = 0;
    playedThrough = false;
}

void AnimationController::update(float dt) {
    if (states.empty()) return;
    const AnimationState& st = states[size_t(current)];
    const float before = timeInState;
    timeInState += dt * st.speed;
    const float length = st.clip ? std::max(st.clip->length, 1e-3f) : 1.0f;
    if (timeInState >= length) playedThrough = true;
    fireEvents(before, timeInState);

    auto holds = [&](const AnimationTransition& tr) {
        if (tr.atClipEnd && !playedThrough) return false;
        for (const auto& c : tr.when)
            if (!conditionHolds(c)) return false;
        return true;
    };
    auto indexOf = [&](const AnimationTransition& tr) {
        const int known = tr.toIndex;
        if (known >= 0 && size_t(known) < states.size() && states[size_t(known)].name == tr.to)
            return known;
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i].name == tr.to) return tr.toIndex = int(i);
        return -1;
    };
    // The conditions first: on most frames none holds, and then no state is looked for.
    int next = -1;
    for (const auto& tr : fromAny) {
        if (!holds(tr)) continue;
        const int to = indexOf(tr);
        if (to >= 0 && to != current) {
            next = to;
            break;
        }
    }
    if (next < 0) {
        for (const auto& tr : st.transitions) {
            if (!holds(tr)) continue;
            const int to = indexOf(tr);
            if (to >= 0) {
                next = to;
                break;
            }
        }
    }
    if (next >= 0) enter(next);
    pose();
}

void AnimationController::fireEvents(float from, float to) {
    const AnimationState& st = states[size_t(current)];
    if (!st.clip || st.clip->events.empty()) return;
    const float length = std::max(st.clip->length, 1e-3f);
    auto fire = [&](const AnimationEvent& ev) {
        // The operation is looked for on the controller's object, then up its parents.
        object().scene().callByName(object().ref(), ev.operation, CallReach::Nearest, "animation");
    };
    for (const auto& ev : st.clip->events) {
        if (st.clip->loop) {
            // Every pass of the loop between `from` and `to` fires the event once.
            const float firstPass = std::floor(from / length);
            const float lastPass = std::floor(to / length);
            for (float p = firstPass; p <= lastPass; ++p) {
                const float at = p * length + ev.time;
                if (at > from && at <= to) fire(ev);
            }
        } else if (ev.time > from && ev.time <= to) {
            fire(ev);
        }
    }
}

void AnimationController::pose() {
    const AnimationState& st = states[size_t(current)];
    if (!st.clip) return;
    const float length = std::max(st.clip->length, 1e-3f);
    const float t = st.clip->loop ? std::fmod(timeInState, length) : std::min(timeInState, length);
    SceneObject& self = object();
    if (targetsOf != st.clip.get() || !(targetsFor == self.ref())) {
        targetsOf = st.clip.get();
        targetsFor = self.ref();
        trackTargets.assign(st.clip->tracks.size(), ObjectRef{});
    }
    // Read once: moving a part cannot change the clip or the list of parts, but the compiler
    // cannot tell and would read them again for every track.
    const AnimationTrack* tracks = st.clip->tracks.data();
    ObjectRef* targets = trackTargets.data();
    for (size_t i = 0, n = st.clip->tracks.size(); i < n; ++i) {
        const AnimationTrack& track = tracks[i];
        SceneObject* target = targets[i].get();
        if (!target) {
            target = self.findDescendant(track.target);
            if (!target) continue;  // a missing part stays still rather than failing every frame
            targets[i] = target->ref();
        }
        const Vec3 v = track.sample(t);
        switch (track.property) {
            case AnimationTrack::Property::Position:
                target->setLocalPosition(v);
                break;
            case AnimationTrack::Property::Rotation:
                target->setLocalRotation(quatFromEuler(v));
                break;
            case AnimationTrack::Property::Scale:
                target->setLocalScale(v);
                break;
        }
    }
}

}  // namespace vr
