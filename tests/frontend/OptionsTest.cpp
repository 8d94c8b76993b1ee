// The player's options: the file (round trip, damaged files kept aside, one-launch overrides
// never saved), the options screen's steps, and a change made on the screen reaching the file
// and the game at once.
#include "frontend/OptionsScreen.h"

#include <gtest/gtest.h>
#include <unistd.h>  // getpid, for a folder no other test run shares

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/store/OptionsFile.h"
#include "platform/ui/OnScreenControls.h"
#include "platform/ui/UiButton.h"
#include "tests/app/AppHarness.h"
#include "tests/support/Files.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

namespace fs = std::filesystem;
using K = InputEvent::Kind;
using Row = OptionsScreen::Row;
using testing_support::readBytes;

// Gives each test a temporary folder with no options file in it, and reports that are collected
// without being printed.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override { reports.setQuiet(true); }
    // Returns the paths as a list, so a caller can delete the files without changing the folder
    // while it is being walked.
    std::vector<fs::path> damagedFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind("options.json.damaged-", 0) == 0)
                out.push_back(e.path());
        return out;
    }

    // Members are initialised in the order they are declared, and folder and file are built from
    // this one, so it has to stay first.
    testing_support::TempFolder temp{"vr-options"};
    fs::path folder = temp.path();
    fs::path file = folder / OptionsFile::kFileName;
    Reports reports;
};

// The values set here differ from the defaults, so an option lost on the way to the file or back
// would fail the comparison.
TEST_F(OptionsTest, EveryOptionComesBackAsSaved) {
    PlayerOptions chosen;
    chosen.musicVolume = 0.3f;
    chosen.effectsVolume = 0.7f;
    chosen.fullScreen = true;
    chosen.reducedFlashing = true;
    chosen.reducedMotion = true;
    chosen.touchControls = TouchControls::Never;
    chosen.controlsScale = 1.25f;
    chosen.leftHanded = true;
    chosen.setHintsSeen(PlayDevice::Pad);
    {
        // The inner block ends this object before the file is read again, so the values below can
        // only come from the disk.
        OptionsFile saved(file, &reports);
        EXPECT_EQ(saved.values, PlayerOptions{});  // no file yet: the defaults
        saved.values = chosen;
        ASSERT_TRUE(saved.save());
    }
    OptionsFile read(file, &reports);
    EXPECT_EQ(read.values, chosen);
    // Hints are remembered per device: marking the pad must leave the keys unmarked.
    EXPECT_TRUE(read.values.hintsSeen(PlayDevice::Pad));
    EXPECT_FALSE(read.values.hintsSeen(PlayDevice::Keys));
    EXPECT_TRUE(reports.messages().empty());
    // A finished save must leave no temporary file beside the real one.
    EXPECT_FALSE(fs::exists(folder / "options.json.tmp"));
}

TEST_F(OptionsTest, ADamagedFileIsKeptAsideReportedAndTheDefaultsApply) {
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"not JSON", "{\"version\":1, \"musicVolume\":"},
        {"not an object", "[1, 2]"},
        {"no version", "{\"musicVolume\": 0.5}"},
        // One bad value is no damage to the rest (tests/store/OptionsFileTest.cpp).
    };
    for (const auto& [why, bytes] : damaged) {
        SCOPED_TRACE(why);
        // Clears what the previous case left, so the count of one below is about this case alone.
        for (const fs::path& p : damagedFiles()) fs::remove(p);
        // Hides the fixture's reports with a fresh set, so the message count starts from zero in
        // each case.
        Reports reports;
        reports.setQuiet(true);
        // The unnamed stream is closed at the end of this statement, so the bytes are on disk
        // before the next line reads them.
        std::ofstream(file, std::ios::binary) << bytes;
        OptionsFile options(file, &reports);
        EXPECT_EQ(options.values, PlayerOptions{});
        const std::vector<fs::path> aside = damagedFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(aside[0]), bytes);  // kept as it was, for whoever wants to look
        ASSERT_EQ(reports.messages().size(), 1u);
        // The report has to name the kept copy, so that the player can find it.
        EXPECT_NE(reports.messages()[0].find(aside[0].string()), std::string::npos)
            << reports.messages()[0];
        // The next save writes a good file in its place.
        EXPECT_FALSE(fs::exists(file));
        // The damaged file was moved and not copied, so nothing stands under the usual name until
        // this save.
        ASSERT_TRUE(options.save());
        EXPECT_EQ(OptionsFile(file, &reports).values, PlayerOptions{});
    }
}

