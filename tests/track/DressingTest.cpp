/*
 * Checks the behaviours that vary a cloned object's look, by child shown or by material, and the
 * one that writes the curvature to the graphics globals. The cloning tests set the run's dressing
 * choices or queue a random value, clone a template, then read the clone, the recorded draws and
 * the failure reports. Choices and queued values must be in place before the clone, because they
 * take effect while it is made.
 */
#include "track/ChildPickers.h"
#include "track/CurvedWorld.h"
#include "track/MaterialChangers.h"

#include "tests/run/RunFixture.h"

namespace vr::testing {
namespace {

class DressingTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        buildScene();
        startScene();
        rnd->draws.clear();
    }
    // A template with `children` inactive children and behaviour B on its root.
    template <class B>
    TemplateRef picker(int children, const std::function<void(B&)>& configure = {}) {
        return makeTemplate(
            std::string("Picker") + B::kTypeName + std::to_string(templates.size()),
            [&](SceneObject& o) {
                // The children start out hidden, so one found active later was switched on by the
                // behaviour. configure runs last and can override the defaults of B.
                for (int i = 0; i < children; ++i)
                    rt.content().prototypes().create("c" + std::to_string(i), &o).setActive(false);
                B& b = o.add<B>();
                if (configure) configure(b);
            });
    }
    std::vector<int> shown(const ObjectRef& r) {
        std::vector<int> out;
        for (int i = 0; i < r->childCount(); ++i)
            if (r->child(i).activeSelf()) out.push_back(i);
        return out;
    }
    ObjectRef cloneOf(TemplateRef t) { return scene->clone(*t, {0, 0, 0}, Quat(1, 0, 0, 0)); }
};

TEST_F(DressingTest, ChildPickersShowOneChildWithTheirDraws) {
    struct Case {
        const char* name;
        TemplateRef tmpl;
        float drawn;
        std::vector<int> expectShown;
        std::vector<std::pair<int, int>> expectDraws;
    };
    // ChooseChild takes its index from here and draws nothing, so child 2 of 4 shows although 0 is
    // queued.
    run->dressing.ChosenFruit = 2;
    // ChooseFloor draws within {0, 2} even with three children, and PlaneFloor shows child 2
    // without a draw. FloorNumber = 4 widens the bounds to {0, 4}, so the drawn 3 shows the fourth
    // child.
    const std::vector<Case> cases = {
        {"ChooseChild", picker<ChooseChild>(4), 0, {2}, {}},
        {"ChooseClimate", picker<ChooseClimate>(5), 4, {4}, {{0, 5}}},
        {"ChooseFloor", picker<ChooseFloor>(3), 1, {1}, {{0, 2}}},
        {"ChooseFloor plane",
         picker<ChooseFloor>(3, [](ChooseFloor& f) { f.PlaneFloor = true; }),
         0,
         {2},
         {}},
        {"ChooseFloor four",
         picker<ChooseFloor>(4, [](ChooseFloor& f) { f.FloorNumber = 4; }),
         3,
         {3},
         {{0, 4}}},
        {"SingleFood", picker<SingleFood>(9), 8, {8}, {{0, 9}}},
        {"SinglePoint", picker<SinglePoint>(15), 14, {14}, {{0, 15}}},
    };
    for (const Case& c : cases) {
        rnd->draws.clear();
        rnd->push(c.drawn);
        const ObjectRef o = cloneOf(c.tmpl);
        // Removes the value that a case without a draw left behind; otherwise the next case's
        // clone would take it instead of its own.
        rnd->queue.clear();
        EXPECT_EQ(shown(o), c.expectShown) << c.name;
        std::vector<std::pair<int, int>> draws;
        for (auto& d : rnd->draws) draws.push_back({int(d.lo), int(d.hi)});
        EXPECT_EQ(draws, c.expectDraws) << c.name;
    }
}

TEST_F(DressingTest, TooFewChildrenIsReportedAndShowsNothing) {
    // Four children have indices 0 to 3, so 4 is the first value out of range.
    run->dressing.ChosenFruit = 4;
    const ObjectRef o = cloneOf(picker<ChooseChild>(4));
    EXPECT_TRUE(shown(o).empty());
    EXPECT_EQ(rt.reports().contentFailureCount(), 1);
}

