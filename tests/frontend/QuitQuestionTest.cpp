// The real title scene's way out and way in: Escape, the pad's back and east buttons and the
// QUIT button ask "QUIT?" with the focus on NO; YES quits, everything else closes the question
// and gives the focus back. START takes one press from launch with keys, pad or touch, and the
// advert card it shows closes at the next press.
#include "frontend/QuitQuestion.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiMenu.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

using K = InputEvent::Kind;

class QuitQuestionTest : public ::testing::Test {
public:
    Runtime rt;

    void start(FormFactor device = FormFactor::Desktop) {
        rt.screen().width = 960;
        rt.screen().height = 540;
        rt.screen().formFactor = device;
        ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                        .project = true,
                                                        .input = true,
                                                        .seed = 9,
                                                        .scene = "IntroScene"}));
    }
    void steps(int n) { testing_support::stepFrames(rt, n); }
    void push(K kind, Key k = Key::Unknown, int index = 0, Vec2 at = Vec2(0)) {
        InputEvent e;
        e.kind = kind;
        e.key = k;
        e.index = index;
        e.position = at;
        rt.input().push(e);
    }
    void tapKey(Key k) { testing_support::tapKey(rt, k); }
    void tapPad(int button) { testing_support::tapPad(rt, button); }
    Vec2 centreOf(const std::string& label) {
        Vec2 at{-1};
        rt.scene().forEachLive<UiButton>([&](UiButton& b) {
            if (b.label == label) at = b.pixelRect(rt.screen()).center();
        });
        EXPECT_GE(at.x, 0) << label << " is not live";
        return at;
    }
    // Taps the live menu button labelled `label`, as a finger does.
    void tap(const std::string& label) {
        const Vec2 at = centreOf(label);
        push(K::PointerDown, Key::Unknown, 0, at);
        steps(1);
        push(K::PointerUp, Key::Unknown, 0, at);
        steps(1);
    }
    // The focused button of those that answer now: a modal menu's alone while one is up.
    std::string focusedLabel() {
        std::string label;
        rt.scene().forEachLive<UiButton>([&](UiButton& b) {
            if (b.focused() && answers(b)) label = b.label;
        });
        return label;
    }
    bool answers(const UiButton& b) {
        const UiMenu* modal = modalMenu(rt.scene());
        return !modal || inMenu(b, *modal);
    }
    // Whether a button labelled `label` is live and answers.
    bool live(const std::string& label) {
        bool found = false;
        rt.scene().forEachLive<UiButton>(
            [&](UiButton& b) { found = found || (b.label == label && answers(b)); });
        return found;
    }
    QuitQuestion& question() { return rt.scene().findByPath("QuitQuestion")->get<QuitQuestion>(); }
};

struct Way {
    const char* name;
    std::function<void(QuitQuestionTest&)> act;
};

