// The menus' sounds and the music on the real scenes, without a sound device: the title plays its
// own theme at the music volume and the menus tick, chime and fall at the effects volume, paused
// or not; the run's music stands under the pause menu, its options page and an advert card, and
// goes on from where it was.
#include "frontend/MenuSounds.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/BigAd.h"
#include "frontend/OptionsScreen.h"
#include "frontend/PauseMenu.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/store/OptionsFile.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiButton.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

using K = InputEvent::Kind;

constexpr float kMusic = 0.5f;
constexpr float kEffects = 0.25f;
// The sources' own volumes in the content.
constexpr float kMenuSource = 0.8f;
constexpr float kTitleMusicSource = 0.6f;
constexpr float kRunMusicSource = 0.55f;

class MenuSoundsTest : public ::testing::Test {
public:
    Runtime rt;

    bool load(const std::string& scene) {
        rt.options().values.musicVolume = kMusic;
        rt.options().values.effectsVolume = kEffects;
        if (!testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                 .project = true,
                                                 .input = true,
                                                 .seed = 5,
                                                 .scene = scene}))
            return false;
        rt.screen().width = 960;
        rt.screen().height = 540;
        steps(3);
        return true;
    }
    void steps(int n) { testing_support::stepFrames(rt, n); }
    const NullAudio& audio() { return dynamic_cast<const NullAudio&>(rt.audio()); }
    // The last play so far; fails the test when there is none.
    const NullAudio::Voice& last() {
        EXPECT_FALSE(audio().plays().empty());
        return audio().plays().back();
    }
    size_t playCount() { return audio().plays().size(); }
    // The handle of the last play of a clip whose name starts with `prefix`, or -1.
    int lastPlayOf(const std::string& prefix) {
        int h = -1;
        for (const NullAudio::Voice& v : audio().plays())
            if (v.clip.rfind(prefix, 0) == 0) h = v.handle;
        return h;
    }
    void tapKey(Key k) { testing_support::tapKey(rt, k); }
    void tapPad(int button) { testing_support::tapPad(rt, button); }
    // Presses the live menu button labelled `label` with a finger, then lifts it, a frame each.
    void tap(const std::string& label) {
        Vec2 at{-1};
        rt.scene().forEachLive<UiButton>([&](UiButton& b) {
            if (b.label.rfind(label, 0) == 0) at = b.pixelRect(rt.screen()).center();
        });
        ASSERT_GE(at.x, 0) << label;
        for (K kind : {K::PointerDown, K::PointerUp}) {
            InputEvent e;
            e.kind = kind;
            e.index = 1;
            e.position = at;
            rt.input().push(e);
            steps(1);
        }
    }
    // Checks that the last play is the menu sound `clip`, at the effects volume, through pauses.
    void expectMenuSound(const char* clip) {
        const NullAudio::Voice& v = last();
        EXPECT_EQ(v.clip, clip);
        EXPECT_FLOAT_EQ(v.volume, kMenuSource * kEffects);
        EXPECT_EQ(v.clock, SoundClock::Ui);
        EXPECT_FALSE(v.loop);
    }
};

TEST_F(MenuSoundsTest, TheTitlePlaysItsThemeAndItsMenusSoundWhereverThePlayerIs) {
    ASSERT_TRUE(load("IntroScene"));
    const int music = lastPlayOf("MusicTitle");
    ASSERT_GE(music, 0);
    ASSERT_NE(audio().voice(music), nullptr);
    EXPECT_TRUE(audio().voice(music)->loop);
    EXPECT_FLOAT_EQ(audio().voice(music)->volume, kTitleMusicSource * kMusic);
    // Nothing but the music until the player does something.
    EXPECT_EQ(playCount(), 1u);
    steps(10);
    EXPECT_EQ(playCount(), 1u);

    // A finger on OPTIONS moves the focus there, lifting it accepts: the options are up and the
    // game is paused.
    tap("OPTIONS");
    ASSERT_EQ(playCount(), 3u);
    EXPECT_EQ(audio().plays()[1].clip, "UiFocus");
    expectMenuSound("UiAccept");
    OptionsScreen& options = rt.scene().findByPath("Options")->get<OptionsScreen>();
    ASSERT_TRUE(options.isOpen());
    ASSERT_TRUE(rt.pausedFor(PauseReason::Menu));

    // The theme plays on under the options, where its volume is tuned by ear.
    const double at = audio().position(music);
    steps(30);
    EXPECT_FALSE(audio().standing(music));
    EXPECT_NEAR(audio().position(music), at + 0.5, 1e-6);

    struct Press {
        const char* name;
        std::function<void()> press;
        const char* sound;
    };
    const Press presses[] = {
        {"down", [this] { tapKey(Key::Down); }, "UiFocus"},
        {"up by the D-pad", [this] { tapPad(kPadUp); }, "UiFocus"},
        {"up at the top", [this] { tapKey(Key::Up); }, "UiStep"},
        {"the music volume stepped down", [this] { tapKey(Key::Left); }, "UiStep"},
        {"and down again by the D-pad", [this] { tapPad(kPadLeft); }, "UiStep"},
        {"the music volume stepped on by accepting", [this] { tapKey(Key::Return); }, "UiAccept"},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        const size_t before = playCount();
        p.press();
        EXPECT_EQ(playCount(), before + 1);
        expectMenuSound(p.sound);
        // A menu sound plays out while the game stands.
        const int h = last().handle;
        EXPECT_TRUE(audio().isPlaying(h));
        steps(20);
        EXPECT_FALSE(audio().isPlaying(h));
    }
    // The music follows its stepped volume.
    const float stepped = rt.options().values.musicVolume;
    EXPECT_NE(stepped, kMusic);
    EXPECT_FLOAT_EQ(audio().voice(music)->volume, kTitleMusicSource * stepped);

    // Backing out falls.
    tapPad(kPadEast);
    expectMenuSound("UiBack");
    EXPECT_FALSE(options.isOpen());
    EXPECT_EQ(lastPlayOf("MusicTitle"), music);  // the same theme, never restarted
    EXPECT_TRUE(audio().isPlaying(music));
}

