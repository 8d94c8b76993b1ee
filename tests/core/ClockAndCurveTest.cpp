/*
 * Checks how Clock turns real seconds into frame time and adds it up, and how ResponseCurve
 * evaluates at, between and beyond its keys.
 */
#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "platform/core/ResponseCurve.h"

namespace vr {
namespace {

TEST(Clock, FrameTimeIsCappedFixedWhenSetAndZeroWhilePaused) {
    // A fixed time of 0 means none is set. Then 2 s is cut to a third of a second and -1 s to 0,
    // while a fixed 0.02 replaces a real 0.5.
    struct Case {
        double fixed, real;
        float expected;
    } cases[] = {{0, 0.016, 0.016f}, {0, 2.0, 1.0f / 3.0f}, {0.02, 0.5, 0.02f}, {0, -1, 0}};
    for (const auto& c : cases) {
        Clock clock;
        clock.setFixedFrameTime(c.fixed);
        clock.advance(c.real);
        EXPECT_FLOAT_EQ(clock.frameTime(), c.expected) << c.real;
        EXPECT_FLOAT_EQ(clock.time(), c.expected);
    }
    Clock clock;
    clock.advance(0.1);
    clock.setPaused(true);
    clock.advance(0.1);
    EXPECT_EQ(clock.frameTime(), 0.0f);
    EXPECT_FLOAT_EQ(clock.time(), 0.1f);
}

TEST(ResponseCurve, PassesThroughItsKeysAndHoldsTheEndValuesOutside) {
    const ResponseCurve c = ResponseCurve::smooth({{0, 1}, {1, 3}, {2, 2}});
    EXPECT_FLOAT_EQ(c.evaluate(0), 1);
    EXPECT_FLOAT_EQ(c.evaluate(1), 3);
    EXPECT_FLOAT_EQ(c.evaluate(2), 2);
    EXPECT_FLOAT_EQ(c.evaluate(-5), 1);
    EXPECT_FLOAT_EQ(c.evaluate(9), 2);
    EXPECT_GT(c.evaluate(0.5f), 1);
    EXPECT_LT(c.evaluate(0.5f), 3);
    // The line from (0, 0) to (4, 8) rises 2 per unit.
    EXPECT_FLOAT_EQ(ResponseCurve::linear(0, 0, 4, 8).evaluate(1), 2);
    EXPECT_EQ(ResponseCurve().evaluate(3), 0);
}

}  // namespace
}  // namespace vr
