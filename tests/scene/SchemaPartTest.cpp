// Fields that live in a struct the behaviour holds: content and the record see them by their
// own flat names, in the order declared, and they behave as the behaviour's own fields do.
#include "tests/scene/CallProbe.h"

namespace vr::testing_support {
namespace {

// The defaults here matter to the tests: level starts at 3, which is how a write to one
// behaviour's gauge is told from a write to another's.
struct ProbeGauge {
    int level = 3;
    std::vector<ObjectRef> marks;
    ObjectRef anchor;
};

class PartProbe : public BehaviourOf<PartProbe> {
public:
    static constexpr const char* kTypeName = "SchemaPartProbe";
    static const BehaviourType* registeredType;
    float before = 1;
    ProbeGauge gauge;
    float after = 2;
};

}  // namespace

// A field inside the part is given by two member pointers, first the gauge within the behaviour,
// then the field within the gauge. The calls run in chain order, and the list test expects that
// order, so moving a line here breaks it.
VR_BEHAVIOUR(PartProbe, s) {
    s.field("before", &PartProbe::before)
        .field("level", &PartProbe::gauge, &ProbeGauge::level)
        .field("marks", &PartProbe::gauge, &ProbeGauge::marks)
        .internal("anchor", &PartProbe::gauge, &ProbeGauge::anchor)
        .field("after", &PartProbe::after);
}

namespace {

TEST(SchemaPart, FieldsOfAPartKeepTheirFlatNamesKindsAndPlaceInTheList) {
    const BehaviourType& t = *PartProbe::registeredType;
    std::vector<std::string> names;
    for (const FieldDecl& f : t.fields) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"before", "level", "marks", "anchor", "after"}));
    // The type is that of one element and the list flag is kept apart: marks is a vector of
    // references, yet its type is Object, just as level is a plain Int.
    EXPECT_EQ(t.field("level")->type, FieldType::Int);
    EXPECT_FALSE(t.field("level")->list);
    EXPECT_EQ(t.field("marks")->type, FieldType::Object);
    EXPECT_TRUE(t.field("marks")->list);
    EXPECT_TRUE(t.field("anchor")->internal);
    EXPECT_FALSE(t.field("level")->internal);
}

TEST(SchemaPart, AddressesReachIntoThePartOfTheGivenBehaviour) {
    const BehaviourType& t = *PartProbe::registeredType;
    // Two behaviours share one set of declarations, so an address must be worked out from the
    // behaviour passed in. Writing 7 through a leaves b at its default 3.
    PartProbe a, b;
    *static_cast<int*>(t.field("level")->address(a)) = 7;
    EXPECT_EQ(a.gauge.level, 7);
    EXPECT_EQ(b.gauge.level, 3);

    const FieldDecl& marks = *t.field("marks");
    marks.resize(b, 2);
    EXPECT_EQ(b.gauge.marks.size(), 2u);
    EXPECT_EQ(marks.size(b), 2u);
    EXPECT_EQ(marks.size(a), 0u);
    // Taken after the resize, since growing a vector can move its elements and leave an earlier
    // element address dangling.
    EXPECT_EQ(marks.element(b, 1), &b.gauge.marks[1]);
    EXPECT_EQ(t.field("anchor")->address(b), &b.gauge.anchor);
    EXPECT_EQ(t.field("after")->address(b), &b.after);
}

class SchemaPartClone : public SceneTest {};

TEST_F(SchemaPartClone, ReferencesInsideAPartNameTheCopiesAfterAClone) {
    Scene protos{rt.sceneServices(), "prototypes", false};
    SceneObject& root = protos.create("Rig");
    SceneObject& top = protos.create("Top", &root);
    PartProbe& p = root.add<PartProbe>();
    p.gauge.anchor = top.ref();
    // One reference to a child and one to the root itself, so both kinds are followed: {Top, Rig}
    // must become {the copy's first child, the copy}, in the same order.
    p.gauge.marks = {top.ref(), root.ref()};
    const ObjectRef r = scene->clone(Template{"Rig", root.ref()}, {}, Quat(1, 0, 0, 0));
    const PartProbe& copy = r->get<PartProbe>();
    EXPECT_EQ(copy.gauge.anchor, r->child(0).ref());
    EXPECT_EQ(copy.gauge.marks, (std::vector<ObjectRef>{r->child(0).ref(), r}));
}

}  // namespace
}  // namespace vr::testing_support