// An unknown key is passed over, and a missing one, here the effects volume, keeps its default of
// 1. Neither sets the file aside or makes a report.
TEST_F(OptionsTest, AGoodFileWithUnknownOrMissingKeysIsNoDamage) {
    std::ofstream(file) << R"({"version":1, "musicVolume":0.4, "fromAFutureVersion":[1]})";
    OptionsFile options(file, &reports);
    EXPECT_FLOAT_EQ(options.values.musicVolume, 0.4f);
    EXPECT_FLOAT_EQ(options.values.effectsVolume, 1.0f);
    EXPECT_TRUE(damagedFiles().empty());
    EXPECT_TRUE(reports.messages().empty());
}

TEST_F(OptionsTest, MuteAndFullScreenOnTheCommandLineHoldForOneLaunchAndAreNeverSaved) {
    {
        // Saves a volume that is neither the default nor the muted value, so the last checks can
        // tell the player's choice from both.
        OptionsFile before(file, &reports);
        before.values.musicVolume = 0.6f;
        ASSERT_TRUE(before.save());
    }
    std::vector<std::string> args = {"volley-run", "--headless",   "--frames",   "3",
                                     "--mute",     "--fullscreen", "--data-dir", folder.string(),
                                     "--scene",    "IntroScene"};
    std::vector<char*> argv = testing_support::argvOf(args);
    AppOptions o;
    // Both this call and start() give a false result when the launch is to go on.
    ASSERT_FALSE(parseCommandLine(int(args.size()), argv.data(), o));
    Application app(o);
    ASSERT_FALSE(app.start());
    OptionsFile& live = app.runtime().options();
    // The accessors give what is in force for this launch, with the command line counted in, while
    // the values member holds the player's own choices. Here musicVolume() is 0 although the saved
    // value is 0.6.
    EXPECT_EQ(live.musicVolume(), 0.0f);
    EXPECT_EQ(live.effectsVolume(), 0.0f);
    EXPECT_TRUE(live.fullScreen());
    // The override must also reach the mix the scene's sounds use.
    EXPECT_EQ(app.runtime().scene().services().find<AudioMix>()->music, 0.0f);
    // A save this launch keeps the player's own choices.
    live.values.reducedMotion = true;
    // Saving while the overrides are in force is the case that matters: mute and full screen must
    // stay out of the file, while the reduced motion chosen just above goes in.
    ASSERT_TRUE(live.save());
    // The limit of three frames given in the arguments ends this loop.
    while (app.frame()) {
    }
    app.finish();
    // Read only after the application has finished, so anything written on the way out would be
    // seen as well.
    const OptionsFile after(file, &reports);
    EXPECT_FLOAT_EQ(after.values.musicVolume, 0.6f);
    EXPECT_FALSE(after.values.fullScreen);
    EXPECT_TRUE(after.values.reducedMotion);
}

