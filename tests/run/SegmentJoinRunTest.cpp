// The real run scene, headless: the runner crosses the joins between track segments' ground
// pieces without feeling them.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/physics/CharacterMover.h"
#include "platform/scene/Scene.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

// Segments stand 100 apart from z = 0, their ground pieces 100 long: joins at 50, 150, ...
int joinsBehind(float z) {
    return int(std::floor((z - 50) / 100)) + 1;
}

TEST(SegmentJoinRun, EveryJoinIsCrossedAtFullPaceAndLevel) {
    Runtime rt;
    ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                    .project = true,
                                                    .input = true,
                                                    .seed = 7,
                                                    .scene = "SampleScene"}));
    const ObjectRef player = rt.scene().findWithTag("Player");
    ASSERT_TRUE(player.get());
    const CharacterMover& mover = player->get<CharacterMover>();
    std::vector<float> crossed;
    float lastStep = 0;
    for (int f = 0; f < 60 * 27; ++f) {
        const Vec3 before = player->position();
        const bool wasGrounded = mover.isGrounded();
        rt.step(0);
        ASSERT_TRUE(player.get());
        const Vec3 after = player->position();
        const float step = after.z - before.z;
        // Within a unit of a join, running on the ground, every step is the full pace and the
        // runner never rises.
        const float join = 100 * float(joinsBehind(before.z + 1)) - 50;
        if (std::fabs(before.z - join) < 1 && wasGrounded && mover.isGrounded()) {
            SCOPED_TRACE(::testing::Message() << "from z " << before.z);
            EXPECT_NEAR(step, lastStep, 1e-4f);
            EXPECT_LE(after.y, before.y + 1e-4f);
            if (joinsBehind(after.z) > joinsBehind(before.z)) crossed.push_back(before.z);
        }
        lastStep = step;
    }
    EXPECT_EQ(crossed.size(), 3u);
    EXPECT_GT(player->position().z, 250.0f);
}

}  // namespace
}  // namespace vr::testing
