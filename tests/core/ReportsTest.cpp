// Reported once: by behaviour, object (its template when it has one) and kind of failure, with
// a cap on how many different reports are kept.
#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/core/Reports.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Schema.h"
#include "tests/support/Headless.h"

namespace vr::testing_support {
namespace {

// Repeats are recognised by behaviour, by template or else object name, and by the text with its
// numbers disregarded. So index 243 on Tree(8) repeats index 17 on Tree(3), while Lamp and Lamp2,
// having no template, stay apart.
TEST(Reports, AFailureWithOtherNumbersInItIsTheSameFailure) {
    Reports r;
    r.setQuiet(true);
    struct Case {
        const char* behaviour;
        const char* object;
        const char* what;
        const char* objectTemplate;
        bool shown;
    } cases[] = {
        {"Dresser", "Tree(3)", "index 17 outside Trees of length 5", "Tree", true},
        {"Dresser", "Tree(8)", "index 243 outside Trees of length 6", "Tree", false},
        {"Dresser", "Rock(1)", "index 17 outside Trees of length 5", "Rock", true},
        {"Dresser", "Tree(9)", "no material on \"Tree(9)\"", "Tree", true},
        {"Mover", "Tree(3)", "index 1 outside Trees of length 5", "Tree", true},
        {"Mover", "Lamp", "index 2 outside Trees of length 5", "", true},
        {"Mover", "Lamp", "index 4 outside Trees of length 5", "", false},
        {"Mover", "Lamp2", "index 4 outside Trees of length 5", "", true},
    };
    size_t shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.contentFailure(c.behaviour, c.object, "frame tick", c.what, c.objectTemplate);
        if (c.shown) ++shown;
        // Must hold before back() is called below, which needs a message to be there.
        ASSERT_EQ(r.messages().size(), shown);
        if (c.shown) {
            EXPECT_NE(r.messages().back().find(c.what), std::string::npos);
        }
    }
    // The count covers all eight calls, including the two that were not shown.
    EXPECT_EQ(r.contentFailureCount(), int(std::size(cases)));
}

TEST(Reports, OnlySoManyDifferentReportsAreKept) {
    Reports r;
    r.setQuiet(true);
    std::vector<std::string> heard;
    r.listener = [&](const std::string&, const std::string& line) { heard.push_back(line); };
    const int n = int(Reports::kMaxKept) + 50;
    for (int i = 0; i < n; ++i) {
        // Names differ by length and last letter, not by digits, since differing numbers may count
        // as the same failure: i = 27 gives two x's and then b.
        r.contentFailure("B", "object " + std::string(size_t(i % 26 + 1), 'x') + char('a' + i / 26),
                         "frame tick", "broken");
        r.notice("notice " + std::to_string(i));
    }
    // The extra message is the closing line that says later ones are not shown.
    EXPECT_EQ(r.messages().size(), Reports::kMaxKept + 1);
    EXPECT_NE(r.messages().back().find("later ones are not shown"), std::string::npos);
    // The listener hears exactly the lines that are kept, in the same order, and nothing for a
    // dropped report.
    EXPECT_EQ(heard, r.messages());
    EXPECT_EQ(r.contentFailureCount(), n);
    // Each pass makes two reports, so with n = kMaxKept + 50 the number dropped is kMaxKept + 100.
    EXPECT_EQ(r.droppedCount(), 2 * n - int(Reports::kMaxKept));
}

// Fails on every frame tick with the frame's number in its message.
class CountingFailure : public BehaviourOf<CountingFailure> {
public:
    static constexpr const char* kTypeName = "CountingFailure";
    static const BehaviourType* registeredType;
    std::vector<int> none;
    int frame = 0;
    // The list stays empty, so every index is outside it. The frame number rises before the lookup
    // fails, giving index 1, then 2, and so on.
    void frameTick() override { at(none, ++frame, "none"); }
};
VR_BEHAVIOUR(CountingFailure, s) {}

TEST(Reports, ClonesOfOneTemplateFailingWithChangingIndexesAreReportedOnce) {
    Runtime rt;
    setUpHeadless(rt, {.emptyScene = "Main"});
    // Prototypes live in a scene of their own, apart from the one being stepped. Declared after
    // rt, it is also destroyed before the runtime whose services it uses.
    Scene protos(rt.sceneServices(), "prototypes", false);
    SceneObject& proto = protos.create("Spinner");
    proto.add<CountingFailure>();
    const Template spinner{"Spinner", proto.ref()};
    for (int i = 0; i < 3; ++i) rt.scene().clone(spinner, {float(i), 0, 0}, Quat(1, 0, 0, 0));
    stepFrames(rt, 20);
    ASSERT_EQ(rt.reports().messages().size(), 1u);
    EXPECT_NE(rt.reports().messages()[0].find("index 1 outside none of length 0"),
              std::string::npos)
        << rt.reports().messages()[0];
    // Three clones failing on 20 frames make 60, so the prototype itself adds none; the single
    // message kept is the first, with index 1.
    EXPECT_EQ(rt.reports().contentFailureCount(), 60);
}

}  // namespace
}  // namespace vr::testing_support
