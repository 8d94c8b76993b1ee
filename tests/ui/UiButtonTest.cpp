// Menu buttons: where the focus starts, moving it with keys, the D-pad and the stick, accepting
// and cancelling, touch, a paused game, what is drawn, and how content describes them.
#include "platform/ui/UiButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/input/Input.h"
#include "platform/ui/OnScreenControls.h"
#include "platform/ui/UiDraw.h"
#include "platform/ui/UiMenu.h"
#include "tests/content/TempContent.h"
#include "tests/scene/CallProbe.h"

namespace vr::testing_support {
namespace {

using K = InputEvent::Kind;

// A 960x540 screen, so reference pixels are drawable pixels.
class UiButtonTest : public SceneTest {
protected:
    UiButtonTest() {
        rt.screen().width = 960;
        rt.screen().height = 540;
    }
    // A probe "Menu" carrying a menu whose cancel is "Pang" (not started).
    SceneObject& menu(const std::string& label = "Menu", const char* cancel = "Pang") {
        CallProbe& p = probe(label);
        p.object().add<UiMenu>().cancel = cancel;
        return p.object();
    }
    // A button child of `parent` whose top left is at `min`, 100x50, carrying a probe named
    // after it, so accepting it logs "<name>:Ping".
    UiButton& button(SceneObject& parent, const std::string& name, Vec2 min) {
        CallProbe& p = probe(name, &parent);
        auto& b = p.object().add<UiButton>();
        b.place = {{0, 0}, min};
        b.size = {100, 50};
        b.label = name;
        b.operation = "Ping";
        return b;
    }
    // A 2x2 menu: A B over C D.
    std::vector<UiButton*> grid() {
        SceneObject& m = menu();
        std::vector<UiButton*> out{&button(m, "A", {100, 100}), &button(m, "B", {300, 100}),
                                   &button(m, "C", {100, 200}), &button(m, "D", {300, 200})};
        scene->start(m);
        return out;
    }
    void key(Key k, K kind = K::KeyDown) {
        InputEvent e;
        e.kind = kind;
        e.key = k;
        rt.input().push(e);
    }
    // Down and up within one frame.
    void tapKey(Key k) {
        key(k);
        key(k, K::KeyUp);
    }
    void pad(int index, K kind = K::PadDown) {
        InputEvent e;
        e.kind = kind;
        e.index = index;
        rt.input().push(e);
    }
    void stick(float x, float y) {
        for (int axis : {kPadLeftX, kPadLeftY}) {
            InputEvent e;
            e.kind = K::PadAxis;
            e.index = axis;
            e.value = axis == kPadLeftX ? x : y;
            rt.input().push(e);
        }
    }
    void pointer(K kind, Vec2 at, int id = 1) {
        InputEvent e;
        e.kind = kind;
        e.index = id;
        e.position = at;
        rt.input().push(e);
    }
    // The label of the focused button, "" when none.
    std::string focused() const {
        std::string out;
        scene->forEachLive<UiButton>([&](const UiButton& b) {
            if (b.focused()) out += b.label;
        });
        return out;
    }
    // The operations called so far, as "label:operation".
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& l : log)
            for (const char* op : {":Ping", ":Pong", ":Pang"})
                if (l.size() > 5 && l.compare(l.size() - 5, 5, op) == 0) out.push_back(l);
        return out;
    }
    using Calls = std::vector<std::string>;
};

TEST_F(UiButtonTest, FocusStartsOnTheFirstInFocusOrderAndFallsBackWhenTheFocusedGoes) {
    std::vector<UiButton*> b = grid();
    frames();
    EXPECT_EQ(focused(), "A");
    tapKey(Key::Right);
    frames();
    EXPECT_EQ(focused(), "B");
    // The focused button's object goes: the first of those left takes the focus.
    b[1]->object().setActive(false);
    frames();
    EXPECT_EQ(focused(), "A");
    b[0]->object().setActive(false);
    frames();
    EXPECT_EQ(focused(), "C");

    // An explicit order comes before the order of becoming active.
    scene = &rt.replaceScene(rt.makeScene("ordered"));
    b = grid();
    b[3]->order = -1;
    b[2]->order = -1;
    b[2]->object().setActive(false);
    frames();
    EXPECT_EQ(focused(), "D");
    // A menu shown later with an earlier order does not take the focus from the player.
    b[2]->object().setActive(true);
    frames();
    EXPECT_EQ(focused(), "D");
}