// Each case starts from default options, lets from alter them, takes one step, then checks both
// the value and the row's label.
TEST(OptionsScreenSteps, EachRowStepsWithinItsRangeAndChoicesGoRound) {
    struct Case {
        Row row;
        int direction;  // 0: accepted (goes round), -1 left, +1 right
        std::function<void(PlayerOptions&)> from;
        std::function<bool(const PlayerOptions&)> to;
        const char* label;
    };
    // The arrows stop at the ends of the volume and size rows, while accepting goes round: a
    // volume of 100% stays there on a step right but becomes 0% when accepted, and a size of 150%
    // becomes 75%. The choice rows go round by arrow too. Touch controls run AUTO, ALWAYS, NEVER
    // and back to AUTO, so left from AUTO gives NEVER. Render scale runs AUTO, 100%, 75%, 50% and
    // back to AUTO, so left from AUTO gives 50%.
    const std::vector<Case> cases = {
        {Row::MusicVolume, -1, [](PlayerOptions&) {},
         [](const PlayerOptions& o) { return std::abs(o.musicVolume - 0.9f) < 1e-4f; },
         "MUSIC VOLUME: 90%"},
        {Row::MusicVolume, +1, [](PlayerOptions&) {},
         [](const PlayerOptions& o) { return o.musicVolume == 1.0f; }, "MUSIC VOLUME: 100%"},
        {Row::MusicVolume, 0, [](PlayerOptions&) {},
         [](const PlayerOptions& o) { return o.musicVolume == 0.0f; }, "MUSIC VOLUME: 0%"},
        {Row::EffectsVolume, -1, [](PlayerOptions& o) { o.effectsVolume = 0; },
         [](const PlayerOptions& o) { return o.effectsVolume == 0.0f; }, "EFFECTS VOLUME: 0%"},
        {Row::FullScreen, 0, [](PlayerOptions&) {},
         [](const PlayerOptions& o) { return o.fullScreen; }, "FULL SCREEN: ON"},
        {Row::ReducedFlashing, +1, [](PlayerOptions&) {},
         [](const PlayerOptions& o) { return o.reducedFlashing; }, "REDUCED FLASHING: ON"},
        {Row::ReducedMotion, 0, [](PlayerOptions& o) { o.reducedMotion = true; },
         [](const PlayerOptions& o) { return !o.reducedMotion; }, "REDUCED MOTION: OFF"},
        {Row::TouchControls, 0, [](PlayerOptions&) {},
         [](const PlayerOptions& o) { return o.touchControls == TouchControls::Always; },
         "TOUCH CONTROLS: ALWAYS"},
        {Row::TouchControls, 0, [](PlayerOptions& o) { o.touchControls = TouchControls::Never; },
         [](const PlayerOptions& o) { return o.touchControls == TouchControls::Auto; },
         "TOUCH CONTROLS: AUTO"},
        {Row::TouchControls, -1, [](PlayerOptions&) {},
         [](const PlayerOptions& o) { return o.touchControls == TouchControls::Never; },
         "TOUCH CONTROLS: NEVER"},
        {Row::ControlsSize, +1, [](PlayerOptions&) {},
         [](const PlayerOptions& o) { return o.controlsScale == 1.25f; }, "CONTROLS SIZE: 125%"},
        {Row::ControlsSize, 0, [](PlayerOptions& o) { o.controlsScale = 1.5f; },
         [](const PlayerOptions& o) { return o.controlsScale == 0.75f; }, "CONTROLS SIZE: 75%"},
        {Row::ControlsSize, -1, [](PlayerOptions& o) { o.controlsScale = 0.75f; },
         [](const PlayerOptions& o) { return o.controlsScale == 0.75f; }, "CONTROLS SIZE: 75%"},
        {Row::ControlsSide, 0, [](PlayerOptions&) {},
         [](const PlayerOptions& o) { return o.leftHanded; }, "CONTROLS SIDE: LEFT HAND"},
        {Row::RenderScale, 0, [](PlayerOptions&) {},
         [](const PlayerOptions& o) { return o.renderScale == 1.0f; }, "RENDER SCALE: 100%"},
        {Row::RenderScale, +1, [](PlayerOptions& o) { o.renderScale = 1.0f; },
         [](const PlayerOptions& o) { return o.renderScale == 0.75f; }, "RENDER SCALE: 75%"},
        {Row::RenderScale, 0, [](PlayerOptions& o) { o.renderScale = 0.5f; },
         [](const PlayerOptions& o) { return o.renderScale == PlayerOptions::kAutoRenderScale; },
         "RENDER SCALE: AUTO"},
        {Row::RenderScale, -1, [](PlayerOptions&) {},
         [](const PlayerOptions& o) { return o.renderScale == 0.5f; }, "RENDER SCALE: 50%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Made anew for each case, so an empty from means the step starts at the defaults.
        PlayerOptions o;
        c.from(o);
        OptionsScreen::step(c.row, o, c.direction);
        EXPECT_TRUE(c.to(o));
        EXPECT_EQ(OptionsScreen::label(c.row, o), c.label);
    }
    // Ten steps down from full and ten back up land on the ends exactly.
    PlayerOptions o;
    // Twelve is two more than the ten steps between the ends, so the last ones push against the
    // limit and must leave the value exactly on it.
    for (int i = 0; i < 12; ++i) OptionsScreen::step(Row::MusicVolume, o, -1);
    EXPECT_EQ(o.musicVolume, 0.0f);
    for (int i = 0; i < 12; ++i) OptionsScreen::step(Row::MusicVolume, o, +1);
    EXPECT_EQ(o.musicVolume, 1.0f);
}

// Drives the real title scene by keys alone, and after a change looks in three places: the
// button's label, the file read afresh, and the part of the game the option governs.
TEST_F(OptionsTest, TheTitlesOptionsScreenSavesEachChangeAndPutsItInForce) {
    Runtime rt;
    // The options are handed over before the scene is set up, so that it starts with this test's
    // file and not another.
    rt.setOptions(std::make_unique<OptionsFile>(file, &reports));
    ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                    .project = true,
                                                    .input = true,
                                                    .seed = 2,
                                                    .scene = "IntroScene"}));
    rt.screen().width = 960;
    rt.screen().height = 540;
    // Press and release go in separate steps, so the game sees each of them and the next tap
    // counts as a new press.
    auto tapKey = [&](Key k) {
        for (K kind : {K::KeyDown, K::KeyUp}) {
            InputEvent e;
            e.kind = kind;
            e.key = k;
            rt.input().push(e);
            rt.step(0);
        }
    };
    // Gives the label of the focused live button, or an empty string when none has the focus.
    // Labels carry the current value, so one comparison checks both the row and its setting.
    auto focused = [&] {
        std::string label;
        rt.scene().forEachLive<UiButton>([&](UiButton& b) {
            if (b.focused()) label = b.label;
        });
        return label;
    };
    testing_support::stepFrames(rt, 2);
    ASSERT_EQ(focused(), "START");
    // Up from START is DAILY RUN, then the title's OPTIONS button (WATCH above it hides while
    // no run is kept).
    tapKey(Key::Up);
    ASSERT_EQ(focused(), "DAILY RUN");
    tapKey(Key::Up);
    ASSERT_EQ(focused(), "OPTIONS");
    tapKey(Key::Return);
    OptionsScreen& screen = rt.scene().findByPath("Options")->get<OptionsScreen>();
    ASSERT_TRUE(screen.isOpen());
    EXPECT_TRUE(rt.paused());
    EXPECT_EQ(focused(), "MUSIC VOLUME: 100%");
    // Left on the focused row turns the music down; the file has it at once.
    tapKey(Key::Left);
    EXPECT_EQ(focused(), "MUSIC VOLUME: 90%");
    // A second OptionsFile reads from the disk, which shows that the change was saved while the
    // screen was still open.
    EXPECT_NEAR(OptionsFile(file, &reports).values.musicVolume, 0.9f, 1e-5f);
    EXPECT_NEAR(rt.scene().services().find<AudioMix>()->music, 0.9f, 1e-5f);
    // Five rows down is TOUCH CONTROLS; accepting it makes the controls show always.
    for (int i = 0; i < 5; ++i) tapKey(Key::Down);
    ASSERT_EQ(focused(), "TOUCH CONTROLS: AUTO");
    // With AUTO and only keys used so far, the controls are not shown. After ALWAYS the same call
    // must answer true although no pointer has touched the screen.
    EXPECT_FALSE(rt.input().pointerMode());
    tapKey(Key::Space);
    EXPECT_EQ(focused(), "TOUCH CONTROLS: ALWAYS");
    EXPECT_TRUE(rt.input().pointerMode());
    EXPECT_EQ(OptionsFile(file, &reports).values.touchControls, TouchControls::Always);
    // Escape backs out on the title (no run is there to quit), and the title runs again.
    tapKey(Key::Escape);
    EXPECT_FALSE(screen.isOpen());
    EXPECT_FALSE(rt.paused());
    EXPECT_FALSE(rt.quitRequested());
    // Closing the screen hands the focus back to the button that opened it.
    EXPECT_EQ(focused(), "OPTIONS");
    EXPECT_TRUE(reports.messages().empty());
}

