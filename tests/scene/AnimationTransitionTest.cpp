// Transitions between the states of an animation controller, also after its list of states has
// changed under transitions that were already taken, and the flags their conditions read.
#include <functional>
#include <utility>

#include "platform/scene/AnimationController.h"
#include "tests/scene/CallProbe.h"

namespace vr::testing_support {
namespace {

using AnimationTransitions = SceneTest;

AnimationState plainState(const std::string& name) {
    return {name, "", nullptr, 1, {}};
}

TEST_F(AnimationTransitions, ReachTheStateOfTheirNameAfterTheListChanges) {
    // Each case: Idle, Jump and Fall; JUMP set leads to "Jump" from any state, cleared back to
    // "Idle". One jump and back is taken first, then the list is changed and JUMP set again.
    const std::pair<const char*, std::function<void(AnimationController&)>> cases[] = {
        {"nothing changed", [](AnimationController&) {}},
        {"the target moved along the list",
         [](AnimationController& a) { std::swap(a.states[1], a.states[2]); }},
        {"the target renamed and a new one of its name added",
         [](AnimationController& a) {
             a.states[1].name = "Leap";
             a.states.push_back(plainState("Jump"));
             a.states.back().transitions.push_back({"Idle", {{"JUMP", false}}, false});
         }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        SceneObject& o = scene->create("Runner");
        AnimationController& a = o.add<AnimationController>();
        a.states = {plainState("Idle"), plainState("Jump"), plainState("Fall")};
        a.states[1].transitions.push_back({"Idle", {{"JUMP", false}}, false});
        a.fromAny.push_back({"Jump", {{"JUMP", true}}, false});
        const auto jump = [&](bool on) {
            a.setFlag("JUMP", on);
            a.update(0.02f);
            return a.currentStateName();
        };
        ASSERT_EQ(jump(true), "Jump");
        ASSERT_EQ(jump(false), "Idle");
        change(a);
        EXPECT_EQ(jump(true), "Jump");
        EXPECT_EQ(jump(false), "Idle");
    }
}

TEST_F(AnimationTransitions, ToAStateNoLongerListedAreNotTaken) {
    SceneObject& o = scene->create("Runner");
    AnimationController& a = o.add<AnimationController>();
    a.states = {plainState("Idle"), plainState("Jump"), plainState("Fall")};
    a.states[1].transitions.push_back({"Idle", {}, false});
    a.fromAny.push_back({"Jump", {{"JUMP", true}}, false});
    a.setFlag("JUMP", true);
    a.update(0.02f);
    ASSERT_EQ(a.currentStateName(), "Jump");
    a.setFlag("JUMP", false);
    a.update(0.02f);
    ASSERT_EQ(a.currentStateName(), "Idle");
    a.states[1].name = "Leap";
    a.setFlag("JUMP", true);
    a.update(0.02f);
    EXPECT_EQ(a.currentStateName(), "Idle");
}

// Idle and Jump: "Jump" from any state while JUMP is set, back to "Idle" when it is cleared.
void jumpStates(AnimationController& a) {
    a.states = {plainState("Idle"), plainState("Jump")};
    a.states[1].transitions.push_back({"Idle", {{"JUMP", false}}, false});
    a.fromAny = {{"Jump", {{"JUMP", true}}, false}};
}

TEST_F(AnimationTransitions, ConditionsReadTheFlagsOfTheControllerWeighingThem) {
    // Each case starts from a controller whose conditions have been weighed: HOP and JUMP were
    // set, in that order, and are clear. The case gives the controller to drive; setting `decoy`
    // must leave it idle, and then setting `leads` must make it jump.
    struct Case {
        const char* what;
        std::function<AnimationController&(AnimationController& weighed, SceneObject& spare)> make;
        const char* decoy;
        const char* leads;
    };
    const Case cases[] = {
        {"the same controller", [](AnimationController & a, SceneObject&) -> auto& {return a;
}
, "HOP", "JUMP"
}  // namespace
, {"a copy, whose flags are its own",
   [](AnimationController& a,
      SceneObject& spare) -> auto& {return spare.add<AnimationController>(a);
}  // namespace vr::testing_support
, "HOP", "JUMP"
}
, {"copied over a controller with flags of its own",
   [](AnimationController& a,
      SceneObject& spare) -> auto& {AnimationController& b = spare.add<AnimationController>();
b.setFlag("JUMP", true);
b = a;
return b;
}
, "HOP", "JUMP"
}
, {"its conditions given to a controller whose flags came in the other order",
   [](AnimationController& a,
      SceneObject& spare) -> auto& {AnimationController& b = spare.add<AnimationController>();
b.setFlag("JUMP", false);
b.setFlag("HOP", false);
b.states = a.states;
b.fromAny = a.fromAny;
return b;
}
, "HOP", "JUMP"
}
, {"its conditions given to a controller that weighs them before any flag is set",
   [](AnimationController& a,
      SceneObject& spare) -> auto& {AnimationController& b = spare.add<AnimationController>();
b.states = a.states;
b.fromAny = a.fromAny;
b.update(0.02f);
return b;
}
, "HOP", "JUMP"
}
, {"its condition given another flag",
   [](AnimationController& a, SceneObject&) -> auto& {a.fromAny[0].when[0].flag = "HOP";
return a;
}
, "JUMP", "HOP"
}
,
}
;
for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnimationController& a = scene->create("Runner").add<AnimationController>();
    jumpStates(a);
    a.setFlag("HOP", false);
    a.setFlag("JUMP", false);
    a.update(0.02f);
    ASSERT_EQ(a.currentStateName(), "Idle");
    AnimationController& driven = c.make(a, scene->create("Spare"));
    driven.setFlag(c.decoy, true);
    driven.update(0.02f);
    EXPECT_EQ(driven.currentStateName(), "Idle");
    driven.setFlag(c.leads, true);
    driven.update(0.02f);
    EXPECT_EQ(driven.currentStateName(), "Jump");
    EXPECT_EQ(a.flag(c.leads), &driven == &a);
}
}

}  // namespace
}  // namespace vr::testing_support
