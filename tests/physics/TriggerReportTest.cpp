// Trigger entered/left reports: which pairs count, to whom, in what order, and what happens
// when one side goes away.
#include <cstdio>
#include <fstream>

#include <unistd.h>

#include "tests/physics/PhysicsFixture.h"

namespace vr::testing_support {
namespace {

class TriggerTest : public PhysicsTest {
protected:
    // A projectile: a trigger sphere on a body without gravity, flying along +z.
    PhysicsBody& shot(Vec3 at, float speed) {
        PhysicsBody& b = ball("Shot", at, 0.25f, true);
        listen(b.object());
        start(b.object());
        b.setVelocity({0, 0, speed});
        return b;
    }
    SceneObject& gate(const std::string& name, float z, bool trigger = true) {
        SceneObject& g = box(name, {0, 1, z}, {4, 4, 1}, trigger);
        listen(g);
        start(g);
        return g;
    }
};

TEST_F(TriggerTest, AProjectileThroughTwoTriggersReportsEachOnceToBothSides) {
    gate("A", 3);
    gate("B", 6);
    shot({0, 1, 0}, 10);
    frames(100);  // two seconds: z 20
    EXPECT_EQ(log, (Lines{"A:entered:Shot", "Shot:entered:A", "A:left:Shot", "Shot:left:A",
                          "B:entered:Shot", "Shot:entered:B", "B:left:Shot", "Shot:left:B"}));
}

TEST_F(TriggerTest, OnlyPairsWithATriggerAndAMovingSideCount) {
    // Static triggers overlapping each other, a static solid and the floor: nobody moves.
    gate("A", 0);
    gate("B", 0.8f);
    SceneObject& wall = box("Wall", {1.5f, 1, 0}, {1, 4, 1});
    listen(wall);
    start(wall);
    start(floor());
    // A solid ball resting on the solid floor: no trigger.
    PhysicsBody& rock = ball("Rock", {5, 0.5f, 0}, 0.5f, false, true);
    listen(rock.object());
    start(rock.object());
    frames(20);
    EXPECT_TRUE(log.empty()) << log.front();
    // A solid body falling into a trigger does count.
    PhysicsBody& drop = ball("Drop", {-1, 4, -0.2f}, 0.25f, false, true);
    start(drop.object());
    frames(30);
    EXPECT_EQ(log, (Lines{"A:entered:Drop"}));
}

TEST_F(TriggerTest, OverlappingBoundsWithoutContactDoNotCount) {
    // The sphere sits off the box's corner: their bounding boxes overlap, the shapes do not.
    SceneObject& g = box("Corner", {0, 0, 0}, {2, 2, 2}, true);
    listen(g);
    start(g);
    PhysicsBody& b = ball("Near", {1.3f, 1.3f, 1.3f}, 0.45f, false);
    start(b.object());
    frames(3);
    EXPECT_TRUE(log.empty());
    b.object().setPosition({1.2f, 1.2f, 1.0f});
    frames(1);
    EXPECT_EQ(log, (Lines{"Corner:entered:Near"}));
}

TEST_F(TriggerTest, AMoverEnteringAndLeavingATriggerIsReportedAfterItsMove) {
    start(floor());
    SceneObject& crossing = box("Crossing", {0, 1, 3}, {10, 2, 2}, true);
    listen(crossing);
    start(crossing);
    CharacterMover& m = mover({0, 0.02f, 0});
    TriggerProbe& runner = listen(m.object());
    // Moves happen in frame ticks, the way the runner moves.
    runner.onTick = [&](TriggerProbe&) { m.move({0, 0, 0.25f}); };
    start(m.object());
    frames(10);  // the capsule's front reaches z 2 in frame 7
    EXPECT_EQ(log, (Lines{"Crossing:entered:Runner", "Runner:entered:Crossing"}));
    log.clear();
    frames(10);  // its back leaves z 4 in frame 18
    EXPECT_EQ(log, (Lines{"Crossing:left:Runner", "Runner:left:Crossing"}));
}

TEST_F(TriggerTest, ATriggerTurningInPlaceMeetsWhatItsEndsSweepThrough) {
    // A long trigger along x turns about y by 10 degrees a frame; a still ball waits on +z.
    SceneObject& bar = box("Bar", {0, 1, 0}, {8, 1, 0.5f}, true);
    TriggerProbe& turner = listen(bar);
    turner.onTick = [](TriggerProbe& p) {
        SceneObject& o = p.object();
        o.setRotation(glm::angleAxis(glm::radians(10.0f), Vec3(0, 1, 0)) * o.rotation());
    };
    start(bar);
    // They touch while the bar is within 12 degrees of the ball's side.
    PhysicsBody& b = ball("Ball", {0, 1, 3.5f}, 0.5f, false);
    start(b.object());
    frames(6);  // turned 60 degrees at most
    EXPECT_TRUE(log.empty());
    frames(3);  // 80 or 90: on the ball
    EXPECT_EQ(log, (Lines{"Bar:entered:Ball"}));
    frames(3);  // 110 or 120: past it
    EXPECT_EQ(log, (Lines{"Bar:entered:Ball", "Bar:left:Ball"}));
}

TEST_F(TriggerTest, ASpinningTriggerSphereFollowsEveryChangeButItsTurn) {
    // A pickup spins on a holder at (0, 1, 0), 30 degrees a frame; a still ball waits at
    // (3, 1, 0). In frame 4, right after its turn, one change is made to the pickup or its
    // holder. The pickup should reach the ball only if the change takes it there. A turn alone
    // moves nothing, unless the sphere sits off the pickup's centre: that one swings onto the
    // ball in frame 9.
    // Given the pickup, its holder and another holder.
    using Change = std::function<void(SceneObject&, SceneObject&, SceneObject&)>;
    struct Case {
        const char* what;
        Vec3 at;      // the pickup, on its holder
        Vec3 center;  // the sphere, in the pickup's axes
        Change change;
        bool reaches;
    };
    const Change nothing = [](SceneObject&, SceneObject&, SceneObject&) {};
    const Case cases[] = {
        {"only its turn", {}, {}, nothing, false},
        {"its own place",
         {},
         {},
         [](SceneObject& p, SceneObject&, SceneObject&) {
             p.setLocalPosition({3, 0, 0});
         },
         true},
        {"its holder's place",
         {},
         {},
         [](SceneObject&, SceneObject& h, SceneObject&) {
             h.setPosition({3, 1, 0});
         },
         true},
        {"its holder's turn",
         {-3, 0, 0},
         {},
         [](SceneObject&, SceneObject& h, SceneObject&) {
             h.setRotation(glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0)));
         },
         true},
        {"its size",
         {},
         {},
         [](SceneObject& p, SceneObject&, SceneObject&) { p.setLocalScale(Vec3(6)); },
         true},
        {"another holder",
         {},
         {},
         [](SceneObject& p, SceneObject&, SceneObject& other) { p.setParent(&other, false); },
         true},
        {"its turn, off its centre", {}, {0, 0, -3}, nothing, true},
    };
    int frame = 0;  // outlives the cases: the last one's pickup ticks once more as it goes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (SceneObject* o : scene->roots()) o->destroy();
        frames(1);
        log.clear();
        SceneObject& holder = scene->create("Holder");
        holder.setPosition({0, 1, 0});
        SceneObject& other = scene->create("Other");
        other.setPosition({3, 1, 0});
        SceneObject& pickup = scene->create("Pickup");
        pickup.setParent(&holder, false);
        pickup.setLocalPosition(c.at);
        addShape(pickup, ColliderShape::Sphere, Vec3(0.5f), true).center = c.center;
        frame = 0;
        listen(pickup).onTick = [&](TriggerProbe& p) {
            SceneObject& o = p.object();
            o.setRotation(glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0)) * o.rotation());
            if (++frame == 4) c.change(pickup, holder, other);
        };
        start(holder);
        start(other);
        start(ball("Ball", {3, 1, 0}, 0.5f, false).object());
        frames(3);
        EXPECT_TRUE(log.empty()) << log.front();
        frames(7);
        EXPECT_EQ(!log.empty() && log.front() == "Pickup:entered:Ball", c.reaches)
            << (log.empty() ? "nothing" : log.front());
    }
}