TEST_F(MenuSoundsTest, TheRunsMusicStandsUnderThePauseMenuItsOptionsAndAnAdvertCard) {
    rt.store().setInt("CURRENTLEVEL", 2);  // past the first level the run's advert loads
    ASSERT_TRUE(load("SampleScene"));
    rt.ads().settings.autoCloseSeconds = 2;
    const int music = lastPlayOf("Music");
    ASSERT_GE(music, 0);
    EXPECT_EQ(audio().voice(music)->clock, SoundClock::Game);
    EXPECT_FLOAT_EQ(audio().voice(music)->volume, kRunMusicSource * kMusic);
    // Running, it moves on.
    double at = audio().position(music);
    steps(30);
    EXPECT_NEAR(audio().position(music), at + 0.5, 1e-6);

    // The pause menu: the music stands, the menu still sounds.
    tapKey(Key::P);
    PauseMenu& menu = rt.scene().findByPath("PauseMenu")->get<PauseMenu>();
    ASSERT_EQ(menu.state(), PauseMenu::State::Open);
    at = audio().position(music);
    tapKey(Key::Down);
    expectMenuSound("UiFocus");
    steps(60);
    EXPECT_TRUE(audio().standing(music));
    EXPECT_DOUBLE_EQ(audio().position(music), at);
    // Its options page too.
    tap("OPTIONS");
    expectMenuSound("UiAccept");
    ASSERT_EQ(menu.state(), PauseMenu::State::InOptions);
    steps(60);
    EXPECT_DOUBLE_EQ(audio().position(music), at);
    tapPad(kPadEast);
    expectMenuSound("UiBack");
    ASSERT_EQ(menu.state(), PauseMenu::State::Open);
    // Resumed, it stands through the count and then goes on from where it was.
    tapPad(kPadEast);
    expectMenuSound("UiBack");
    while (menu.state() == PauseMenu::State::Counting) {
        EXPECT_DOUBLE_EQ(audio().position(music), at);
        steps(1);
    }
    ASSERT_EQ(menu.state(), PauseMenu::State::Running);
    steps(6);
    EXPECT_FALSE(audio().standing(music));
    EXPECT_NEAR(audio().position(music), at + 0.1, 1e-6);
    EXPECT_EQ(lastPlayOf("Music"), music);  // the same play, never restarted

    // An advert card: the music stands while it is up, and goes on after.
    steps(120);  // the advert has arrived
    rt.scene().findByPath("BigAd")->get<BigAd>().ShowBigAd();
    steps(1);
    ASSERT_TRUE(rt.ads().cardShown());
    at = audio().position(music);
    int shown = 0;
    for (; rt.ads().cardShown() && shown < 600; ++shown) {
        EXPECT_TRUE(audio().standing(music));
        EXPECT_DOUBLE_EQ(audio().position(music), at);
        steps(1);
    }
    EXPECT_GT(shown, 60);
    ASSERT_FALSE(rt.ads().cardShown());
    steps(6);
    EXPECT_FALSE(audio().standing(music));
    EXPECT_GT(audio().position(music), at);
    EXPECT_TRUE(audio().isPlaying(music));
}

}  // namespace
}  // namespace vr::testing
