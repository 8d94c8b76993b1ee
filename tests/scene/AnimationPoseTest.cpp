// An animation clip posing the parts its tracks name.
#include "platform/scene/AnimationController.h"
#include "tests/scene/CallProbe.h"

namespace vr::testing_support {
namespace {

using AnimationPose = SceneTest;

TEST_F(AnimationPose, EachTrackMovesItsOwnPartAndAMissingPartIsSkipped) {
    // Halfway between two keys the eased step is exactly a half, so every value is exact.
    auto clip = std::make_shared<AnimationClip>();
    clip->length = 1;
    clip->loop = false;
    using P = AnimationTrack::Property;
    clip->tracks = {
        {"Arm", P::Rotation, {{0.0f, Vec3(0)}, {1.0f, Vec3(0, 0, 90)}}},
        {"Tail", P::Position, {{0.0f, Vec3(0)}, {1.0f, Vec3(9)}}},
        {"Body/Leg", P::Position, {{0.0f, Vec3(0, 0, 2)}, {1.0f, Vec3(4, 0, 2)}}},
        {"", P::Scale, {{0.0f, Vec3(1)}, {1.0f, Vec3(3, 1, 1)}}},
        {"Arm", P::Position, {{0.0f, Vec3(0, 1, 0)}, {1.0f, Vec3(0, 3, 0)}}},
    };
    SceneObject& runner = scene->create("Runner");
    SceneObject& arm = scene->create("Arm", &runner);
    SceneObject& leg = scene->create("Leg", &scene->create("Body", &runner));
    AnimationController& a = runner.add<AnimationController>();
    a.states.push_back({"Pose", "", clip, 1, {}});
    a.update(0.5f);
    EXPECT_EQ(arm.localRotation(), glm::normalize(quatFromEuler({0, 0, 45})));
    EXPECT_EQ(arm.localPosition(), Vec3(0, 2, 0));
    EXPECT_EQ(leg.localPosition(), Vec3(2, 0, 2));
    EXPECT_EQ(runner.localScale(), Vec3(2, 1, 1));
    EXPECT_EQ(runner.localPosition(), Vec3(0));
}

}  // namespace
}  // namespace vr::testing_support