TEST_F(TriggerTest, AMoverPutSomewhereByCodeFrameAfterFrameIsMetWhereItIsPut) {
    SceneObject& crossing = box("Crossing", {0, 1, 3}, {10, 2, 2}, true);
    listen(crossing);
    start(crossing);
    CharacterMover& m = mover({0, 0, -5});
    start(m.object());
    for (const float z : {-3.0f, -1.0f, 3.0f}) {
        m.object().setPosition({0, 0, z});
        frames(1);
    }
    EXPECT_EQ(log, (Lines{"Crossing:entered:Runner"}));
}

TEST_F(TriggerTest, ADestroyedObjectHearsNothingAndIsNotReportedToTheOtherSide) {
    SceneObject& a = gate("A", 0);
    PhysicsBody& s = shot({0, 1, -2}, 0);
    // Found by the step, destroyed before the reports go out.
    s.object().setPosition({0, 1, 0});
    world().step();
    scene->destroyImmediately(a);
    rt.reportTriggers();
    EXPECT_TRUE(log.empty());
    // Destroyed while touching: the other side hears no "left" either.
    SceneObject& b = gate("B", 0);
    frames(1);
    EXPECT_EQ(log, (Lines{"Shot:entered:B", "B:entered:Shot"}));  // in object order
    b.destroy();
    frames(3);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TriggerTest, ADeactivatedSideLeavesAndTheOtherSideHearsIt) {
    SceneObject& a = gate("A", 0);
    shot({0, 1, 0}, 0);
    frames(1);
    log.clear();
    a.setActive(false);
    frames(1);
    EXPECT_EQ(log, (Lines{"Shot:left:A"}));
    log.clear();
    a.setActive(true);
    frames(1);
    EXPECT_EQ(log, (Lines{"A:entered:Shot", "Shot:entered:A"}));
}

