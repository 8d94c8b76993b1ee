// What the UI layer tells the scene it did in an update: moves of the focus, directions that moved
// nothing, accepts and cancels, by keys, the pad and pointers.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/input/Input.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiMenu.h"
#include "tests/scene/CallProbe.h"

namespace vr::testing_support {
namespace {

using K = InputEvent::Kind;

// The counts of one update, for comparing.
struct Heard {
    int focusMoves = 0, unmovedSteps = 0, accepts = 0, cancels = 0;
    bool operator==(const Heard&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Heard& h) {
    return os << "{moves " << h.focusMoves << ", unmoved " << h.unmovedSteps << ", accepts "
              << h.accepts << ", cancels " << h.cancels << "}";
}

// A 2x2 menu, A B over C D, 100x50 each, on a 960x540 screen; the menu cancels with "Pang"
// unless told otherwise.
class UiFeedbackTest : public SceneTest {
protected:
    UiFeedbackTest() {
        rt.screen().width = 960;
        rt.screen().height = 540;
    }
    void grid(const char* cancel = "Pang") {
        CallProbe& m = probe("Menu");
        m.object().add<UiMenu>().cancel = cancel;
        const Vec2 corners[] = {{100, 100}, {300, 100}, {100, 200}, {300, 200}};
        for (int i = 0; i < 4; ++i) {
            CallProbe& p = probe(std::string(1, char('A' + i)), &m.object());
            auto& b = p.object().add<UiButton>();
            b.place = {{0, 0}, corners[i]};
            b.size = {100, 50};
            b.operation = "Ping";
        }
        scene->start(m.object());
    }
    void push(K kind, Key k) {
        InputEvent e;
        e.kind = kind;
        e.key = k;
        rt.input().push(e);
    }
    void pad(int index, K kind = K::PadDown) {
        InputEvent e;
        e.kind = kind;
        e.index = index;
        rt.input().push(e);
    }
    // Input outlives the scene: lets go of everything the cases hold.
    void letGo() {
        for (Key k : {Key::Right, Key::Up, Key::Return, Key::Escape}) push(K::KeyUp, k);
        for (int i : {kPadDown, kPadLeft, kPadSouth}) pad(i, K::PadUp);
        pointer(K::PointerUp, {900, 500});
    }
    void pointer(K kind, Vec2 at) {
        InputEvent e;
        e.kind = kind;
        e.index = 1;
        e.position = at;
        rt.input().push(e);
    }
    const UiFeedback& feedback() const { return *scene->services().find<UiFeedback>(); }
    Heard heard() const {
        const UiFeedback& f = feedback();
        return {f.focusMoves, f.unmovedSteps, f.accepts, f.cancels};
    }
};

TEST_F(UiFeedbackTest, EachUpdateSaysWhatThePlayerDidToTheMenus) {
    struct Case {
        const char* name;
        std::function<void()> push;  // with the focus on A
        Heard expected;
    };
    const Case cases[] = {
        {"nothing", [] {}, {}},
        {"a move by a key", [this] { push(K::KeyDown, Key::Right); }, {1, 0, 0, 0}},
        {"a move by the D-pad", [this] { pad(kPadDown); }, {1, 0, 0, 0}},
        {"a key against the edge", [this] { push(K::KeyDown, Key::Up); }, {0, 1, 0, 0}},
        {"the D-pad against the edge", [this] { pad(kPadLeft); }, {0, 1, 0, 0}},
        {"accept", [this] { push(K::KeyDown, Key::Return); }, {0, 0, 1, 0}},
        {"accept by the pad", [this] { pad(kPadSouth); }, {0, 0, 1, 0}},
        {"cancel", [this] { push(K::KeyDown, Key::Escape); }, {0, 0, 0, 1}},
        {"a press on another button",
         [this] {
             pointer(K::PointerDown, {350, 225});
         },
         {1, 0, 0, 0}},
        {"a press on the focused button",
         [this] {
             pointer(K::PointerDown, {150, 125});
         },
         {}},
        {"a key released", [this] { push(K::KeyUp, Key::Return); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = &rt.replaceScene(rt.makeScene("test"));
        grid();
        frames();
        // The first focus a menu gets is no move.
        EXPECT_EQ(heard(), Heard{});
        const uint64_t before = feedback().update;
        c.push();
        frames();
        EXPECT_EQ(heard(), c.expected);
        EXPECT_EQ(feedback().update, before + 1);
        letGo();
        frames();
    }
}

TEST_F(UiFeedbackTest, ATapAcceptsOnlyWhenReleasedInsideAndACancelNeedsAnOperation) {
    grid();
    frames();
    pointer(K::PointerDown, {350, 125});
    frames();
    EXPECT_EQ(heard(), (Heard{1, 0, 0, 0}));
    pointer(K::PointerUp, {360, 130});
    frames();
    EXPECT_EQ(heard(), (Heard{0, 0, 1, 0}));
    pointer(K::PointerDown, {150, 125});
    frames();
    pointer(K::PointerUp, {600, 400});  // slid off: no accept
    frames();
    EXPECT_EQ(heard(), Heard{});

    // A menu that offers no cancel lets Escape go unanswered, and says so.
    scene = &rt.replaceScene(rt.makeScene("no cancel"));
    grid("");
    frames();
    push(K::KeyDown, Key::Escape);
    frames();
    EXPECT_EQ(heard(), Heard{});
}

TEST_F(UiFeedbackTest, AHeldDirectionRepeatsItsMovesButNotItsBumpsAtTheEdge) {
    grid();
    frames();
    push(K::KeyDown, Key::Right);
    int moves = 0, unmoved = 0;
    // 1 s held: one move to B, then repeats that find the edge.
    for (int i = 0; i < 50; ++i) {
        frames();
        moves += feedback().focusMoves;
        unmoved += feedback().unmovedSteps;
    }
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(unmoved, 0);
}

}  // namespace
}  // namespace vr::testing_support