TEST_F(UiButtonTest, ArrowKeysDPadAndStickMoveTheFocusThenAcceptCallsTheFocused) {
    struct Case {
        const char* name;
        std::function<void()> push;
        const char* expected;  // the focused button afterwards
    };
    const Case cases[] = {
        {"arrow key", [this] { tapKey(Key::Down); }, "C"},
        {"arrow held", [this] { key(Key::Right); }, "B"},
        {"D-pad", [this] { pad(kPadRight); }, "B"},
        {"D-pad tapped",
         [this] {
             pad(kPadDown);
             pad(kPadDown, K::PadUp);
         },
         "C"},
        {"stick", [this] { stick(0.1f, 0.9f); }, "C"},
        {"stick right of down", [this] { stick(0.7f, 0.6f); }, "B"},
        {"stick inside its dead zone", [this] { stick(0.45f, 0.3f); }, "A"},
        {"up at the edge", [this] { tapKey(Key::Up); }, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene = &rt.replaceScene(rt.makeScene("test"));
        log.clear();
        grid();
        frames();
        c.push();
        frames();
        EXPECT_EQ(focused(), c.expected);
        tapKey(Key::Return);
        frames();
        EXPECT_EQ(calls(), Calls{std::string(c.expected) + ":Ping"});
        // Input outlives the scene: let go of everything for the next case.
        key(Key::Right, K::KeyUp);
        for (int i : {kPadRight, kPadDown}) pad(i, K::PadUp);
        stick(0, 0);
        frames();
    }
}

TEST_F(UiButtonTest, AcceptCallsTheFocusedButtonAndCancelTheMenu) {
    struct Case {
        const char* name;
        std::function<void()> push;
        Calls expected;
    };
    const Case cases[] = {
        {"return", [this] { key(Key::Return); }, {"B:Ping"}},
        {"space", [this] { key(Key::Space); }, {"B:Ping"}},
        {"pad south", [this] { pad(kPadSouth); }, {"B:Ping"}},
        {"escape", [this] { key(Key::Escape); }, {"Menu:Pang"}},
        {"pad east", [this] { pad(kPadEast); }, {"Menu:Pang"}},
        {"pad back", [this] { pad(kPadBack); }, {"Menu:Pang"}},
        {"pad west", [this] { pad(kPadWest); }, {}},
        {"only released", [this] { key(Key::Return, K::KeyUp); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene = &rt.replaceScene(rt.makeScene("test"));
        grid();
        frames();
        tapKey(Key::Right);
        frames();
        log.clear();
        c.push();
        frames();
        EXPECT_EQ(calls(), c.expected);
        // Held on: no second call.
        frames();
        EXPECT_EQ(calls(), c.expected);
        key(Key::Return, K::KeyUp);
        key(Key::Space, K::KeyUp);
        key(Key::Escape, K::KeyUp);
        for (int i : {kPadSouth, kPadEast, kPadBack, kPadWest}) pad(i, K::PadUp);
        frames();
    }
}

TEST_F(UiButtonTest, CancelGoesToTheFocusedButtonsMenuElseTheLastShownElseNowhere) {
    SceneObject& main = menu("Main", "Pang");
    button(main, "A", {100, 100});
    scene->start(main);
    SceneObject& other = menu("Other", "Pong");
    scene->start(other);
    frames();
    key(Key::Escape);
    frames();
    EXPECT_EQ(calls(), Calls{"Main:Pang"});
    // With no button left, the menu that became active last.
    main.setActive(false);
    key(Key::Escape, K::KeyUp);
    key(Key::Escape);
    frames();
    EXPECT_EQ(calls(), (Calls{"Main:Pang", "Other:Pong"}));
    // No menu at all, or one without a cancel operation: nothing, and no fault either.
    other.get<UiMenu>().cancel.clear();
    key(Key::Escape, K::KeyUp);
    key(Key::Escape);
    frames();
    other.setActive(false);
    key(Key::Escape, K::KeyUp);
    key(Key::Escape);
    frames();
    EXPECT_EQ(calls(), (Calls{"Main:Pang", "Other:Pong"}));
    EXPECT_EQ(rt.reports().contentFailureCount(), 0);
}

TEST_F(UiButtonTest, APressInsideFocusesAndArmsAndTheReleaseInsideAccepts) {
    struct Step {
        K kind;
        Vec2 at;
        bool endFrame;
        const char* armed;  // the armed button after the frame ends, "" for none
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* focus;  // afterwards
        Calls expected;
    };
    const Case cases[] = {
        {"tap within one frame",
         {{K::PointerDown, {350, 220}, false, ""}, {K::PointerUp, {350, 220}, true, ""}},
         "D",
         {"D:Ping"}},
        {"tap over two frames",
         {{K::PointerDown, {350, 220}, true, "D"}, {K::PointerUp, {390, 240}, true, ""}},
         "D",
         {"D:Ping"}},
        {"let go outside",
         {{K::PointerDown, {350, 220}, true, "D"}, {K::PointerUp, {500, 220}, true, ""}},
         "D",
         {}},
        {"pressed outside, let go inside",
         {{K::PointerDown, {500, 220}, true, ""}, {K::PointerUp, {350, 220}, true, ""}},
         "A",
         {}},
        {"out and back in",
         {{K::PointerDown, {150, 220}, true, "C"},
          {K::PointerMove, {500, 220}, true, ""},
          {K::PointerMove, {150, 220}, true, "C"},
          {K::PointerUp, {150, 220}, true, ""}},
         "C",
         {"C:Ping"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene = &rt.replaceScene(rt.makeScene("test"));
        log.clear();
        grid();
        frames();
        for (const Step& s : c.steps) {
            pointer(s.kind, s.at);
            if (!s.endFrame) continue;
            frames();
            std::string armed;
            scene->forEachLive<UiButton>([&](const UiButton& b) {
                if (b.armed()) armed += b.label;
            });
            EXPECT_EQ(armed, s.armed);
        }
        EXPECT_EQ(focused(), c.focus);
        EXPECT_EQ(calls(), c.expected);
    }
}

TEST_F(UiButtonTest, AMenuButtonOverAnOnScreenButtonTakesThePress) {
    grid();
    CallProbe& player = started("Player");
    auto& action = player.object().add<OnScreenButton>();
    action.place = {{0, 0}, {280, 180}};  // under B and D
    action.size = {200, 200};
    action.operation = "Pong";
    scene->start(player.object());
    frames();
    pointer(K::PointerDown, {350, 220});  // D
    pointer(K::PointerUp, {350, 220});
    pointer(K::PointerDown, {450, 350});  // the on-screen button alone
    pointer(K::PointerUp, {450, 350});
    frames();
    EXPECT_EQ(calls(), (Calls{"D:Ping", "Player:Pong"}));
}

TEST_F(UiButtonTest, AModalMenuKeepsTheButtonsAndControlsBehindItAtRest) {
    grid();  // A B over C D, not modal, A focused
    CallProbe& player = started("Player");
    auto& action = player.object().add<OnScreenButton>();
    action.place = {{0, 0}, {600, 300}};
    action.size = {100, 100};
    action.operation = "Pong";
    scene->start(player.object());
    frames();
    ASSERT_EQ(focused(), "A");
    // A modal menu over them, with its button where B is and one more below.
    SceneObject& top = menu("Top", "Pang");
    top.get<UiMenu>().modal = true;
    button(top, "X", {300, 100});
    button(top, "Y", {300, 300});
    scene->start(top);
    frames();
    EXPECT_EQ(focused(), "AX");  // A keeps its place for later; X has the modal menu's focus
    tapKey(Key::Down);
    frames();
    EXPECT_EQ(focused(), "AY");           // X to Y, past C and D, which take no part
    pointer(K::PointerDown, {150, 120});  // on A
    pointer(K::PointerUp, {150, 120});
    pointer(K::PointerDown, {650, 350});  // on the on-screen button
    pointer(K::PointerUp, {650, 350});
    pointer(K::PointerDown, {350, 120});  // on X, over B
    pointer(K::PointerUp, {350, 120});
    frames();
    key(Key::Escape);
    frames();
    EXPECT_EQ(calls(), (Calls{"X:Ping", "Top:Pang"}));
    // Drawn (the pointer was used last): the modal menu's buttons only, no on-screen control.
    UiDrawList list;
    buildUiDrawList(*scene, rt.input(), rt.screen(), list);
    std::vector<std::string> texts;
    for (const UiPrimitive& p : list)
        if (p.kind == UiPrimitive::Kind::Text) texts.push_back(p.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(list.size(), 5u);  // two faces, two labels, one focus ring
    // Once it goes, the menu behind answers again where it was left.
    top.setActive(false);
    frames();
    EXPECT_EQ(focused(), "A");
}

TEST_F(UiButtonTest, ButtonsWorkWhileTheGameIsPausedAndAHeldStickRepeatsOnRealTime) {
    SceneObject& m = menu();
    for (int i = 0; i < 5; ++i) button(m, std::string(1, char('1' + i)), {100, 20 + 90.0f * i});
    scene->start(m);
    frames();
    rt.pause(PauseReason::Menu);
    const int ticks = m.get<CallProbe>().ticks;
    // Frames are 0.02 s: one step at once, the next after the 0.4 s delay (frame 21), then one
    // every 0.15 s (frames 29, 37, ...).
    stick(0, 1);
    frames();
    EXPECT_EQ(focused(), "2");
    frames(14);
    EXPECT_EQ(focused(), "2");
    frames(10);
    EXPECT_EQ(focused(), "3");
    frames(10);
    EXPECT_EQ(focused(), "4");
    stick(0, 0);
    key(Key::Return);
    frames();
    EXPECT_EQ(calls(), Calls{"4:Ping"});
    EXPECT_EQ(m.get<CallProbe>().ticks, ticks);
    EXPECT_EQ(rt.clock().frameTime(), 0.0f);
}

TEST_F(UiButtonTest, MenuButtonsAreDrawnWhateverWasUsedLastWithTheFocusedOneMarked) {
    std::vector<UiButton*> b = grid();
    CallProbe& player = started("Player");
    player.object().add<OnScreenButton>().operation = "Ping";
    scene->start(player.object());
    tapKey(Key::Down);  // the first frame gives A the focus; the press is one step from there
    frames();
    ASSERT_EQ(focused(), "C");
    auto kinds = [](const UiDrawList& list, UiPrimitive::Kind k) {
        return std::count_if(list.begin(), list.end(),
                             [&](const UiPrimitive& p) { return p.kind == k; });
    };
    auto brightness = [](const Color& c) { return c.x + c.y + c.z; };
    UiDrawList list;
    buildUiDrawList(*scene, rt.input(), rt.screen(), list);
    // Keys were used last: no on-screen control, four faces with their labels, one ring.
    EXPECT_EQ(kinds(list, UiPrimitive::Kind::Image), 0);
    ASSERT_EQ(kinds(list, UiPrimitive::Kind::Rect), 4);
    EXPECT_EQ(kinds(list, UiPrimitive::Kind::Text), 4);
    ASSERT_EQ(kinds(list, UiPrimitive::Kind::FocusRing), 1);
    EXPECT_EQ(list.back().kind, UiPrimitive::Kind::FocusRing);
    EXPECT_EQ(list.back().rect.min, b[2]->pixelRect(rt.screen()).min);
    EXPECT_EQ(list.back().rect.size, Vec2(100, 50));
    std::vector<const UiPrimitive*> faces;
    for (const UiPrimitive& p : list)
        if (p.kind == UiPrimitive::Kind::Rect) faces.push_back(&p);
    EXPECT_GT(brightness(faces[2]->color), brightness(faces[0]->color));
    EXPECT_EQ(faces[0]->color, faces[1]->color);
    EXPECT_EQ(faces[0]->color, faces[3]->color);

    // After the pointer: the on-screen button too, drawn before the menu buttons.
    pointer(K::PointerDown, {5, 5}, 0);
    pointer(K::PointerUp, {5, 5}, 0);
    frames();
    buildUiDrawList(*scene, rt.input(), rt.screen(), list);
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list.front().kind, UiPrimitive::Kind::Image);
    EXPECT_EQ(kinds(list, UiPrimitive::Kind::Rect), 4);
    EXPECT_EQ(kinds(list, UiPrimitive::Kind::FocusRing), 1);
}

// ---- content

const char* kButtonProject = R"({"launchScene": "Main"})";

std::string menuScene(const std::string& buttonKeys, const std::string& menuKeys = "") {
    return R"({"name": "Main", "objects": [{"name": "Title", "components": [{"type": "UiMenu")" +
           menuKeys + R"(}], "children": [{"name": "Start", "components": [{"type": "UiButton")" +
           buttonKeys + "}]}]}]}";
}

TEST_F(UiButtonTest, ContentPlacesTheButtonAndItsMenu) {
    TempContent c({{"project.json", kButtonProject}, {"scenes/Main.json", R"({"name": "Main", "objects": [
      {"name": "Handlers", "behaviours": [{"type": "CallProbe", "fields": {"label": "Handlers"}}]},
      {"name": "Title", "components": [{"type": "UiMenu", "cancel": "Pang", "target": "Handlers"}],
       "children": [
        {"name": "Start", "components": [{"type": "UiButton", "anchor": [0.5, 0.5],
          "offset": [0, -40], "size": [200, 60], "label": "START", "operation": "Ping",
          "target": "Handlers", "order": 2, "color": "#202040", "focusColor": [0.4, 0.4, 0.8],
          "textSize": 24}]},
        {"name": "More", "components": [{"type": "UiButton", "anchor": [0.5, 0.5],
          "offset": [0, 40], "label": "MORE", "operation": "Pong", "target": "Handlers",
          "order": 1}]}]}]})"}});
    rt.content().setRoot(c.root);
    ASSERT_TRUE(rt.loadSceneNow("Main")) << rt.reports().messages().back();
    Scene& s = rt.scene();
    scene = &s;
    s.findByPath("Handlers")->get<CallProbe>().log = &log;
    const auto& start = s.findByPath("Title/Start")->get<UiButton>();
    EXPECT_EQ(start.pixelRect(rt.screen()).min, Vec2(380, 270 - 40 - 30));
    EXPECT_EQ(start.label, "START");
    EXPECT_EQ(start.order, 2);
    EXPECT_EQ(start.textSize, 24.0f);
    EXPECT_NEAR(start.color.z, 64 / 255.0f, 1e-6f);
    EXPECT_EQ(start.target.get(), s.findByPath("Handlers"));
    frames();
    EXPECT_EQ(focused(), "MORE");  // the lower order
    tapKey(Key::Up);
    frames();
    tapKey(Key::Return);
    tapKey(Key::Escape);
    frames();
    EXPECT_EQ(calls(), (Calls{"Handlers:Ping", "Handlers:Pang"}));
}

TEST_F(UiButtonTest, BadButtonsAndMenusNameTheFileThePathAndTheProblem) {
    const std::string button = "/objects/0/children/0/components/0";
    const std::string menu = "/objects/0/components/0";
    struct Case {
        std::string document;
        std::string path;
        const char* problem;
    };
    const Case cases[] = {
        {menuScene(R"(, "label": "GO")"), button + "/operation", "missing field"},
        {menuScene(R"(, "operation": "")"), button + "/operation", "names no operation"},
        {menuScene(R"(, "operation": "Go", "size": [0, 40])"), button + "/size", "above 0"},
        {menuScene(R"(, "operation": "Go", "size": [100])"), button + "/size", "2 numbers"},
        {menuScene(R"(, "operation": "Go", "order": 1.5)"), button + "/order", "an integer"},
        {menuScene(R"(, "operation": "Go", "textSize": -2)"), button + "/textSize", "above 0"},
        {menuScene(R"(, "operation": "Go", "colour": "#fff")"), button + "/colour",
         "unknown field"},
        {menuScene(R"(, "operation": "Go", "texture": "Nope")"), button + "/texture",
         "no texture named \"Nope\""},
        {menuScene(R"(, "operation": "Go", "target": "Nowhere")"), button + "/target",
         "no object at \"Nowhere\""},
        {menuScene(R"(, "operation": "Go")", R"(, "target": "Title")"), menu + "/target",
         "needs a cancel operation"},
        {menuScene(R"(, "operation": "Go")", R"(, "cancel": 3)"), menu + "/cancel", "wrong type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + c.problem);
        TempContent content({{"project.json", kButtonProject}, {"scenes/Main.json", c.document}});
        ContentLibrary library(rt.sceneServices(), content.root);
        Scene s(rt.sceneServices(), "Main");
        try {
            library.buildScene(s, "Main");
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(std::filesystem::path(e.file).filename(), "Main.json") << e.what();
            EXPECT_EQ(e.jsonPath, c.path) << e.what();
            EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.what();
        }
    }
    // The same document with good values loads.
    TempContent good(
        {{"project.json", kButtonProject},
         {"scenes/Main.json", menuScene(R"(, "operation": "Go")", R"(, "cancel": "Back")")}});
    ContentLibrary library(rt.sceneServices(), good.root);
    Scene s(rt.sceneServices(), "Main");
    EXPECT_NO_THROW(library.buildScene(s, "Main"));
}

}  // namespace
}  // namespace vr::testing_support
