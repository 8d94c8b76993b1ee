// The render scale by frame rate: fed frame times on a made-up clock, it steps down only after a
// whole window of slow frames, never below half, back up with headroom, never faster than its
// hold time, and a fixed choice never moves.
#include "platform/render/RenderScaleControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace vr {
namespace {

constexpr double kBudget = 1.0 / 60.0;

// Frames of `seconds` each, back to back on a made-up clock, for `span` seconds, counting the
// changes and the shortest time between two.
struct Feed {
    RenderScaleControl control;
    double now = 0;
    int changes = 0;
    double lastChangeAt = -1, shortestGap = 1e9;

    explicit Feed(RenderScaleControl::Tuning t = {}) : control(t) { control.setBudget(kBudget); }
    void run(double seconds, double span) {
        for (const double end = now + span; now < end;) {
            now += seconds;
            if (control.frame(now, seconds)) {
                if (lastChangeAt >= 0) shortestGap = std::min(shortestGap, now - lastChangeAt);
                lastChangeAt = now;
                ++changes;
            }
        }
    }
};

TEST(RenderScaleControl, FollowsTheMedianFrameTime) {
    const RenderScaleControl::Tuning t;  // window 3 s, hold 4 s, settle 2 s
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> phases;  // frame seconds, for how long
        float expect;
    };
    const double slow = kBudget * 2, fast = kBudget * 0.5, near = kBudget * 1.05;
    const double quick = kBudget * 0.2;
    const std::vector<Case> cases = {
        {"slow frames wait for the settling and a whole window", {{slow, 5.9}}, 1.0f},
        {"slow frames step down once the window is full", {{slow, 6.2}}, 0.75f},
        {"the next step down waits for the hold", {{slow, 9.9}}, 0.75f},
        {"slow frames go on down after the hold", {{slow, 10.3}}, 0.5f},
        {"never below half", {{slow, 60}}, 0.5f},
        {"frames just over budget are within the margin", {{near, 30}}, 1.0f},
        {"fast frames at full size stay there", {{fast, 30}}, 1.0f},
        {"fast frames step back up one at a time", {{slow, 10.3}, {quick, 4.1}}, 0.75f},
        {"and on up to full size", {{slow, 10.3}, {quick, 8.5}}, 1.0f},
        {"frames between headroom and margin hold the scale",
         {{slow, 6.2}, {kBudget * 0.9, 30}},
         0.75f},
        {"a few slow frames among fast ones move nothing",
         {{fast, 1},
          {slow, 0.1},
          {fast, 1},
          {slow, 0.1},
          {fast, 1},
          {slow, 0.1},
          {fast, 1},
          {slow, 0.1},
          {fast, 1},
          {slow, 0.1},
          {fast, 1},
          {slow, 0.1},
          {fast, 1}},
         1.0f},
    };
    for (const Case& c : cases) {
        Feed f(t);
        for (const auto& [seconds, span] : c.phases) f.run(seconds, span);
        EXPECT_FLOAT_EQ(f.control.scale(), c.expect) << c.what;
    }
}

TEST(RenderScaleControl, NeverChangesMoreOftenThanTheHold) {
    RenderScaleControl::Tuning t;
    Feed f(t);
    // Slow and fast in turns a little longer than the window and shorter than the hold: each
    // turn ends with a whole window asking for a change, which only every other one may make.
    for (int i = 0; i < 20; ++i) {
        f.run(kBudget * 3, 3.2);
        f.run(kBudget * 0.1, 3.2);
    }
    ASSERT_GT(f.changes, 1);
    EXPECT_GE(f.shortestGap, t.hold - 1e-9);
}

TEST(RenderScaleControl, AFixedChoiceNeverChanges) {
    for (const float choice : {1.0f, 0.75f, 0.5f}) {
        Feed f;
        f.control.choose(choice);
        f.run(kBudget * 3, 30);
        f.run(kBudget * 0.1, 30);
        EXPECT_EQ(f.changes, 0) << choice;
        EXPECT_FLOAT_EQ(f.control.scale(), choice);
        EXPECT_FALSE(f.control.automatic());
    }
}

TEST(RenderScaleControl, BackToAutomaticStartsAtFullSizeAndSettlesAgain) {
    Feed f;
    f.control.choose(0.5f);
    f.run(kBudget * 3, 10);
    f.control.choose(RenderScaleControl::kAuto);
    EXPECT_TRUE(f.control.automatic());
    EXPECT_FLOAT_EQ(f.control.scale(), 1.0f);
    f.run(kBudget * 3, 5.9);
    EXPECT_FLOAT_EQ(f.control.scale(), 1.0f);
    f.run(kBudget * 3, 0.3);
    EXPECT_FLOAT_EQ(f.control.scale(), 0.75f);
}

TEST(RenderScaleControl, TheBudgetIsTheDisplays) {
    // Frames of 1/50 s are slow for a 60 Hz display and fast enough for a 30 Hz one.
    for (const auto& [budget, expect] : {std::pair{1.0 / 60.0, 0.75f}, {1.0 / 30.0, 1.0f}}) {
        RenderScaleControl c;
        c.setBudget(budget);
        double now = 0;
        for (int i = 0; i < 400; ++i) c.frame(now += 0.02, 0.02);
        EXPECT_FLOAT_EQ(c.scale(), expect) << budget;
    }
}

}  // namespace
}  // namespace vr
