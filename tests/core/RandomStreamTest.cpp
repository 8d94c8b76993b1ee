#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/RandomStream.h"

namespace vr {
namespace {

TEST(RandomStream, IntegerExcludesTheUpperBoundRealStaysWithinBoth) {
    SeededRandom r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.range(2, 5);
        ASSERT_GE(v, 2);
        ASSERT_LT(v, 5);
        seen.insert(v);
        const float f = r.range(-1.5f, 2.0f);
        ASSERT_GE(f, -1.5f);
        ASSERT_LE(f, 2.0f);
        ASSERT_LE(glm::length(r.insideUnitSphere()), 1.0f);
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
    EXPECT_EQ(r.range(3, 3), 3);
    EXPECT_EQ(r.range(4.0f, 4.0f), 4.0f);
}

TEST(RandomStream, SameSeedSameDraws) {
    SeededRandom a(42), b(1);
    b.reseed(42);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(a.range(0, 1000), b.range(0, 1000));
        ASSERT_EQ(a.range(0.0f, 1.0f), b.range(0.0f, 1.0f));
    }
}

// The browser build's standard library maps the engine's numbers onto a range differently from
// the desktop's, so the stream does it itself: these are seed 3's draws on every platform.
TEST(RandomStream, ASeedGivesTheSameDrawsWithEveryStandardLibrary) {
    struct Draws {
        int small;
        float real;
        int wide;
    };
    const Draws expected[] = {{6, 0.0702803135f, 299690},
                              {2, 0.597002506f, 554328},
                              {5, 2.9022603f, 83483},
                              {3, -1.61927712f, 293095}};
    SeededRandom r(3);
    for (const Draws& e : expected) {
        EXPECT_EQ(r.range(0, 7), e.small);
        EXPECT_EQ(r.range(-2.0f, 3.0f), e.real);
        EXPECT_EQ(r.range(-5, 1000000), e.wide);
    }
}

TEST(RandomStream, TheObserverIsToldOfEveryDrawWithItsBoundsAndValue) {
    SeededRandom r(3);
    std::vector<RandomDraw> told;
    r.observer = [&](const RandomDraw& d) { told.push_back(d); };
    const int i = r.range(0, 7);
    const float f = r.range(-2.0f, 3.0f);
    r.range(4, 4);  // an empty range gives its lower bound, and is still a call of the rules
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0].kind, "int");
    EXPECT_EQ(told[0].lo, 0.0f);
    EXPECT_EQ(told[0].hi, 7.0f);
    EXPECT_EQ(told[0].value, float(i));
    EXPECT_EQ(told[1].kind, "real");
    EXPECT_EQ(told[1].lo, -2.0f);
    EXPECT_EQ(told[1].hi, 3.0f);
    EXPECT_EQ(told[1].value, f);
    EXPECT_EQ(told[2].value, 4.0f);
}

TEST(RandomStream, ScriptedHandsOutGivenValuesAndRecordsEachDraw) {
    ScriptedRandom r{3, 0.25f, 99};
    r.pushPoint({0, 0.5f, 0});
    EXPECT_EQ(r.range(0, 8), 3);
    EXPECT_EQ(r.range(0.0f, 1.0f), 0.25f);
    EXPECT_EQ(r.range(0, 8), 7);  // clamped into what the real stream could give
    EXPECT_EQ(r.insideUnitSphere(), Vec3(0, 0.5f, 0));
    EXPECT_EQ(r.range(5, 9), 5);  // queue empty: the lower bound
    ASSERT_EQ(r.draws.size(), 5u);
    EXPECT_EQ(r.draws[0].kind, "int");
    EXPECT_EQ(r.draws[0].hi, 8);
    EXPECT_EQ(r.draws[1].kind, "real");
    EXPECT_EQ(r.draws[3].kind, "sphere");
    EXPECT_EQ(r.draws[4].value, 5);
}

}  // namespace
}  // namespace vr
