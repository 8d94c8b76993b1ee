// The order in which one frame calls behaviours, pinned with the recording probe.
#include "platform/app/Application.h"
#include "platform/core/Scheduler.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/AnimationController.h"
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

TEST_F(FrameOrder, MenuTicksComeBeforePhysicsOnceStartedAndGoOnThroughAPause) {
    CallProbe& a = started("A");
    a.logMenuTicks = true;
    frames();
    EXPECT_EQ(frameLog(1), (Lines{"A:first", "A:tick"}));
    frames();
    EXPECT_EQ(frameLog(2), (Lines{"A:menu", "A:physics", "A:tick"}));
    rt.pause(PauseReason::Menu);
    frames();
    EXPECT_EQ(frameLog(3), (Lines{"A:menu"}));
}

// Starts and ticks like the probe, but has no menu tick: it waits for a running frame.
class GameOnlyProbe : public BehaviourOf<GameOnlyProbe> {
public:
    static constexpr const char* kTypeName = "FrameOrderGameOnlyProbe";
    static const BehaviourType* registeredType;
    std::string label;
    std::vector<std::string>* log = nullptr;
    void beforeFirstTick() override { log->push_back(label + ":first"); }
    void frameTick() override { log->push_back(label + ":tick"); }
};
VR_BEHAVIOUR(GameOnlyProbe, s) {}

TEST_F(FrameOrder, APausedFrameStartsTheMenusAndTheRestWaitsForTheGame) {
    // Made while the game stands, as a scene loaded under an advert card or a menu is.
    rt.pause(PauseReason::Advert);
    SceneObject& game = scene->create("G");
    GameOnlyProbe& g = game.add<GameOnlyProbe>();
    g.label = "G";
    g.log = &log;
    scene->start(game);
    CallProbe& menu = started("M");
    menu.logMenuTicks = true;
    CallProbe& hidden = probe("H");
    hidden.logMenuTicks = true;
    hidden.object().setActive(false);
    scene->start(hidden.object());
    frames();
    EXPECT_EQ(frameLog(1), (Lines{"M:first", "M:menu"}));
    frames();
    EXPECT_EQ(frameLog(2), (Lines{"M:menu"}));
    // An object activated while paused starts in the next paused frame, and only once.
    hidden.object().setActive(true);
    frames();
    EXPECT_EQ(frameLog(3), (Lines{"H:first", "M:menu", "H:menu"}));
    rt.resume(PauseReason::Advert);
    frames();
    EXPECT_EQ(frameLog(4), (Lines{"M:menu", "H:menu", "M:physics", "H:physics", "G:first", "G:tick",
                                  "M:tick", "H:tick"}));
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

// A backend that records when the frame polls events and when it renders, and hands the
// runtime one scripted call by name with the second frame's events.
class RecordingBackend final : public AppBackend {
public:
    explicit RecordingBackend(Lines& log) : log(log) {}
    bool poll(Runtime& rt) override {
        log.push_back("frame " + std::to_string(rt.frameNumber() + 1));
        log.push_back("events");
        if (rt.frameNumber() == 1) {
            InputEvent call;
            call.kind = InputEvent::Kind::Call;
            call.operation = "Pong";
            rt.input().push(call);
        }
        return true;
    }
    double elapsed() override { return 0.02; }
    void present(Runtime&, long long, bool) override { log.push_back("render"); }

private:
    Lines& log;
};

std::string engineOnlyContent() {
    return std::string(VR_TEST_FIXTURES) + "/app/engine-only";
}

TEST(WholeFrame, TriggerReportsAnimationEventsCallsByNameAndTheRenderInTheirPlaces) {
    Lines log;
    AppOptions options;
    options.headless = true;
    options.frameTime = 0.02;
    options.contentDir = engineOnlyContent();
    Application app(options, std::make_unique<RecordingBackend>(log));
    ASSERT_FALSE(app.start());
    Runtime& rt = app.runtime();
    rt.reports().setQuiet(true);
    Scene& scene = rt.replaceScene(rt.makeScene("whole frame"));
    auto probe = [&](const std::string& label, Vec3 at) -> CallProbe& {
        SceneObject& o = scene.create(label);
        o.setPosition(at);
        CallProbe& p = o.add<CallProbe>();
        p.label = label;
        p.log = &log;
        return p;
    };
    auto shape = [](SceneObject& o, ColliderShape kind, float size, bool trigger) {
        Collider& c = o.add<Collider>();
        c.shape = kind;
        c.size = Vec3(size);
        c.radius = size;
        c.isTrigger = trigger;
    };
    // A gate that a ball already overlaps: the first physics step finds the pair.
    CallProbe& gate = probe("Gate", {0, 0, 0});
    shape(gate.object(), ColliderShape::Box, 2, true);
    CallProbe& ball = probe("Ball", {0, 0, 0.5f});
    ball.object().add<PhysicsBody>().useGravity = false;
    shape(ball.object(), ColliderShape::Sphere, 0.3f, false);
    // A runner that its own frame tick moves into a second gate.
    CallProbe& runner = probe("Runner", {20, 0, -3});
    CharacterMover& mover = runner.object().add<CharacterMover>();
    mover.radius = 0.4f;
    mover.height = 1.8f;
    mover.center = {0, 0.9f, 0};
    CallProbe& door = probe("Door", {20, 1, 0});
    shape(door.object(), ColliderShape::Box, 1, true);
    // An animation whose event calls "Ping" early in its clip, on the gate.
    auto clip = std::make_shared<AnimationClip>();
    clip->length = 1;
    clip->events.push_back({0.03f, "Ping"});
    AnimationController& animator = gate.object().add<AnimationController>();
    animator.states.push_back({"Idle", "IDLE", clip, 1, {}});
    for (CallProbe* p : {&gate, &ball, &runner, &door}) scene.start(p->object());

    log.clear();
    runner.onTick = [&](CallProbe&) { mover.move({0, 0, 3}); };
    gate.onTick = [&](CallProbe& self) {
        self.scene().callByName(self.object().ref(), "Pang", CallReach::Object, "test");
    };
    for (int f = 0; f < 2; ++f) ASSERT_TRUE(app.frame());
    EXPECT_EQ(log, (Lines{// Frame 1: nothing has started, so no physics tick, but the step's
                          // trigger report reaches both sides before the first ticks.
                          "frame 1", "events", "Gate:entered Ball", "Ball:entered Gate",
                          "Gate:first", "Ball:first", "Runner:first", "Door:first",
                          // The runner's move in its tick is reported once every tick has run.
                          "Gate:tick", "Ball:tick", "Runner:tick", "Door:tick",
                          "Runner:entered Door", "Door:entered Runner",
                          // The call the gate made in its tick waits for step 7.
                          "Gate:Pang", "render",
                          // Frame 2: the scripted call came with the events and reaches every
                          // probe; the animation event (at 0.03 s) is queued after the tick's call.
                          "frame 2", "events", "Gate:physics", "Ball:physics", "Runner:physics",
                          "Door:physics", "Gate:tick", "Ball:tick", "Runner:tick", "Door:tick",
                          "Gate:Pong", "Ball:Pong", "Runner:Pong", "Door:Pong", "Gate:Pang",
                          "Gate:Ping", "render"}));
}

}  // namespace
}  // namespace vr::testing_support
