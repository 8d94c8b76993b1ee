// The order in which one frame calls behaviours, pinned with the recording probe.
#include "platform/core/Scheduler.h"
#include "tests/scene/CallProbe.h"

namespace vr::testing_support {
namespace {

using Lines = std::vector<std::string>;

class FrameOrder : public SceneTest {
protected:
    FrameOrder() {
        SceneObject& root = protos.create("Ball");
        CallProbe& p = probe(protos, "C");
        p.object().setParent(&root, false);
        ball = Template{"Ball", root.ref()};
    }
    Scene protos{rt.sceneServices(), "prototypes", false};
    Template ball;
};

TEST_F(FrameOrder, EveryMomentInItsPlace) {
    CallProbe& a = started("A");
    started("B");
    EXPECT_EQ(log, (Lines{"A:created", "B:created"}));

    frames();  // nothing has started yet: no physics tick before the first frame tick
    EXPECT_EQ(frameLog(1), (Lines{"A:first", "B:first", "A:tick", "B:tick"}));

    a.onTick = [&](CallProbe& self) {
        self.onTick = {};
        self.scene().clone(ball, {0, 0, 5}, Quat(1, 0, 0, 0));  // "when created" inside the call
        self.schedule("Ping", 0);
        self.scene().routines().start(self, [&] {
            log.push_back("A:routine");
            return true;
        });
        log.push_back("A:clone returned");
    };
    frames();
    EXPECT_EQ(frameLog(2), (Lines{"A:physics", "B:physics", "A:tick", "C:created",
                                  "A:clone returned", "B:tick", "A:Ping", "A:routine"}));

    // The clone's first tick waits for the next frame and comes before any frame tick; it then
    // ticks after the older behaviours.
    frames();
    EXPECT_EQ(frameLog(3), (Lines{"A:physics", "B:physics", "C:first", "A:tick", "B:tick", "C:tick",
                                  "A:routine"}));
}

TEST_F(FrameOrder, SeveralPhysicsTicksWhenTheFrameOwesThem) {
    started("A");
    frames();
    rt.clock().setFixedFrameTime(0.06);
    frames();
    EXPECT_EQ(frameLog(2), (Lines{"A:physics", "A:physics", "A:physics", "A:tick"}));
}

TEST_F(FrameOrder, DestroyedObjectsGoAtTheEndOfTheFrame) {
    CallProbe& a = started("A");
    CallProbe& b = started("B");
    started("D");
    frames();
    const ObjectRef bRef = b.object().ref();
    a.onTick = [&](CallProbe& self) {
        self.onTick = {};
        bRef->destroy();
        EXPECT_TRUE(bRef.isValid());  // still there for the rest of the frame
    };
    frames();
    EXPECT_EQ(frameLog(2),
              (Lines{"A:physics", "B:physics", "D:physics", "A:tick", "B:tick", "D:tick"}));
    EXPECT_FALSE(bRef.isValid());
    frames();
    EXPECT_EQ(frameLog(3), (Lines{"A:physics", "D:physics", "A:tick", "D:tick"}));
}

TEST_F(FrameOrder, ScheduledCallsRunInDueOrderTiesInTheOrderMade) {
    CallProbe& a = started("A");
    CallProbe& b = started("B");
    a.schedule("Pang", 0.05f);
    b.schedule("Pong", 0.03f);
    a.schedule("Ping", 0.03f);
    b.schedule("Pang", 0.01f);
    rt.clock().setFixedFrameTime(0.1);  // one frame owes them all
    frames();
    const Lines got = frameLog(1);
    const Lines calls(got.end() - 4, got.end());
    EXPECT_EQ(calls, (Lines{"B:Pang", "B:Pong", "A:Ping", "A:Pang"}));
}

TEST_F(FrameOrder, ARoutineResumesOncePerFrameUntilItSaysDone) {
    CallProbe& a = started("A");
    int resumed = 0;
    rt.scene().routines().start(a, [&] { return ++resumed < 3; });
    frames(5);
    EXPECT_EQ(resumed, 3);
    EXPECT_EQ(rt.scene().routines().running(), 0u);
}

}  // namespace
}  // namespace vr::testing_support
