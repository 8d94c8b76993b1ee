// Cloning templates, destroying objects now or later, and what happens to references after.
#include "platform/core/Scheduler.h"
#include "platform/scene/AnimationController.h"
#include "tests/scene/CallProbe.h"

namespace vr::testing_support {
namespace {

// Keeps the prototypes in a second scene built on the runtime's services, so clones land in the
// live scene while the originals stay out of its object count, tag searches and ticks.
class CloneDestroy : public SceneTest {
protected:
    // A template "Tower": root with a probe whose target is its own child "Top", which carries
    // a probe too.
    CloneDestroy() {
        // Prototype probes write to the fixture's own log and a clone keeps that log and its
        // label, so a clone's calls show up there as "Tower:..." and "Top:...".
        CallProbe& root = probe(protos, "Tower");
        CallProbe& top = probe(protos, "Top", &root.object());
        top.object().setLocalPosition({0, 2, 0});
        root.target = top.object().ref();
        root.object().setTag("Tower");
        tower = Template{"Tower", root.object().ref()};
    }
    Scene protos{rt.sceneServices(), "prototypes", false};
    Template tower;
};

// A is started first, so the log shows that the clone's calls, parent before child, were made by
// the time clone() returned.
TEST_F(CloneDestroy, CloneIsATopLevelCopyWithItsOwnReferencesAndRunsWhenCreatedInside) {
    started("A");
    const ObjectRef r = scene->clone(tower, {1, 2, 3}, quatFromEuler({0, 90, 0}));
    EXPECT_EQ(log, (std::vector<std::string>{"A:created", "Tower:created", "Top:created"}));
    SceneObject& o = *r;
    EXPECT_EQ(o.parent(), nullptr);
    EXPECT_EQ(o.templateName(), "Tower");
    EXPECT_EQ(o.position(), Vec3(1, 2, 3));
    // Top sits 2 above its root, so it ends at y = 2 + 2 = 4. The quarter turn is about the y axis
    // and leaves that offset alone, apart from rounding in the rotation, hence the tolerance.
    const Vec3 top = o.child(0).position();
    EXPECT_NEAR(top.x, 1, 1e-5f);
    EXPECT_NEAR(top.y, 4, 1e-5f);
    // The reference now names the clone's child, not the prototype's.
    EXPECT_EQ(o.get<CallProbe>().target, o.child(0).ref());
    // The prototype root carries the same tag, so getting the clone back shows that the search
    // stays within the live scene.
    EXPECT_EQ(scene->findWithTag("Tower"), r);
    EXPECT_EQ(protos.objectCount(), 2u);  // the prototype is untouched and never runs
}

TEST_F(CloneDestroy, ReferencesIntoTheCopiedTreeNameTheCopiesAndOthersStay) {
    // Made out of tree order, so the prototypes are not copied in the order they were made.
    CallProbe& cab = probe(protos, "Cab");
    CallProbe& crane = probe(protos, "Crane");
    CallProbe& arm = probe(protos, "Arm", &crane.object());
    CallProbe& tip = probe(protos, "Tip", &arm.object());
    // Parented last, Cab becomes Crane's second child although it was made before Crane; the copy
    // is read back below in that order.
    cab.object().setParent(&crane.object(), false);
    SceneObject& yard = scene->create("Yard");
    // The four targets point down to a descendant, up to the root, across to another branch, and
    // out of the tree to Yard, which must stay the same object.
    crane.target = tip.object().ref();
    arm.target = crane.object().ref();
    tip.target = cab.object().ref();
    cab.target = yard.ref();
    SceneObject& copy =
        *scene->clone(Template{"Crane", crane.object().ref()}, {}, Quat(1, 0, 0, 0));
    SceneObject& copyArm = copy.child(0);
    SceneObject& copyTip = copyArm.child(0);
    SceneObject& copyCab = copy.child(1);
    const struct {
        SceneObject* holder;
        ObjectRef names;
    } cases[] = {
        {&copy, copyTip.ref()},
        {&copyArm, copy.ref()},
        {&copyTip, copyCab.ref()},
        {&copyCab, yard.ref()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.holder->get<CallProbe>().target, c.names) << c.holder->name();
}

TEST_F(CloneDestroy, DestroyNowTakesEffectAtTheEndOfTheFrameWithChildren) {
    // Quat takes w first, so (1, 0, 0, 0) means no rotation.
    const ObjectRef r = scene->clone(tower, {}, Quat(1, 0, 0, 0));
    const ObjectRef child = r->child(0).ref();
    const size_t before = scene->objectCount();
    r->destroy();
    EXPECT_TRUE(r.isValid());
    EXPECT_TRUE(scene->findWithTag("Tower").isValid());
    frames();
    EXPECT_FALSE(r.isValid());
    EXPECT_FALSE(child.isValid());
    // Two fewer: the clone's root and its child Top.
    EXPECT_EQ(scene->objectCount(), before - 2);
    EXPECT_FALSE(scene->findWithTag("Tower").isValid());
    // Nothing of theirs runs afterwards.
    const size_t calls = log.size();
    frames(2);
    EXPECT_EQ(log.size(), calls + 2);  // just the two frame markers
}

TEST_F(CloneDestroy, DestroyAfterADelayTakesChildrenAndTheirPendingCalls) {
    const ObjectRef r = scene->clone(tower, {}, Quat(1, 0, 0, 0));
    CallProbe& top = r->child(0).get<CallProbe>();
    // Due well after the destruction at 0.1, so the call is still waiting when its owner goes.
    top.schedule("Ping", 0.5f);
    r->destroy(0.1f);
    frames(4);  // t = 0.08
    EXPECT_TRUE(r.isValid());
    // Only the Ping is counted here; the waiting destruction is not among the scheduler's pending
    // calls.
    EXPECT_EQ(rt.scene().scheduler().pending(), 1u);
    frames(1);  // t = 0.10: due at this frame's end
    EXPECT_FALSE(r.isValid());
    EXPECT_EQ(rt.scene().scheduler().pending(), 0u);
    // Runs on to t = 0.70, past the 0.5 at which Ping would have been due.
    frames(30);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Top:Ping"), 0);
}

TEST_F(CloneDestroy, DueDestructionsGoInTheOrderAskedAndTheRestWait) {
    const char* names[] = {"A", "B", "C", "D"};
    // Without logEnabling the probes would write no "disabled" line, which is what marks the
    // moment of each destruction here.
    for (const char* n : names) started(n).logEnabling = true;
    const auto object = [&](const char* n) { return scene->findByPath(n); };
    object("C")->destroy(0.1f);
    object("A")->destroy();
    object("D")->destroy(0.05f);
    object("B")->destroy();
    frames(5);  // t = 0.02 ... 0.10
    std::vector<std::string> left;
    for (const std::string& line : log)
        if (line.rfind("frame ", 0) == 0 || line.find(":disabled") != std::string::npos)
            left.push_back(line);
    // A and B have no delay and go in frame 1 in the order asked, though C was asked for before
    // them. D's 0.05 falls between frame 2 (0.04) and frame 3 (0.06), so it goes in frame 3; C's
    // 0.1 is reached in frame 5.
    const std::vector<std::string> want = {"frame 1", "A:disabled", "B:disabled",
                                           "frame 2", "frame 3",    "D:disabled",
                                           "frame 4", "frame 5",    "C:disabled"};
    EXPECT_EQ(left, want);
}

TEST_F(CloneDestroy, IdsStayForTheObjectsLifeAndAreNeverReused) {
    SceneObject& a = scene->create("a");
    // Taken before the destruction, because `a` dangles once the frame has ended.
    const uint64_t id = a.id();
    const ObjectRef old = a.ref();
    a.destroy();
    frames();
    SceneObject& b = scene->create("b");  // may take a's slot
    EXPECT_GT(b.id(), id);
    EXPECT_FALSE(old.isValid());
    // Even if b sits in a's old slot, the old reference must not compare equal to the new one.
    EXPECT_NE(old, b.ref());
}

// A behaviour that takes three steps a frame: count, use its target, count again.
class StepProbe : public BehaviourOf<StepProbe> {
public:
    static constexpr const char* kTypeName = "StepProbe";
    static const BehaviourType* registeredType;
    ObjectRef target;
    int before = 0, after = 0;
    // A dead target throws out of the middle step, so `before` minus `after` is the number of
    // calls cut short.
    void frameTick() override {
        ++before;
        target->setName("touched");
        ++after;
    }
};
VR_BEHAVIOUR(StepProbe, s) {
    s.field("target", &StepProbe::target);
}

TEST_F(CloneDestroy, UsingADeadReferenceEndsThatCallOnlyAndIsReportedOnce) {
    SceneObject& victim = scene->create("Victim");
    SceneObject& user = scene->create("User");
    StepProbe& p = user.add<StepProbe>();
    p.target = victim.ref();
    scene->start(user);
    // Started after User, so its tick comes later in the same frame and would be lost if the
    // failure ended more than User's call.
    started("Other");
    frames();
    EXPECT_EQ(p.after, 1);
    victim.destroy();
    frames();  // the target is still there during this frame
    EXPECT_EQ(p.after, 2);
    frames(3);
    EXPECT_EQ(p.before, 5);  // earlier steps still run, every frame: the game goes on
    EXPECT_EQ(p.after, 2);   // the rest of each call does not
    EXPECT_EQ(std::count(log.begin(), log.end(), "Other:tick"), 5);
    // Frames 3 to 5 each fail in the same way, yet one message is kept. It must name the behaviour
    // type, the object, the moment and the cause.
    ASSERT_EQ(rt.reports().messages().size(), 1u);
    const std::string& m = rt.reports().messages()[0];
    EXPECT_NE(m.find("StepProbe"), std::string::npos) << m;
    EXPECT_NE(m.find("\"User\""), std::string::npos) << m;
    EXPECT_NE(m.find("frame tick"), std::string::npos) << m;
    EXPECT_NE(m.find("destroyed object"), std::string::npos) << m;
}

TEST_F(CloneDestroy, EmptyReferencesBadIndexesAndMissingComponentsAreContentFailures) {
    SceneObject& o = scene->create("Holder");
    std::vector<int> list{1, 2};
    // Holder has no children and no probe, and index 2 is one past the end of a list of two. Each
    // misuse must throw ContentFailure rather than reach undefined behaviour.
    const std::function<void()> misuses[] = {
        [] { ObjectRef()->name(); },
        [&] { o.child(0); },
        [&] { o.get<CallProbe>(); },
        [&] { at(list, 2, "list"); },
        [&] { ComponentRef<CallProbe>(o.ref()).get(); },
    };
    for (const auto& misuse : misuses) EXPECT_THROW(misuse(), ContentFailure);
}

TEST_F(CloneDestroy, ACopyOfAnAnimatedObjectMovesItsOwnPartsAndFindsAReplacedPart) {
    auto clip = std::make_shared<AnimationClip>();
    clip->length = 1;
    clip->tracks.push_back(
        {"Top", AnimationTrack::Property::Position, {{0.0f, Vec3(0)}, {1.0f, Vec3(0, 10, 0)}}});
    SceneObject& dancer = scene->create("Dancer");
    scene->create("Top", &dancer);
    dancer.add<AnimationController>().states.push_back({"Loop", "", clip, 1, {}});
    scene->start(dancer);
    frames(5);  // the original has found and moved its part
    // The template here is a live, already animated object, so the copy is made from a controller
    // that has found the original's Top. The copy must move its own Top instead.
    const ObjectRef copy = scene->clone(Template{"Dancer", dancer.ref()}, {}, Quat(1, 0, 0, 0));
    const float y = copy->child(0).localPosition().y;
    frames(5);
    EXPECT_GT(copy->child(0).localPosition().y, y + 0.5f);
    // Equal heights mean the copy carried on from the original's place in the clip; starting the
    // clip afresh would leave it about 0.1 s behind.
    EXPECT_NEAR(copy->child(0).localPosition().y, dancer.child(0).localPosition().y, 1e-4f);

    copy->child(0).destroy();
    // The old Top stays until this frame ends, so the frame must pass before a new child takes
    // over its name.
    frames();
    SceneObject& replaced = scene->create("Top", &*copy);
    frames(2);
    // The track names its part by path, so the controller has to pick up the new Top in place of
    // the destroyed one and raise it from zero.
    EXPECT_GT(replaced.localPosition().y, 0.0f);
}

}  // namespace
}  // namespace vr::testing_support