// Checks the untouched frame first, so the later values are known to come from the two options. No
// scene is needed.
TEST(PlayerOptionsInForce, ComfortChoicesReachWhatTheRendererIsHanded) {
    Runtime rt;
    EXPECT_EQ(rt.renderFrame().comfort.lensScale, 1.0f);
    EXPECT_FALSE(rt.renderFrame().comfort.calmFlashes);
    rt.options().values.reducedMotion = true;
    rt.options().values.reducedFlashing = true;
    // The options screen is not involved here, so the test puts the changed values in force
    // itself.
    rt.applyPlayerOptions();
    const Comfort c = rt.renderFrame().comfort;
    // The checks bound the scales and do not fix them, so the exact strength of the calmer view
    // can be tuned.
    EXPECT_LT(c.lensScale, 0.5f);
    EXPECT_LT(c.rollScale, 0.5f);
    EXPECT_TRUE(c.calmFlashes);
}

// Measures the stick of the real run scene against copies of itself that differ in one setting at
// a time, so the test needs no layout numbers of its own.
TEST_F(OptionsTest, TheControlsTakeTheChosenSizeAndSideInTheNextRun) {
    Runtime rt;
    auto options = std::make_unique<OptionsFile>(file, &reports);
    options->values.controlsScale = 1.5f;
    options->values.leftHanded = true;
    // Ownership passes to the runtime here, so the local pointer is empty afterwards. It comes
    // before the set-up because the controls must find the choices when the run starts.
    rt.setOptions(std::move(options));
    ASSERT_TRUE(testing_support::setUpHeadless(
        rt, {.frameTime = 1.0 / 60.0, .project = true, .seed = 2, .scene = "SampleScene"}));
    // The size may be set after loading, because pixelRect is given the screen on each call.
    rt.screen().width = 960;
    rt.screen().height = 540;
    const auto& stick = rt.scene().findByPath("Controls/Stick")->get<OnScreenJoystick>();
    // A copy, so that switching the side back does not touch the stick in the scene. The next copy
    // also sets the scale back to 1.
    OnScreenJoystick rightHanded = stick;
    rightHanded.leftHanded = false;
    OnScreenJoystick usualSize = rightHanded;
    usualSize.scale = 1;
    const ScreenRect chosen = stick.pixelRect(rt.screen());
    // The width must be one and a half times that of the same stick at scale 1.
    EXPECT_FLOAT_EQ(chosen.size.x, usualSize.pixelRect(rt.screen()).size.x * 1.5f);
    // Mirrored: the stick sits as far from the right edge as it would from the left.
    EXPECT_NEAR(960 - chosen.center().x, rightHanded.pixelRect(rt.screen()).center().x, 0.01f);
    // The middle of the screen is at 480. A stick in the centre would pass the mirror check even
    // without being mirrored, and this rules that out.
    EXPECT_GT(chosen.center().x, 480);
}

}  // namespace
}  // namespace vr::testing