TEST_F(QuitQuestionTest, EveryWayOfAskingOpensTheQuestionOnNo) {
    const Way ways[] = {
        {"Escape", [](QuitQuestionTest& t) { t.tapKey(Key::Escape); }},
        {"pad back", [](QuitQuestionTest& t) { t.tapPad(kPadBack); }},
        {"pad east", [](QuitQuestionTest& t) { t.tapPad(kPadEast); }},
        {"a remote's Back", [](QuitQuestionTest& t) { t.tapKey(Key::Back); }},
        {"QUIT tapped", [](QuitQuestionTest& t) { t.tap("QUIT"); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        start();
        steps(3);
        ASSERT_EQ(focusedLabel(), "START");
        way.act(*this);
        steps(1);
        EXPECT_TRUE(question().asking());
        EXPECT_EQ(question().question().row(0).label, "YES");
        EXPECT_EQ(question().question().row(1).label, "NO");
        EXPECT_EQ(focusedLabel(), "NO");
        // The question is modal: the title's buttons rest behind it.
        EXPECT_FALSE(live("START"));
        EXPECT_TRUE(rt.paused());
        EXPECT_FALSE(rt.quitRequested());
        for (const std::string& m : rt.reports().messages()) ADD_FAILURE() << m;
    }
}

TEST_F(QuitQuestionTest, YesQuitsAndEveryOtherAnswerGivesTheTitleBack) {
    struct Answer {
        Way way;
        bool quits;
    };
    const Answer answers[] = {
        {{"NO by Return", [](QuitQuestionTest& t) { t.tapKey(Key::Return); }}, false},
        {{"NO by pad south", [](QuitQuestionTest& t) { t.tapPad(kPadSouth); }}, false},
        {{"NO tapped", [](QuitQuestionTest& t) { t.tap("NO"); }}, false},
        {{"Escape", [](QuitQuestionTest& t) { t.tapKey(Key::Escape); }}, false},
        {{"pad east", [](QuitQuestionTest& t) { t.tapPad(kPadEast); }}, false},
        {{"pad back", [](QuitQuestionTest& t) { t.tapPad(kPadBack); }}, false},
        {{"a remote's Back", [](QuitQuestionTest& t) { t.tapKey(Key::Back); }}, false},
        {{"YES by Up and Return",
          [](QuitQuestionTest& t) {
              t.tapKey(Key::Up);
              t.tapKey(Key::Return);
          }},
         true},
        {{"YES tapped", [](QuitQuestionTest& t) { t.tap("YES"); }}, true},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.way.name);
        start();
        steps(3);
        // Down once, so the focus that comes back is the one the player left, not the first.
        tapKey(Key::Down);
        const std::string before = focusedLabel();
        ASSERT_FALSE(before.empty());
        tapKey(Key::Escape);
        ASSERT_TRUE(question().asking());
        a.way.act(*this);
        steps(2);
        EXPECT_EQ(rt.quitRequested(), a.quits);
        if (a.quits) continue;
        EXPECT_FALSE(question().asking());
        EXPECT_FALSE(rt.paused());
        EXPECT_EQ(focusedLabel(), before);
        // And the title answers again: a second Escape asks again.
        tapKey(Key::Escape);
        EXPECT_TRUE(question().asking());
        EXPECT_FALSE(rt.quitRequested());
    }
}

TEST_F(QuitQuestionTest, TheQuitButtonShowsOnADesktopOnly) {
    struct Case {
        FormFactor device;
        bool shown;
    };
    for (const Case c : {Case{FormFactor::Desktop, true}, Case{FormFactor::Tv, false},
                         Case{FormFactor::Phone, false}}) {
        SCOPED_TRACE(int(c.device));
        start(c.device);
        steps(2);
        EXPECT_EQ(live("QUIT"), c.shown);
        // Without the button the back keys still ask.
        tapPad(kPadBack);
        EXPECT_TRUE(question().asking());
    }
}

TEST_F(QuitQuestionTest, StartTakesOnePressFromTheFirstFrame) {
    const Way ways[] = {
        {"Return", [](QuitQuestionTest& t) { t.tapKey(Key::Return); }},
        {"Space", [](QuitQuestionTest& t) { t.tapKey(Key::Space); }},
        {"pad south", [](QuitQuestionTest& t) { t.tapPad(kPadSouth); }},
        {"START tapped", [](QuitQuestionTest& t) { t.tap("START"); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        start();
        // Nothing has run yet: the press comes in the very first frame.
        way.act(*this);
        EXPECT_EQ(rt.pendingSceneName(), "SampleScene");
        steps(60);
        EXPECT_EQ(rt.scene().name(), "SampleScene");
    }
}

TEST_F(QuitQuestionTest, TheCardStartShowsClosesAtTheNextPressButNotByTheOneThatShowedIt) {
    const Way closes[] = {
        {"Return", [](QuitQuestionTest& t) { t.tapKey(Key::Return); }},
        {"pad south", [](QuitQuestionTest& t) { t.tapPad(kPadSouth); }},
        {"Escape", [](QuitQuestionTest& t) { t.tapKey(Key::Escape); }},
        {"pad east", [](QuitQuestionTest& t) { t.tapPad(kPadEast); }},
        {"pad back", [](QuitQuestionTest& t) { t.tapPad(kPadBack); }},
    };
    for (const Way& way : closes) {
        SCOPED_TRACE(way.name);
        start();
        rt.ads().settings.closeDelaySeconds = 1;
        steps(120);  // the title's advert has arrived
        tapKey(Key::Return);
        ASSERT_TRUE(rt.ads().cardShown());
        way.act(*this);  // well within the close delay
        EXPECT_FALSE(rt.ads().cardShown());
        // The close press reaches neither the title's menu nor the question.
        EXPECT_FALSE(question().asking());
        steps(60);
        EXPECT_EQ(rt.scene().name(), "SampleScene");
        EXPECT_FALSE(rt.quitRequested());
    }
}

}  // namespace
}  // namespace vr::testing
