// The hazards as the shipped content places them: what each behaviour needs of its content is
// there, in every template that carries one.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hazards/LookAtObject.h"
#include "hazards/PlayerMissile.h"
#include "hazards/Shake.h"
#include "hazards/ShakeTrigger.h"
#include "hazards/ShootAtPlayer.h"
#include "platform/app/Runtime.h"
#include "platform/content/ContentLibrary.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "run/PlayerScriptPlatformer.h"
#include "tests/support/Headless.h"
#include "tests/support/SceneWalk.h"

namespace vr::testing {
namespace {

using testing_support::hasTrigger;
using testing_support::walk;

// Loads the run scene, then walks every object of every template in the content folder and checks
// the hazards it finds. The counters at the end guard against passing for lack of anything to
// check.
TEST(HazardContent, EveryHazardHasWhatItNeeds) {
    Runtime rt;
    ASSERT_TRUE(testing_support::setUpHeadless(rt, {.project = true, .scene = "SampleScene"}));
    int standing = 0, flying = 0, shakes = 0;
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(VR_CONTENT_DIR) / "templates")) {
        // The file name without its extension serves as the template's name, so every file in the
        // folder must be one the library can find.
        const std::string name = e.path().stem().string();
        const SceneObject* root = rt.content().findTemplate(name)->root.get();
        ASSERT_NE(root, nullptr) << name;
        // A failed ASSERT inside this lambda leaves only the current call, so the walk goes on to
        // the next object and the other templates are still checked.
        walk(*root, [&](const SceneObject& o) {
            if (const auto* s = o.find<ShootAtPlayer>()) {
                (s->CanFly ? flying : standing) += 1;
                ASSERT_FALSE(s->Rocks.empty()) << name;
                for (TemplateRef rock : s->Rocks) {
                    const SceneObject& r = *rock->root;
                    const PhysicsBody* body = r.find<PhysicsBody>();
                    ASSERT_NE(body, nullptr) << rock->name;
                    // A kinematic body does not respond to forces or impulses, so a rock with one
                    // would not fly when thrown.
                    EXPECT_FALSE(body->isKinematic) << rock->name << ": the throw pushes it";
                    // It hurts only through the runner's contact with obstacles.
                    EXPECT_EQ(r.tag(), "Obstacle") << rock->name;
                    EXPECT_TRUE(hasTrigger(r)) << rock->name;
                    bool trail = false;
                    // The trail may sit on any part of the rock, so the whole tree is searched and
                    // one find is enough.
                    walk(r,
                         [&](const SceneObject& part) { trail |= part.find<Trail>() != nullptr; });
                    EXPECT_TRUE(trail) << rock->name << " is hard to follow in flight";
                }
            }
            if (const auto* t = o.find<ShakeTrigger>()) {
                EXPECT_TRUE(hasTrigger(o)) << name;
                // Has to hold before the target is dereferenced on the next line.
                ASSERT_TRUE(t->target.isValid()) << name;
                const Shake* shake = t->target->find<Shake>();
                ASSERT_NE(shake, nullptr) << name;
                EXPECT_FALSE(shake->curve.keyframes().empty()) << name;
                EXPECT_GT(shake->duration, 0) << name;
                ++shakes;
            }
            if (const auto* l = o.find<LookAtObject>()) {
                EXPECT_TRUE(l->target.isValid()) << name;
            }
        });
    }
    // Without these, content that had lost all its throwers or shake triggers would pass, since
    // the checks above run only where one is found.
    EXPECT_GT(standing, 0);
    EXPECT_GT(flying, 0);
    EXPECT_GT(shakes, 0);

    // The special projectiles fly on by themselves.
    const PlayerScriptPlatformer& run =
        rt.scene().findWithTag("Player")->get<PlayerScriptPlatformer>();
    // Looks at the root object alone, so a PlayerMissile on a child would not satisfy it.
    for (TemplateRef p : run.templates.Projectiles)
        EXPECT_NE(p->root->find<PlayerMissile>(), nullptr) << p->name;
}

}  // namespace
}  // namespace vr::testing
