// Scheduled calls of a behaviour's operations by name, on the game clock.
#include "tests/scene/CallProbe.h"

namespace vr::testing_support {
namespace {

// Frames of 1/16 s: every time below is exact in binary.
class ScheduledCalls : public SceneTest {
protected:
    ScheduledCalls() { rt.clock().setFixedFrameTime(1.0 / 16); }
};

TEST_F(ScheduledCalls, OnceAfterADelay) {
    CallProbe& a = started("A");
    // At 1/16 s a frame, 0.25 s is reached on frame 4, so the first three frames must stay silent.
    a.schedule("Ping", 0.25f);
    frames(3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A:Ping"), 0);
    frames(1);  // t = 0.25
    EXPECT_EQ(frameLog(4).back(), "A:Ping");
    frames(10);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A:Ping"), 1);
    // A one-off call leaves the scheduler once it has run, which is why ten more frames add
    // nothing.
    EXPECT_EQ(rt.scene().scheduler().pending(), 0u);
}

TEST_F(ScheduledCalls, RepeatingWithAFirstDelayAndAPeriod) {
    struct Case {
        float firstDelay, period;
        int frames;
        // In the first row the 0.25 s delay falls on frame 4 and the 0.125 s period on every
        // second frame after it: 6, 8 and 10. In the last row frame 2 makes the call due at 0.125,
        // and frame 3 makes those due at 0.15625 and 0.1875.
        std::vector<int> countsPerFrame;  // calls in frames 1..frames
    } cases[] = {
        {0.25f, 0.125f, 10, {0, 0, 0, 1, 0, 1, 0, 1, 0, 1}},
        // Due at once and again one frame later: both have passed by the first frame.
        {0.0f, 0.0625f, 3, {2, 1, 1}},
        // A period shorter than the frame: once per period passed.
        {0.125f, 0.03125f, 4, {0, 1, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        log.clear();
        CallProbe& a = started("A");
        a.scheduleRepeating("Ping", c.firstDelay, c.period);
        // Frame numbers run on from case to case although the log is cleared, so counting starts
        // at the next frame instead of at 1.
        const uint64_t first = rt.frameNumber() + 1;
        frames(c.frames);
        std::vector<int> counts;
        for (int f = 0; f < c.frames; ++f) {
            const auto l = frameLog(int(first) + f);
            counts.push_back(int(std::count(l.begin(), l.end(), "A:Ping")));
        }
        EXPECT_EQ(counts, c.countsPerFrame);
        // Destroying the object ends its repeating call, and the extra frame lets that finish, so
        // the next case's "A" is counted alone.
        a.object().destroy();
        frames();
    }
}

TEST_F(ScheduledCalls, EndWithTheBehaviour) {
    CallProbe& a = started("A");
    CallProbe& b = started("B");
    a.scheduleRepeating("Ping", 0.0625f, 0.0625f);
    a.schedule("Pong", 0.5f);
    b.schedule("Pong", 0.5f);
    frames(2);
    // Destruction takes effect at the end of the next frame, so Ping still runs in frame 3. Pong,
    // due on frame 8, is dropped for A while B's own runs.
    a.object().destroy();
    frames(20);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A:Ping"), 3);  // frames 1, 2 and 3 (its last)
    EXPECT_EQ(std::count(log.begin(), log.end(), "A:Pong"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "B:Pong"), 1);
}

TEST_F(ScheduledCalls, AnUnknownNameIsReportedWhenScheduledAndNothingRuns) {
    CallProbe& a = started("A");
    a.schedule("Nope", 0.1f);
    a.scheduleRepeating("AlsoNope", 0, 1);
    EXPECT_EQ(rt.scene().scheduler().pending(), 0u);
    ASSERT_EQ(rt.reports().messages().size(), 2u);
    EXPECT_NE(rt.reports().messages()[0].find("no operation named \"Nope\""), std::string::npos);
    EXPECT_NE(rt.reports().messages()[0].find("CallProbe"), std::string::npos);
    frames(3);
    // Each bad name is reported once when scheduled and not again as frames pass.
    EXPECT_EQ(rt.reports().messages().size(), 2u);
}

TEST_F(ScheduledCalls, CallsByNameRunWhenServicedAndUnknownNamesAreReported) {
    CallProbe& a = started("A");
    scene->callByName(a.object().ref(), "Pang", CallReach::Object, "test");
    scene->runQueuedCalls();
    EXPECT_EQ(log.back(), "A:Pang");
    scene->callByName(a.object().ref(), "Pung", CallReach::Object, "test");
    scene->runQueuedCalls();
    // The last log line is still the earlier Pang: the unknown name ran nothing and only added a
    // report.
    EXPECT_EQ(log.back(), "A:Pang");
    EXPECT_EQ(rt.reports().messages().size(), 1u);
}

}  // namespace
}  // namespace vr::testing_support
