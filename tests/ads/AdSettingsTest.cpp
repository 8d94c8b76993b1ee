// The ads part of project.json and of the command line, and the runtime's advert pause.
#include <gtest/gtest.h>

#include "platform/ads/AdsService.h"
#include "platform/app/Application.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/scene/Schema.h"
#include "platform/ui/UiButton.h"
#include "tests/app/AppHarness.h"
#include "tests/content/TempContent.h"
#include "tests/support/Headless.h"

namespace vr::testing_support {
namespace {

// Writes each identifier into a fresh project.json and loads it. A good one must reach the
// settings unchanged, and a bad one must raise a ContentError that names both the file and the
// setting. Length is not part of the form, since ca-app-pub-1/2 passes; a missing number, a letter
// among the digits or a second slash is refused.
TEST(AdSettings, TheAdUnitIdentifierIsCheckedForItsForm) {
    Runtime rt;
    struct Case {
        const char* id;
        bool good;
    };
    const Case cases[] = {
        {"ca-app-pub-2026122300000001/4200000001", true},
        {"ca-app-pub-1/2", true},
        {"volleyrun-house-interstitial-01", false},
        {"ca-app-pub-2026122300000001", false},
        {"ca-app-pub-/4200000001", false},
        {"ca-app-pub-2026122300000001/", false},
        {"ca-app-pub-39402x6099942544/4200000001", false},
        {"ca-app-pub-2026122300000001/4200000001/7", false},
        {"xa-app-pub-2026122300000001/4200000001", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TempContent content;
        content.write("project.json", std::string(R"({"adUnitId": ")") + c.id + "\"}");
        ContentLibrary library(rt.sceneServices(), content.root);
        ProjectSettings settings;
        try {
            library.loadProject(settings);
            // When a bad identifier loads without an exception, this is the expectation that
            // fails.
            EXPECT_TRUE(c.good);
            EXPECT_EQ(settings.adUnitId, c.id);
        } catch (const ContentError& e) {
            EXPECT_FALSE(c.good);
            EXPECT_NE(e.file.find("project.json"), std::string::npos);
            EXPECT_EQ(e.jsonPath, "/adUnitId");
        }
    }
}

// The path must lead to the offending entry, with array places counted from 0. In the two-card
// case the first card is fine and the second has no title, so the path is /adCards/1/title,
// although that key is absent from the document.
TEST(AdSettings, BadAdvertSettingsNameTheirPath) {
    Runtime rt;
    const std::pair<const char*, const char*> cases[] = {
        {R"({"adLoadSeconds": -1})", "/adLoadSeconds"},
        {R"({"adLoadSeconds": "soon"})", "/adLoadSeconds"},
        {R"({"adCards": {"title": "x"}})", "/adCards"},
        {R"({"adCards": [{"title": "x"}, {"text": "no title"}]})", "/adCards/1/title"},
        {R"({"adCards": [{"title": "x", "link": "https://x.example"}]})", "/adCards/0/link"},
    };
    for (const auto& [doc, path] : cases) {
        SCOPED_TRACE(doc);
        TempContent content;
        content.write("project.json", doc);
        ContentLibrary library(rt.sceneServices(), content.root);
        ProjectSettings settings;
        try {
            library.loadProject(settings);
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.jsonPath, path) << e.what();
        }
    }
}

// Asks only for a usable set-up: a unit, a positive load time, at least one card and a title on
// each. The content can change its wording without touching this test.
TEST(AdSettings, TheGameContentConfiguresTheHouseAds) {
    Runtime rt;
    ASSERT_TRUE(setUpHeadless(rt, {.project = true}));
    EXPECT_EQ(rt.ads().interstitialUnit(), rt.settings.adUnitId);
    EXPECT_FALSE(rt.ads().interstitialUnit().empty());
    EXPECT_GT(rt.ads().settings.loadSeconds, 0);
    EXPECT_FALSE(rt.ads().settings.cards.empty());
    for (const AdCard& c : rt.ads().settings.cards) EXPECT_FALSE(c.title.empty());
}

TEST(AdSettings, AdsOffIsACommandLineChoice) {
    struct Case {
        std::vector<std::string> args;
        std::optional<int> exit;
        bool ads;
    };
    const Case cases[] = {{{}, std::nullopt, true},
                          {{"--ads", "on"}, std::nullopt, true},
                          {{"--ads", "off"}, std::nullopt, false},
                          {{"--ads", "maybe"}, 2, true}};
    for (const Case& c : cases) {
        // argvOf() stores pointers into these strings, so the program name has to be inserted
        // first and the copy has to outlive the parse.
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "volley-run");
        std::vector<char*> argv = argvOf(args);
        AppOptions o;
        EXPECT_EQ(parseCommandLine(int(args.size()), argv.data(), o), c.exit);
        // A refused command line leaves nothing to compare, so the ads value in the "maybe" row is
        // not read.
        if (!c.exit) {
            EXPECT_EQ(o.ads, c.ads);
        }
    }
}

TEST(AdvertPause, AShownCardStopsTheGameClockUntilClosed) {
    Runtime rt;
    ASSERT_TRUE(setUpHeadless(rt, {.frameTime = 0.25, .emptyScene = "Empty"}));
    AdsService& ads = rt.scene().service<AdsService>();
    auto ad = ads.createInterstitial("unit");
    ad->load(AdRequest{});
    // Six frames of 0.25 s make 1.5 s, enough for the load to arrive.
    stepFrames(rt, 6);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    EXPECT_TRUE(rt.paused());
    const float before = rt.clock().time();
    // The game clock stands still, yet these four frames carry the card through its 1 s close
    // delay, so the Escape below is accepted.
    stepFrames(rt, 4);
    EXPECT_EQ(rt.clock().time(), before);
    EXPECT_FALSE(rt.renderFrame().ui.empty());
    InputEvent escape;
    escape.key = Key::Escape;
    rt.input().push(escape);
    stepFrames(rt, 1);
    EXPECT_FALSE(rt.paused());
    // Whether the closing frame itself moves the clock is left open; the comparison waits for one
    // more whole frame.
    stepFrames(rt, 1);
    EXPECT_GT(rt.clock().time(), before);
}

// Records the presses its frame ticks see, and the calls its button makes.
class PressProbe : public BehaviourOf<PressProbe> {
public:
    static constexpr const char* kTypeName = "AdvertPressProbe";
    static const BehaviourType* registeredType;
    int escapes = 0;
    int accepted = 0;
    void frameTick() override { escapes += input().keyPressed(Key::Escape); }
    void Accept() { ++accepted; }
};
// The button reaches Accept() by this registered name, so it must match the text given to
// UiButton::operation.
VR_BEHAVIOUR(PressProbe, s) {
    s.op("Accept", &PressProbe::Accept);
}

// Puts a button and a key counter in the scene behind the card, then presses keys before, at and
// after its closing. Only the last press may reach the menu.
TEST(AdvertPause, ThePressesMeantForTheCardReachNeitherTheGameNorItsMenu) {
    Runtime rt;
    ASSERT_TRUE(setUpHeadless(rt, {.frameTime = 0.25, .emptyScene = "Empty"}));
    SceneObject& o = rt.scene().create("Menu");
    PressProbe& probe = o.add<PressProbe>();
    o.add<UiButton>().operation = "Accept";
    rt.scene().start(o);
    auto ad = rt.ads().createInterstitial("unit");
    ad->load(AdRequest{});
    stepFrames(rt, 6);
    ad->show();
    // Press and release get a frame each, so the key is up again before the next press. The
    // event's default kind serves as the press.
    auto push = [&](Key k) {
        InputEvent e;
        e.key = k;
        rt.input().push(e);
        e.kind = InputEvent::Kind::KeyUp;
        stepFrames(rt, 1);
        rt.input().push(e);
        stepFrames(rt, 1);
    };
    push(Key::Return);  // too soon to close the card, and not the menu's either
    stepFrames(rt, 4);
    // The two frames of the first push and the four after it add up to 1.5 s, past the close
    // delay.
    push(Key::Escape);  // closes the card
    EXPECT_FALSE(rt.paused());
    // The game ticks again in these frames, so a press that was only held back, not used up, would
    // show in the counts.
    stepFrames(rt, 3);
    EXPECT_EQ(probe.escapes, 0);
    EXPECT_EQ(probe.accepted, 0);
    // Shows that the button does work, so the zero above is owed to the card and not to a menu
    // that was never wired up.
    push(Key::Return);  // the menu's again
    EXPECT_EQ(probe.accepted, 1);
}

}  // namespace
}  // namespace vr::testing_support
