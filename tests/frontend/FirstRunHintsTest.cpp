// The first run's control hints: shown for the device in use, for a few seconds, once per
// device, remembered in the options file; on the very first run, after the how-to-play card.
#include "frontend/FirstRunHints.h"

#include <gtest/gtest.h>
#include <unistd.h>  // getpid
#include "frontend/HowToPlay.h"

#include <filesystem>

#include "platform/input/Input.h"
#include "platform/render/SceneComponents.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

namespace fs = std::filesystem;

class FirstRunHintsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("vr-hints-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        file = folder / OptionsFile::kFileName;
        reports.setQuiet(true);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // A new launch: the options read from the file, the run scene loaded, one frame run, with
    // `device` used last before the run began.
    void launch(std::optional<InputEvent::Kind> device = std::nullopt) {
        rt = std::make_unique<Runtime>();
        rt->setOptions(std::make_unique<OptionsFile>(file, &reports));
        ASSERT_TRUE(testing_support::setUpHeadless(
            *rt, {.frameTime = 0.1, .project = true, .seed = 4, .scene = "SampleScene"}));
        if (device) {
            InputEvent e;
            e.kind = *device;
            e.index = kPadSouth;
            rt->input().push(e);
        }
        rt->step(0);
    }
    HowToPlay& card() { return rt->scene().findByPath("HowToPlay")->get<HowToPlay>(); }
    FirstRunHints& hints() { return rt->scene().findByPath("FirstRunHints")->get<FirstRunHints>(); }
    std::string hintText() {
        return rt->scene().findByPath("FirstRunHints/Hint")->get<TextDisplay>().text;
    }

    fs::path folder, file;
    Reports reports;
    std::unique_ptr<Runtime> rt;
};

TEST_F(FirstRunHintsTest, TheFirstRunShowsTheKeysForAFewSecondsAndNoLaterRunDoes) {
    launch();
    // The how-to-play card goes first; any key dismisses it and the hints follow.
    ASSERT_TRUE(card().showing());
    EXPECT_FALSE(hints().showing());
    testing_support::stepFrames(*rt, 5);
    EXPECT_FALSE(hints().showing());
    InputEvent anyKey;
    anyKey.kind = InputEvent::Kind::KeyDown;
    rt->input().push(anyKey);
    rt->step(0);
    EXPECT_FALSE(card().showing());
    rt->step(0);
    ASSERT_TRUE(hints().showing());
    EXPECT_EQ(hintText(), FirstRunHints::hintText(PlayDevice::Keys, false));
    EXPECT_TRUE(OptionsFile(file, &reports).values.hintsSeen(PlayDevice::Keys));
    // A pause hides them and holds their time; the run brings them back.
    rt->pause(PauseReason::Menu);
    testing_support::stepFrames(*rt, 100);
    EXPECT_FALSE(hints().showing());
    rt->resume(PauseReason::Menu);
    rt->step(0);
    EXPECT_TRUE(hints().showing());
    // Still up just before the time is over, gone after it.
    testing_support::stepFrames(*rt, int(hints().Seconds / 0.1f) - 3);
    EXPECT_TRUE(hints().showing());
    testing_support::stepFrames(*rt, 3);
    EXPECT_FALSE(hints().showing());
    // The next run, in this launch or the next, shows nothing.
    ASSERT_TRUE(rt->loadSceneNow("SampleScene"));
    rt->step(0);
    EXPECT_FALSE(hints().showing());
    launch();
    EXPECT_FALSE(hints().showing());
}

TEST_F(FirstRunHintsTest, APadPlayersFirstRunShowsThePadsControlsEvenAfterKeyRuns) {
    launch();
    ASSERT_TRUE(card().showing());
    // The card shows once; from the second run on the hints show at once.
    launch(InputEvent::Kind::PadDown);
    EXPECT_FALSE(card().showing());
    ASSERT_TRUE(hints().showing());
    EXPECT_EQ(hintText(), FirstRunHints::hintText(PlayDevice::Pad, false));
    launch(InputEvent::Kind::PadDown);
    EXPECT_FALSE(hints().showing());
}

TEST_F(FirstRunHintsTest, TouchHintsNameTheSideTheStickIsOn) {
    EXPECT_NE(FirstRunHints::hintText(PlayDevice::Touch, false).find("BOTTOM LEFT"),
              std::string::npos);
    EXPECT_NE(FirstRunHints::hintText(PlayDevice::Touch, true).find("BOTTOM RIGHT"),
              std::string::npos);
}

}  // namespace
}  // namespace vr::testing
