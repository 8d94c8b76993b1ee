// How content describes the scene layer's own components (the animation controller), which the
// scene layer cannot parse itself (see ComponentParsers.h for where parsers live).
#include "platform/content/ComponentParsers.h"
#include "platform/content/ContentLibrary.h"
#include "platform/scene/AnimationController.h"

namespace vr {

namespace {

// Returns the transitions in document order, one per list element, so index i in the result is
// also index i in the JSON; the parser below relies on that when it rebuilds paths for errors.
// Target names are taken as they stand here, because the states they name may not have been read
// yet. A null list is refused as a wrong type, so callers test for null first.
std::vector<AnimationTransition> readTransitions(const Json& list, const std::string& file,
                                                 const std::string& path) {
    std::vector<AnimationTransition> out;
    if (!list.is_array())
        throw ContentError(file, path, "wrong type: expected a list of transitions");
    for (size_t i = 0; i < list.size(); ++i) {
        JsonReader t(list[i], file, path + "/" + std::to_string(i));
        AnimationTransition tr;
        tr.to = t.requiredText("to");
        tr.atClipEnd = t.boolean("atClipEnd", false);
        // The keys inside `when` are flag names chosen by the content, so they are walked directly
        // instead of being asked for by name. Without the key, the transition simply has no flag
        // conditions. For example, {"run": true, "hit": false} gives two pairs, one per flag with
        // the value it is listed with.
        const Json& when = t.raw("when");
        if (!when.is_null()) {
            if (!when.is_object()) t.fail("when", "wrong type: expected an object of flags");
            for (auto it = when.begin(); it != when.end(); ++it) {
                if (!it->is_boolean())
                    throw ContentError(file, jsonPathJoin(t.pathOf("when"), it.key()),
                                       "wrong type: expected true or false");
                tr.when.push_back({it.key(), it->get<bool>()});
            }
        }
        // Must follow the last read of this object, since a key not yet asked for would be
        // reported as unknown.
        t.finish();
        out.push_back(std::move(tr));
    }
    return out;
}

}  // namespace

// The name comes from the caller, so a "name" key inside the clip is rejected as unknown by
// finish(). `tracks` and `events` may be left out and then count as empty lists.
std::shared_ptr<const AnimationClip> parseAnimationClip(const std::string& name, const Json& v,
                                                        const std::string& file,
                                                        const std::string& path) {
    JsonReader r(v, file, path);
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    // The open lower bound refuses a length of 0 as well as negative ones; a missing length gives
    // 1 second.
    clip->length = r.real("length", 1.0f, {.lo = 0, .loOpen = true, .unit = " s"});
    clip->loop = r.boolean("loop", true);
    const Json& tracks = r.list("tracks");
    // Each of the generated runners has clips of its own, so their slack adds up.
    clip->tracks.reserve(tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i) {
        JsonReader t(tracks[i], file, r.pathOf("tracks", i));
        AnimationTrack track;
        track.target = t.text("target");
        // choice() returns an index that is cast straight to the enum, so the order of these names
        // must match the order of the enumerators. A missing property gives index 0, "position".
        track.property =
            AnimationTrack::Property(t.choice("property", {"position", "rotation", "scale"}, 0));
        // raw() yields null for a missing key, which is no array either, so `keys` is required
        // here, unlike `tracks`. An empty list passes.
        const Json& keys = t.raw("keys");
        if (!keys.is_array()) t.fail("keys", "wrong type: expected a list of [time, x, y, z]");
        track.keys.reserve(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            // A key [0.5, 1, 2, 3] becomes time 0.5 with value (1, 2, 3). A list of another length
            // is refused.
            const Vec4 key = JsonReader::toVec(keys[k], 4, file, t.pathOf("keys", k));
            track.keys.push_back({key.x, Vec3(key.y, key.z, key.w)});
        }
        t.finish();
        clip->tracks.push_back(std::move(track));
    }
    const Json& events = r.list("events");
    for (size_t i = 0; i < events.size(); ++i) {
        JsonReader e(events[i], file, r.pathOf("events", i));
        clip->events.push_back({e.real("time", 0), e.requiredText("operation")});
        e.finish();
    }
    r.finish();
    return clip;
}

VR_COMPONENT_PARSER(AnimationController, r, ctx) {
    auto c = std::make_unique<AnimationController>();
    // One test covers a missing key, a wrong type and an empty list, so the controller has at
    // least one state from here on.
    const Json& states = r.raw("states");
    if (!states.is_array() || states.empty())
        r.fail("states", "expected a non-empty list of states");
    for (size_t i = 0; i < states.size(); ++i) {
        JsonReader s(states[i], ctx.file, r.pathOf("states", i));
        AnimationState st;
        st.name = s.requiredText("name");
        st.tag = s.text("tag");
        st.speed = s.real("speed", 1.0f);
        // A clip takes one of three forms: text names one in the library, an object defines it in
        // place under the state's own name, and null or absent leaves st.clip unset. Something
        // else, such as a number, also reaches parseAnimationClip, whose reader refuses it with
        // "expected an object".
        const Json& clip = s.raw("clip");
        if (clip.is_string()) {
            findAt(ctx.file, s.pathOf("clip"),
                   [&] { st.clip = ctx.library.findAnimation(clip.get<std::string>()); });
        } else if (!clip.is_null()) {
            st.clip = parseAnimationClip(st.name, clip, ctx.file, s.pathOf("clip"));
        }
        const Json& tr = s.raw("transitions");
        if (!tr.is_null()) st.transitions = readTransitions(tr, ctx.file, s.pathOf("transitions"));
        s.finish();
        c->states.push_back(std::move(st));
    }
    const Json& any = r.raw("fromAny");
    if (!any.is_null()) c->fromAny = readTransitions(any, ctx.file, r.pathOf("fromAny"));
    const Json& flags = r.raw("flags");
    if (!flags.is_null()) {
        if (!flags.is_object()) r.fail("flags", "wrong type: expected an object of flags");
        for (auto it = flags.begin(); it != flags.end(); ++it) {
            if (!it->is_boolean())
                throw ContentError(ctx.file, jsonPathJoin(r.pathOf("flags"), it.key()),
                                   "wrong type: expected true or false");
            c->setFlag(it.key(), it->get<bool>());
        }
    }
    // Every transition must lead to a state that exists.
    auto exists = [&](const std::string& n) {
        for (auto& s : c->states)
            if (s.name == n) return true;
        return false;
    };
    // Runs after the whole state list is read, so a transition may lead to a later state or back
    // to its own. Indices here equal those in the JSON, which makes a path such as
    // /states/2/transitions/0/to point at the offending text.
    for (size_t i = 0; i < c->states.size(); ++i)
        for (size_t t = 0; t < c->states[i].transitions.size(); ++t)
            if (!exists(c->states[i].transitions[t].to))
                throw ContentError(
                    ctx.file, r.pathOf("states", i) + "/transitions/" + std::to_string(t) + "/to",
                    "bad reference: no state named \"" + c->states[i].transitions[t].to + "\"");
    for (size_t t = 0; t < c->fromAny.size(); ++t)
        if (!exists(c->fromAny[t].to))
            throw ContentError(ctx.file, r.pathOf("fromAny", t) + "/to",
                               "bad reference: no state named \"" + c->fromAny[t].to + "\"");
    return c;
}

}  // namespace vr
