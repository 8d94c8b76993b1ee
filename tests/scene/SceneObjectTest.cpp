// Transforms, own axes, facing, activation and tags of scene objects.
#include <functional>
#include <utility>

#include "tests/scene/CallProbe.h"

namespace vr::testing_support {
namespace {

// Compares each component with an absolute tolerance, so rounding from sines and cosines passes. A
// failure is reported at these lines rather than the caller's, so loops that call it add a
// SCOPED_TRACE to say which case was running.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

using SceneObjects = SceneTest;

TEST_F(SceneObjects, RotateInOwnAxesAccumulates) {
    SceneObject& o = scene->create("o");
    o.setRotation(quatFromEuler({0, 90, 0}));  // facing +x
    o.rotate({90, 0, 0});                      // pitch about its own x (world -z): nose down
    expectNear(o.forward(), {0, -1, 0});
    // A zero turn must leave the pose alone, here with the nose straight down, where Euler yaw and
    // roll turn about the same axis.
    o.rotate({0, 0, 0});
    expectNear(o.forward(), {0, -1, 0});
    // Four quarter turns about its own y come back; each one is relative to the last.
    SceneObject& p = scene->create("p");
    // Starting at +z, the three turns face +x, then -z, then -x. Turns that replaced the rotation
    // instead of adding to it would stop at +x.
    for (int i = 0; i < 3; ++i) p.rotate({0, 90, 0});
    expectNear(p.forward(), {-1, 0, 0});
    p.rotate({0, 90, 0});
    expectNear(p.forward(), {0, 0, 1});
}

TEST_F(SceneObjects, TranslateMovesAlongOwnAxesEvenUnderARotatedParent) {
    SceneObject& parent = scene->create("parent");
    parent.setPosition({10, 0, 0});
    parent.setRotation(quatFromEuler({0, 90, 0}));
    SceneObject& o = scene->create("o", &parent);
    // The offset goes through the object's world rotation: 2 along world +x takes x from 10 to 12,
    // while the parent sees a local position of (0, 0, 2).
    o.translate({0, 0, 2});  // its forward is the parent's: world +x
    expectNear(o.position(), {12, 0, 0});
    // A yaw of -90 cancels the parent's 90, which leaves the object unrotated in the world
    // although its local rotation no longer is.
    o.rotate({0, -90, 0});
    o.translate({1, 0, 0});  // now facing world +z, so its right is world +x
    expectNear(o.position(), {13, 0, 0});
    // The object is 3 along world +x from the parent at x = 10. World +x is the parent's forward,
    // so the same offset reads as z = 3 locally.
    expectNear(o.localPosition(), {0, 0, 3});
}

TEST_F(SceneObjects, LookAtPointsForwardAtTheTargetWithUpNearWorldUp) {
    SceneObject& parent = scene->create("parent");
    // The parent is tilted about all three axes, so a lookAt that stored a world rotation as the
    // local one would miss the target.
    parent.setRotation(quatFromEuler({30, 40, 50}));
    SceneObject& o = scene->create("o", &parent);
    o.setPosition({1, 1, 1});
    const Vec3 target{4, 5, -2};
    o.lookAt(target);
    // The wanted direction is (3, 4, -3) normalized, taken from the object's world position and
    // not from its local one.
    expectNear(o.forward(), glm::normalize(target - Vec3(1, 1, 1)));
    // Pointing forward at the target still leaves the roll free. A level right axis fixes it up to
    // a half turn, and the positive up.y below rules out the upside-down answer.
    EXPECT_NEAR(o.right().y, 0.0f, 1e-4f);
    EXPECT_GT(o.up().y, 0.0f);
}

TEST_F(SceneObjects, WorldTransformComposesThroughParents) {
    SceneObject& a = scene->create("a");
    a.setLocalPosition({0, 0, 10});
    a.setLocalScale(Vec3(2));
    a.setLocalRotation(quatFromEuler({0, 90, 0}));
    SceneObject& b = scene->create("b", &a);
    b.setLocalPosition({0, 0, 1});
    // Scale applies first, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), the
    // quarter turn makes it (2, 0, 0), and a's position adds 10 to z.
    expectNear(b.position(), {2, 0, 10});
    expectNear(b.lossyScale(), Vec3(2));
    // Without a second argument setParent rewrites the local values to hold the world pose,
    // whereas passing false, as later tests do, keeps the local values and lets the world pose
    // jump.
    b.setParent(nullptr);  // keeps where it is in the world
    expectNear(b.position(), {2, 0, 10});
    expectNear(b.lossyScale(), Vec3(2));
    EXPECT_EQ(a.childCount(), 0);
}

TEST_F(SceneObjects, AKeptWorldTransformFollowsEveryChangeAboveIt) {
    // a > b > c, with c's world transform read (and kept) before each change.
    SceneObject& a = scene->create("a");
    SceneObject& b = scene->create("b", &a);
    SceneObject& c = scene->create("c", &b);
    SceneObject& other = scene->create("other");
    // The other parent stands off the origin so that moving b under it really shifts c.
    other.setPosition({0, 5, 0});
    b.setLocalPosition({1, 0, 0});
    c.setLocalPosition({0, 0, 2});
    // Works out the expected matrix from local values only, multiplying each parent on the left up
    // to the root, so for c under b under a it gives A * B * C. It doesn't read a kept world
    // matrix, so a stale one can't leak into the expectation.
    const auto composed = [](const SceneObject& o) {
        Mat4 m(1);
        for (const SceneObject* p = &o; p; p = p->parent())
            m = composeTransform(p->localPosition(), p->localRotation(), p->localScale()) * m;
        return m;
    };
    // The changes run once each, in this order, and build on one another: the turn acts on an
    // already moved grandparent, and the steps after the reparenting see b under other. Every
    // entry has to alter c's world matrix, or the last checks in the loop fail.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"grandparent moved",
         [&] {
             a.setLocalPosition({3, 0, 0});
         }},
        {"grandparent turned",
         [&] {
             a.setLocalRotation(quatFromEuler({0, 90, 0}));
         }},
        {"grandparent scaled", [&] { a.setLocalScale(Vec3(2)); }},
        {"grandparent turned in its own axes",
         [&] {
             a.rotate({10, 0, 0});
         }},
        {"grandparent looked away",
         [&] {
             a.lookAt({0, 0, -10});
         }},
        {"grandparent translated",
         [&] {
             a.translate({0, 1, 0});
         }},
        {"parent placed in the world",
         [&] {
             // A world position is set through the parent, so b's local position has to be worked
             // out from a's current transform, with the scale, turns and moves of the steps above.
             b.setPosition({4, 4, 4});
         }},
        {"parent turned in the world",
         [&] {
             b.setRotation(quatFromEuler({0, 0, 45}));
         }},
        {"parent moved under another", [&] { b.setParent(&other, false); }},
        {"the object itself moved",
         [&] {
             c.setLocalPosition({0, 1, 2});
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // This read is what makes c hold an up-to-date matrix. Without it the matrix could still
        // be stale from the step before, and a change that failed to reach c would go unnoticed.
        const Mat4 before = c.worldMatrix();
        const uint32_t stamp = c.worldStamp();
        change();
        // The stamp is compared before the matrix is read again, so users of the stamp can notice
        // a change without asking for the matrix first.
        EXPECT_NE(c.worldStamp(), stamp);
        const Mat4 want = composed(c);
        // Matrices are indexed by column first, then row, which is also why want[3] below is the
        // translation.
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                EXPECT_NEAR(c.worldMatrix()[col][row], want[col][row], 1e-4f);
        // Guards the test itself: if a step left c where it was, a stale matrix would pass the
        // comparison above.
        EXPECT_NE(c.worldMatrix(), before);
        expectNear(c.position(), Vec3(want[3]));
    }
    // Reading changes nothing: the stamp only moves with the transform.
    const uint32_t stamp = c.worldStamp();
    (void)c.worldMatrix();
    (void)a.worldMatrix();
    EXPECT_EQ(c.worldStamp(), stamp);
}

TEST_F(SceneObjects, AChildMovedAwayOrDestroyedIsNoLongerToldOfItsOldParentsMoves) {
    // Where the object's kept world matrix puts it.
    const auto at = [](const SceneObject& o) { return Vec3(o.worldMatrix()[3]); };
    SceneObject& a = scene->create("a");
    SceneObject& b = scene->create("b");
    // c and d share a parent so that one can leave by reparenting and the other by destruction,
    // the two ways a child drops out of a's care.
    SceneObject& c = scene->create("c", &a);
    SceneObject& d = scene->create("d", &a);
    c.setLocalPosition({0, 0, 2});
    // Both worked out under a, so a's next move has them to tell.
    (void)at(c);
    (void)at(d);
    // The local (0, 0, 2) is kept, and b is still at the origin, so c's world position comes out
    // unchanged.
    c.setParent(&b, false);
    scene->destroyImmediately(d);
    // Besides checking the position, this read gives c a kept matrix under b, so the next line
    // tests whether b's move reaches it.
    expectNear(at(c), {0, 0, 2});
    b.setLocalPosition({1, 0, 0});
    expectNear(at(c), {1, 0, 2});
    // a has nobody left to tell (d's memory is gone: telling it would be caught).
    a.setLocalPosition({5, 0, 0});
    // c keeps b's x of 1; a's 5 must not show up.
    expectNear(at(c), {1, 0, 2});
    // Back under a, worked out there, it hears a's next move.
    c.setParent(&a, false);
    // The position is now a's (5, 0, 0) plus the local (0, 0, 2). Reading it here again leaves a
    // kept matrix for a's next move to invalidate.
    expectNear(at(c), {5, 0, 2});
    a.setLocalPosition({6, 0, 0});
    expectNear(at(c), {6, 0, 2});
    b.setLocalPosition({2, 0, 0});
    expectNear(at(c), {6, 0, 2});
}

TEST_F(SceneObjects, AKeptWorldRotationFollowsEveryChangeAboveIt) {
    // a > b > c; c's and b's world rotations are read (and kept) before each change, the matrix
    // is not: a kept rotation must not outlive a move that finds the matrix already stale.
    SceneObject& a = scene->create("a");
    SceneObject& b = scene->create("b", &a);
    SceneObject& c = scene->create("c", &b);
    SceneObject& other = scene->create("other");
    // The other parent has a roll of its own, so a reparenting that keeps local values changes the
    // world rotation.
    other.setRotation(quatFromEuler({0, 0, 30}));
    b.setLocalRotation(quatFromEuler({20, 0, 0}));
    c.setLocalRotation(quatFromEuler({0, 0, 10}));
    // From the object up, as the rotations compose.
    const auto composed = [](const SceneObject& o) {
        // Multiplies outwards from the object, giving A * (B * C) for three levels. Rounding
        // depends on the grouping, and the loop below compares exactly, so working from the root
        // down could differ in the last bits.
        Quat q = o.localRotation();
        for (const SceneObject* p = o.parent(); p; p = p->parent()) q = p->localRotation() * q;
        return q;
    };
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"grandparent turned",
         [&] {
             a.setLocalRotation(quatFromEuler({0, 90, 0}));
         }},
        {"grandparent turned in its own axes",
         [&] {
             a.rotate({10, 0, 0});
         }},
        {"grandparent looked away",
         [&] {
             a.lookAt({0, 3, -10});
         }},
        {"grandparent turned twice",
         [&] {
             // Nothing is read between the two turns, so the second one finds everything below
             // already stale and must still leave c and b with the combined result.
             a.rotate({0, 15, 0});
             a.rotate({0, 0, 25});
         }},
        {"parent turned in the world",
         [&] {
             b.setRotation(quatFromEuler({0, 0, 45}));
         }},
        {"parent moved under another", [&] { b.setParent(&other, false); }},
        {"parent moved to the top", [&] { b.setParent(nullptr, false); }},
        {"the object itself turned",
         [&] {
             c.rotate({0, 40, 0});
         }},
        {"the object moved under its grandparent", [&] { c.setParent(&a, false); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // Keeps a rotation for c, and the next line does so for b, so both have something to lose
        // when the change runs.
        const Quat before = c.rotation();
        (void)b.rotation();
        change();
        // The comparison is exact, with no tolerance: a kept rotation must equal a fresh
        // composition bit for bit.
        EXPECT_EQ(c.rotation(), composed(c));
        EXPECT_EQ(b.rotation(), composed(b));
        // Shows the step really turned c, since otherwise an old kept value would satisfy the
        // checks above.
        EXPECT_NE(c.rotation(), before);
    }
}

TEST_F(SceneObjects, ActiveOnlyWhenItAndAllItsParentsAre) {
    SceneObject& a = scene->create("a");
    SceneObject& b = scene->create("b", &a);
    SceneObject& c = scene->create("c", &b);
    c.setTag("T");
    b.setActive(false);
    // An object's own flag is untouched when a parent is switched off; only the combined state
    // changes, and tag lookups go by that one.
    EXPECT_TRUE(c.activeSelf());
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_FALSE(scene->findWithTag("T").isValid());
    a.setActive(false);
    b.setActive(true);
    // b is on again but a is now off, so switching on one parent must not wake c while another
    // above it is off.
    EXPECT_FALSE(c.activeInHierarchy());
    a.setActive(true);
    EXPECT_TRUE(c.activeInHierarchy());
    EXPECT_EQ(scene->findWithTag("T"), c.ref());
}

TEST_F(SceneObjects, TagLookupsSeeActiveObjectsOnlyComparedExactly) {
    SceneObject& a = scene->create("a");
    SceneObject& b = scene->create("b");
    SceneObject& c = scene->create("c");
    a.setTag("Food");
    b.setTag("Food");
    c.setTag("food");
    // Two objects match, and the lookup returns the one created first. With a switched off it
    // moves on to b instead of giving up.
    EXPECT_EQ(scene->findWithTag("Food"), a.ref());
    a.setActive(false);
    EXPECT_EQ(scene->findWithTag("Food"), b.ref());
    a.setActive(true);
    EXPECT_EQ(scene->findAllWithTag("Food").size(), 2u);
    // Changing a tag must also take the object out of the results for its old one.
    b.setTag("Other");
    EXPECT_EQ(scene->findAllWithTag("Food"), (std::vector<ObjectRef>{a.ref()}));
    EXPECT_FALSE(scene->findWithTag("Nobody").isValid());
    // Visiting them sees the same objects in the same order, the inactive ones left out.
    SceneObject& d = scene->create("d");
    SceneObject& e = scene->create("e", &d);
    // b and c come over from other tags. Switching d off below also hides e, whose own flag stays
    // on, so of the five tagged objects a, b and c remain.
    for (SceneObject* o : {&b, &c, &d, &e}) o->setTag("Food");
    d.setActive(false);
    const auto visited = [&](const std::string& tag) {
        std::vector<ObjectRef> out;
        scene->forEachWithTag(tag, [&](const SceneObject& o) { out.push_back(o.ref()); });
        return out;
    };
    EXPECT_EQ(visited("Food"), (std::vector<ObjectRef>{a.ref(), b.ref(), c.ref()}));
    EXPECT_EQ(visited("Food"), scene->findAllWithTag("Food"));
    EXPECT_TRUE(visited("Nobody").empty());
}

TEST_F(SceneObjects, ChildrenByIndexInOrder) {
    SceneObject& a = scene->create("a");
    SceneObject& x = scene->create("x", &a);
    SceneObject& y = scene->create("y", &a);
    EXPECT_EQ(&a.child(0), &x);
    EXPECT_EQ(&a.child(1), &y);
    // An index past the end and a negative one both throw, so callers never get a null child back.
    EXPECT_THROW(a.child(2), ContentFailure);
    EXPECT_THROW(a.child(-1), ContentFailure);
    EXPECT_EQ(scene->findByPath("a/y"), &y);
}

TEST_F(SceneObjects, BehavioursOfAnInactiveObjectWaitUntilItIsActivated) {
    SceneObject& holder = scene->create("holder");
    // The holder is switched off before its child and behaviour exist, so starting it has to hold
    // back even the creation call.
    holder.setActive(false);
    CallProbe& p = probe("P", &holder);
    scene->start(holder);
    frames(2);
    // Two frames leave one marker line each; a line from P would make the count larger.
    EXPECT_EQ(log.size(), 2u);  // only the frame markers
    holder.setActive(true);
    // The creation call runs inside setActive itself, before any further frame.
    EXPECT_EQ(log.back(), "P:created");
    frames();
    // The first-frame call waits for the next frame, which is the third after the two idle ones,
    // and comes before the tick.
    EXPECT_EQ(frameLog(3), (std::vector<std::string>{"P:first", "P:tick"}));
    holder.setActive(false);
    frames();
    EXPECT_TRUE(frameLog(4).empty());
    // Switching off only pauses the behaviour; the same instance stays on the child object.
    EXPECT_EQ(&holder.child(0).get<CallProbe>(), &p);
}

}  // namespace
}  // namespace vr::testing_support