TEST_F(DressingTest, MaterialChangersGiveOwnCopiesWithTheRunsOffsets) {
    run->dressing.ChosenVectorOne = {0.2f, 0.4f};
    run->dressing.ChosenVectorThree = {0.8f, 0};
    // A copy taken before the clones exist, to show at the end that their offsets went to their
    // own materials and not to the shared one.
    const Vec2 sharedOffset = run->dressing.ChosenDiffuseMat->textureOffset(Material::kMainTex);
    // The argument only carries a type: it is a null pointer that is never dereferenced, and B is
    // what it points to.
    auto withRenderer = [&](auto* tag) {
        using B = std::remove_pointer_t<decltype(tag)>;
        return makeTemplate(
            std::string("Mat") + B::kTypeName + std::to_string(templates.size()),
            [](SceneObject& o) {
                o.add<MeshRenderer>().setSharedMaterial(std::make_shared<Material>());
                o.add<B>();
            });
    };
    const ObjectRef a = cloneOf(withRenderer(static_cast<ChangeOneMat*>(nullptr)));
    const ObjectRef b = cloneOf(withRenderer(static_cast<ChangeOneMat*>(nullptr)));
    const ObjectRef c = cloneOf(withRenderer(static_cast<ChangeThreeMat*>(nullptr)));
    for (const ObjectRef& r : {a, b, c}) {
        MeshRenderer& mr = r->get<MeshRenderer>();
        EXPECT_TRUE(mr.hasOwnMaterial());
        EXPECT_NE(mr.sharedMaterial(), run->dressing.ChosenDiffuseMat);
    }
    EXPECT_EQ(a->get<MeshRenderer>().currentMaterial().textureOffset(Material::kMainTex),
              Vec2(0.2f, 0.4f));
    EXPECT_EQ(b->get<MeshRenderer>().currentMaterial().textureOffset(Material::kMainTex),
              Vec2(0.2f, 0.4f));
    EXPECT_EQ(c->get<MeshRenderer>().currentMaterial().textureOffset(Material::kMainTex),
              Vec2(0.8f, 0));
    EXPECT_EQ(run->dressing.ChosenDiffuseMat->textureOffset(Material::kMainTex), sharedOffset);
    EXPECT_TRUE(rnd->draws.empty());
}

TEST_F(DressingTest, RandomMaterialFromItsOwnListAndEmptyListKeepsTheTemplates) {
    auto m0 = std::make_shared<Material>(), m1 = std::make_shared<Material>();
    auto original = std::make_shared<Material>();
    TemplateRef t = makeTemplate("Random", [&](SceneObject& o) {
        o.add<MeshRenderer>().setSharedMaterial(original);
        o.add<ChangeRandomMat>().Materials = {m0, m1};
    });
    rnd->push(1);
    // Drawing 1 picks the second entry. The pointers are compared, so the clone must use the
    // listed material itself, not a copy.
    EXPECT_EQ(cloneOf(t)->get<MeshRenderer>().sharedMaterial(), m1);
    TemplateRef empty = makeTemplate("Empty", [&](SceneObject& o) {
        o.add<MeshRenderer>().setSharedMaterial(original);
        o.add<ChangeRandomMat>();
    });
    EXPECT_EQ(cloneOf(empty)->get<MeshRenderer>().sharedMaterial(), original);
    EXPECT_EQ(rt.reports().contentFailureCount(), 1);
}

TEST_F(DressingTest, CurvedWorldSetsTheVectorByIdEveryTick) {
    SceneObject& o = scene->create("Curve");
    CurvedWorld& cw = o.add<CurvedWorld>();
    scene->start(o);
    const int id = rt.scene().graphics().properties.id("_Curvature");
    EXPECT_EQ(cw.CurvatureID, id);
    rt.step(0);
    // The default curvature, with w filled in as 0. A step of zero time is enough to write it, and
    // the next step picks up the changed field.
    EXPECT_EQ(rt.scene().graphics().globalVector(id), Vec4(0, 0.0005f, 0, 0));
    cw.Curvature = {0.001f, 0.002f, 0};
    rt.step(0);
    EXPECT_EQ(rt.scene().graphics().globalVector(id), Vec4(0.001f, 0.002f, 0, 0));
}

}  // namespace
}  // namespace vr::testing
