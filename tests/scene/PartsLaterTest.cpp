// An object whose components and children are made when first needed: made later, they are the
// parts and take the ids they would have had if made at once, in a prototype and in its copies.
#include "tests/scene/CallProbe.h"

namespace vr::testing_support {
namespace {

// Under `o`: a probe on `o`, an "Arm" with a probe aimed at its "Hand", and a "Leg"; the arm's
// probe is aimed at the tree's root, above `o`.
struct Limbs final : LaterParts {
    std::vector<std::string>* log = nullptr;
    int* made = nullptr;
    void make(SceneObject& o) const override {
        if (made) ++*made;
        Scene& s = o.scene();
        CallProbe& own = o.add<CallProbe>();
        own.label = o.name();
        own.log = log;
        SceneObject& arm = s.create("Arm", &o);
        CallProbe& armProbe = arm.add<CallProbe>();
        armProbe.label = o.name() + "/Arm";
        armProbe.log = log;
        SceneObject& hand = s.create("Hand", &arm);
        own.target = hand.ref();
        SceneObject* top = &o;
        while (top->parent()) top = top->parent();
        armProbe.target = top->ref();
        s.create("Leg", &o);
    }
};
constexpr uint64_t kLimbObjects = 3;

// Every object of the subtree in tree order, with its id less the root's and its name path.
std::vector<std::pair<uint64_t, std::string>> shape(const SceneObject& root) {
    std::vector<std::pair<uint64_t, std::string>> out;
    auto walk = [&](auto& self, const SceneObject& o, const std::string& path) -> void {
        out.push_back({o.id() - root.id(), path});
        for (const SceneObject* c : o.children()) self(self, *c, path + "/" + c->name());
    };
    walk(walk, root, root.name());
    return out;
}

class PartsLater : public SceneTest {
protected:
    // "Pack": two inactive members, each with limbs, made at once or later, then a "Tail".
    SceneObject& pack(bool later) {
        SceneObject& root = protos.create("Pack");
        for (const char* name : {"First", "Second"}) {
            SceneObject& member = protos.create(name, &root);
            member.setActive(false);
            auto limbs = std::make_shared<Limbs>();
            limbs->log = &log;
            limbs->made = &made;
            if (later)
                member.makePartsLater(limbs, kLimbObjects, 2);
            else
                limbs->make(member);
        }
        protos.create("Tail", &root);
        return root;
    }
    Scene protos{rt.sceneServices(), "prototypes", false};
    int made = 0;
};

TEST_F(PartsLater, PartsMadeLaterInAnyOrderTakeTheIdsOfPartsMadeAtOnce) {
    const auto atOnce = shape(pack(false));
    SceneObject& lazy = pack(true);
    EXPECT_EQ(made, 2);  // the ones made at once only
    EXPECT_TRUE(lazy.child(1).hasPartsLater());
    EXPECT_EQ(lazy.child(1).levelsLater(), 2);
    // Nothing made yet: the tail already has the id it has when everything is made at once.
    EXPECT_EQ(lazy.child(2).id() - lazy.id(), atOnce.back().first);
    EXPECT_NE(lazy.child(1).find<CallProbe>(), nullptr);  // asking for a component makes them
    EXPECT_EQ(made, 3);
    lazy.child(0).setActive(true);  // and so does being shown, even in a scene that never runs
    EXPECT_EQ(made, 4);
    EXPECT_EQ(shape(lazy), atOnce);
    EXPECT_FALSE(lazy.child(0).hasPartsLater());
    lazy.child(0).makeParts();  // once only
    EXPECT_EQ(made, 4);
}

TEST_F(PartsLater, ACopyMakesItsOwnPartsWhenShownWithItsOwnIdsAndReferences) {
    const Template eager{"Pack", pack(false).ref()};
    const Template lazy{"Pack", pack(true).ref()};
    SceneObject& a = *scene->clone(eager, {}, Quat(1, 0, 0, 0));
    SceneObject& b = *scene->clone(lazy, {}, Quat(1, 0, 0, 0));
    const uint64_t afterCopies = scene->create("Next").id();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(b.child(2).id() - b.id(), a.child(2).id() - a.id());
    log.clear();
    a.child(1).setActive(true);
    const std::vector<std::string> eagerStarts = log;
    log.clear();
    b.child(1).setActive(true);
    // Made for the copy, with the copy's ids, by the same maker: the original still has none.
    EXPECT_EQ(made, 3);
    EXPECT_TRUE(lazy.root->child(1).hasPartsLater());
    EXPECT_EQ(log, eagerStarts);
    EXPECT_EQ(log, (std::vector<std::string>{"Second:created", "Second/Arm:created"}));
    b.child(0).makeParts();
    EXPECT_EQ(shape(b), shape(a));
    for (SceneObject* copy : {&a, &b}) {
        // References into the copied parts name the copies; one to the original's root names
        // the copy's root.
        SceneObject& second = copy->child(1);
        EXPECT_EQ(second.get<CallProbe>().target, second.child(0).child(0).ref());
        EXPECT_EQ(second.child(0).get<CallProbe>().target, copy->ref());
    }
    // Ids set aside are never given to other objects.
    EXPECT_GT(scene->create("Last").id(), afterCopies);
}

TEST_F(PartsLater, PartsThatTakeOtherIdsThanSetAsideAreAFailure) {
    SceneObject& o = protos.create("Short");
    o.setActive(false);
    o.makePartsLater(std::make_shared<Limbs>(), kLimbObjects + 1, 2);
    const uint64_t next = protos.create("Next").id();
    EXPECT_THROW(o.makeParts(), ContentFailure);
    // The id left unused stays unused; the ones the parts took were theirs.
    EXPECT_EQ(protos.create("After").id(), next + 1);
}

}  // namespace
}  // namespace vr::testing_support
