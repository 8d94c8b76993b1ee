// How content describes colliders, bodies and the mover: values, defaults and bad values.
#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "tests/content/TempContent.h"
#include "tests/support/Headless.h"

namespace vr::testing_support {
namespace {

// Each test here writes a scene with a single object "O" to temporary content, loads it through a
// headless runtime, and then looks at the components that came out or at the reports left behind.
// The component text is spliced unchanged between the brackets of a JSON array, so several
// components need commas between them, and a bad value reaches the loader just as the test wrote
// it.
std::string sceneWith(const std::string& components) {
    return R"({"objects": [{"name": "O", "components": [)" + components + "]}]}";
}

// The runtime is declared after the content, so it is destroyed first, while the content object
// still exists.
class PhysicsContent : public ::testing::Test {
protected:
    // Builds the scene "Main" from `components` on one object.
    SceneObject* load(const std::string& components) {
        // The scene has to be written before the setup that loads it. Calling this again
        // overwrites the same scene and reuses the same runtime, which the bad value test does
        // once per case.
        content.write("scenes/Main.json", sceneWith(components));
        if (!setUpHeadless(rt, {.content = content.root, .scene = "Main"})) return nullptr;
        return rt.scene().findByPath("O");
    }
    TempContent content{{{"project.json", R"({"launchScene": "Main"})"}}};
    Runtime rt;
};

TEST_F(PhysicsContent, ReadsEveryValueAndJoinsTheWorld) {
    // The order of the components matters, because the checks below pick colliders by index: box,
    // sphere, capsule.
    SceneObject* o = load(R"(
      {"type": "BoxCollider", "size": [1, 2, 3], "center": [0, 1, 0], "trigger": true},
      {"type": "SphereCollider", "radius": 0.25},
      {"type": "CapsuleCollider", "radius": 0.3, "height": 1.5},
      {"type": "PhysicsBody", "mass": 0.25, "useGravity": false, "kinematic": true},
      {"type": "CharacterMover", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0],
       "skinWidth": 0.04, "slopeLimit": 50, "stepOffset": 0.2})");
    ASSERT_NE(o, nullptr) << rt.reports().messages().back();
    std::vector<Collider*> colliders;
    // The mover is itself a Collider, so the search returns it too; leaving it out brings four
    // down to three.
    for (Collider* c : o->findAll<Collider>())
        if (!dynamic_cast<CharacterMover*>(c)) colliders.push_back(c);
    // This must stop the test on a mismatch, since the lines below index up to 2.
    ASSERT_EQ(colliders.size(), 3u);
    EXPECT_EQ(colliders[0]->shape, ColliderShape::Box);
    EXPECT_EQ(colliders[0]->size, Vec3(1, 2, 3));
    EXPECT_EQ(colliders[0]->center, Vec3(0, 1, 0));
    EXPECT_TRUE(colliders[0]->isTrigger);
    EXPECT_EQ(colliders[1]->shape, ColliderShape::Sphere);
    EXPECT_EQ(colliders[1]->radius, 0.25f);
    EXPECT_FALSE(colliders[1]->isTrigger);
    EXPECT_EQ(colliders[2]->shape, ColliderShape::Capsule);
    EXPECT_EQ(colliders[2]->height, 1.5f);
    const PhysicsBody& b = o->get<PhysicsBody>();
    EXPECT_EQ(b.mass, 0.25f);
    EXPECT_FALSE(b.useGravity);
    EXPECT_TRUE(b.isKinematic);
    const CharacterMover& m = o->get<CharacterMover>();
    EXPECT_EQ(m.shape, ColliderShape::Capsule);
    EXPECT_EQ(m.radius, 0.4f);
    EXPECT_EQ(m.height, 1.8f);
    EXPECT_EQ(m.center, Vec3(0, 0.9f, 0));
    EXPECT_EQ(m.skinWidth, 0.04f);
    EXPECT_EQ(m.slopeLimit, 50.0f);
    EXPECT_EQ(m.stepOffset, 0.2f);
    // The trigger box counts like the solid shapes, and the body adds nothing.
    EXPECT_EQ(rt.physics().colliderCount(), 4u);  // three colliders and the mover's capsule
}

TEST_F(PhysicsContent, DefaultsWhereContentSaysNothing) {
    SceneObject* o =
        load(R"({"type": "BoxCollider"}, {"type": "PhysicsBody"}, {"type": "CharacterMover"})");
    ASSERT_NE(o, nullptr) << rt.reports().messages().back();
    // Index 0 is the box because it is listed first; the mover is in this list as well.
    const Collider& box = *o->findAll<Collider>()[0];
    EXPECT_EQ(box.size, Vec3(1));
    EXPECT_EQ(box.center, Vec3(0));
    EXPECT_FALSE(box.isTrigger);
    const PhysicsBody& b = o->get<PhysicsBody>();
    EXPECT_EQ(b.mass, 1.0f);
    EXPECT_TRUE(b.useGravity);
    EXPECT_FALSE(b.isKinematic);
    const CharacterMover& m = o->get<CharacterMover>();
    EXPECT_EQ(m.radius, 0.5f);
    EXPECT_EQ(m.height, 2.0f);
    EXPECT_EQ(m.skinWidth, 0.08f);
    // The fixture's mover() leaves the slope limit and step offset alone, so tests using it run
    // with these two defaults.
    EXPECT_EQ(m.slopeLimit, 45.0f);
    EXPECT_EQ(m.stepOffset, 0.3f);
}

TEST_F(PhysicsContent, BadValuesAreRejectedWithTheirPath) {
    struct Case {
        const char* component;
        const char* problem;
    } cases[] = {
        {R"({"type": "SphereCollider", "size": [1, 1, 1]})", "/size: unknown field"},
        {R"({"type": "BoxCollider", "trigger": 1})", "/trigger: wrong type"},
        {R"({"type": "BoxCollider", "size": [1, -1, 1]})", "/size: must not be negative"},
        {R"({"type": "PhysicsBody", "mass": 0})", "/mass: must be above 0"},
        {R"({"type": "CapsuleCollider", "height": -2})", "/height: must be above 0"},
        {R"({"type": "CharacterMover", "slopeLimit": 120})", "/slopeLimit"},
    };
    // The expected text is matched as a part of the message, so the path in front of "/size" may
    // be anything, and the slope limit case checks the field but not the wording.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        EXPECT_EQ(load(c.component), nullptr);
        // Calling back() on an empty list is undefined, so the test stops here if nothing was
        // reported.
        ASSERT_FALSE(rt.reports().messages().empty());
        // Only the newest message is searched. No two cases expect the same text, so one left by
        // the case before would not pass for this one.
        EXPECT_NE(rt.reports().messages().back().find(c.problem), std::string::npos)
            << rt.reports().messages().back();
    }
}

}  // namespace
}  // namespace vr::testing_support
