// Transitions between the states of an animation controller, also after its list of states has
// changed under transitions that were already taken.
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

}  // namespace
}  // namespace vr::testing_support