TEST_F(TriggerTest, TheObjectsScaleAppliesToItsColliders) {
    SceneObject& g = box("Gate", {0, 0, 0}, {1, 1, 1}, true);
    listen(g);
    start(g);
    PhysicsBody& s = shot({0, 0, 1.2f}, 0);
    frames(2);
    EXPECT_TRUE(log.empty());
    g.setLocalScale({1, 1, 2});  // now reaching z 1
    frames(1);
    EXPECT_EQ(log, (Lines{"Gate:entered:Shot", "Shot:entered:Gate"}));
    EXPECT_TRUE(world().touching(g.get<Collider>(), s.object().get<Collider>()));
    log.clear();
    s.object().setLocalScale(Vec3(0.5f));  // the sphere shrinks back out of reach
    frames(1);
    EXPECT_EQ(log, (Lines{"Gate:left:Shot", "Shot:left:Gate"}));
}

TEST_F(TriggerTest, AFailingReportIsCaughtAndTheOtherSideStillHearsIt) {
    SceneObject& a = gate("A", 0);
    a.get<TriggerProbe>().onEntered = [](TriggerProbe&, Collider&) { failContent("no light"); };
    shot({0, 1, 0}, 0);
    frames(1);
    EXPECT_EQ(log, (Lines{"A:entered:Shot", "Shot:entered:A"}));
    EXPECT_EQ(rt.reports().contentFailureCount(), 1);
}

TEST_F(TriggerTest, SeveralPairsBeginningInOneStepAreReportedInObjectOrder) {
    gate("A", 0);
    gate("B", 0);
    PhysicsBody& s = shot({0, 1, -5}, 0);
    frames(1);
    s.object().setPosition({0, 1, 0});
    frames(1);
    EXPECT_EQ(log, (Lines{"A:entered:Shot", "Shot:entered:A", "B:entered:Shot", "Shot:entered:B"}));
}

TEST_F(TriggerTest, TheFlightRecorderWritesEntryAndExitWithIdsAndTags) {
    const std::string path =
        ::testing::TempDir() + "trigger-trace-" + std::to_string(::getpid()) + ".jsonl";
    ASSERT_TRUE(rt.trace().open(path));
    SceneObject& g = gate("A", 3);
    g.setTag("Obstacle");
    PhysicsBody& s = shot({0, 1, 0}, 10);
    frames(100);
    rt.trace().close();
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) {
        nlohmann::json j = nlohmann::json::parse(line);
        if (j["ev"] == "trigger_enter" || j["ev"] == "trigger_exit") lines.push_back(j);
    }
    std::remove(path.c_str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["ev"], "trigger_enter");
    EXPECT_EQ(lines[1]["ev"], "trigger_exit");
    for (const auto& j : lines) {
        EXPECT_EQ(j["a"], g.id());
        EXPECT_EQ(j["tagA"], "Obstacle");
        EXPECT_EQ(j["b"], s.object().id());
        EXPECT_EQ(j["tagB"], "");
    }
}

}  // namespace
}  // namespace vr::testing_support
