// Reloading the run scene over and over: each replaced scene is freed, memory stays flat, and
// references into an old scene read as gone even though their slots are used again.
#include <gtest/gtest.h>
#include <malloc.h>

#include "platform/app/Runtime.h"
#include "platform/scene/Scene.h"
#include "tests/support/Headless.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own count; malloc's statistics do not see its allocator.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace vr::testing {
namespace {

// Bytes the program holds on the heap now.
size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

TEST(SceneReload, FiveHundredReloadsKeepMemoryFlatAndOldReferencesGone) {
    Runtime rt;
    ASSERT_TRUE(testing_support::setUpHeadless(
        rt, {.frameTime = 1.0 / 60.0, .project = true, .input = true}));
    auto reload = [&] {
        ASSERT_TRUE(rt.loadSceneNow("SampleScene"));
        testing_support::stepFrames(rt, 3);
    };
    reload();
    const ObjectRef firstPlayer = rt.scene().findWithTag("Player");
    ASSERT_TRUE(firstPlayer.isValid());
    // The first loads fill the content caches and take the object table, the physics world's
    // arrays and the like to their high-water marks; what comes after must not grow.
    for (int i = 0; i < 99; ++i) reload();
    // Heap is compared with no run scene up, so that how many objects this run's random choices
    // made does not count.
    auto heapWithoutScene = [&] {
        rt.replaceScene(rt.makeScene("empty"));
        return heapInUse();
    };
    const size_t heapBefore = heapWithoutScene();
    const uint32_t slotsBefore = rt.objects().slotCount();
    for (int i = 0; i < 400; ++i) reload();

    EXPECT_FALSE(firstPlayer.isValid());
    EXPECT_EQ(firstPlayer.get(), nullptr);
    const ObjectRef player = rt.scene().findWithTag("Player");
    ASSERT_TRUE(player.isValid());
    EXPECT_FALSE(player == firstPlayer);
    // Every object in the table belongs to the running scene or to the templates.
    EXPECT_EQ(rt.objects().liveCount(),
              rt.scene().objectCount() + rt.content().prototypes().objectCount());
    // Slots are reused: the table grows only by what one scene's peak needs beyond the last.
    EXPECT_LE(rt.objects().slotCount(), slotsBefore + slotsBefore / 10);
    // A scene kept per reload, even an emptied one, would hold more than 60 bytes a reload.
    const long long grown = (long long)heapWithoutScene() - (long long)heapBefore;
    EXPECT_LT(grown, 400 * 60) << "heap grew by " << grown << " bytes over 400 reloads";
    EXPECT_EQ(rt.reports().contentFailureCount(), 0);
}

}  // namespace
}  // namespace vr::testing
