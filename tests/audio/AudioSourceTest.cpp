// An audio source without a sound device: a clip "plays" for its length on the game clock.
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/content/AudioClip.h"
#include "tests/scene/CallProbe.h"

namespace vr::testing_support {
namespace {

// The cast to size_t drops a part of a sample frame before the channels are multiplied in, so each
// frame has a sample for every channel.
AudioClipRef silence(float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "silence";
    clip->samples.assign(size_t(seconds * AudioClip::kSampleRate) * AudioClip::kChannels, 0);
    return clip;
}

// Frames of 0.02 s on the game clock.
class AudioSourceTest : public SceneTest {
protected:
    // Each call makes a new object, so several sources can play side by side in one test. The clip
    // is set before the object starts.
    AudioSource& source(float clipSeconds) {
        SceneObject& o = scene->create("Sounds");
        AudioSource& a = o.add<AudioSource>();
        a.clip = silence(clipSeconds);
        scene->start(o);
        return a;
    }
};

// Records the volumes the sources ask for.
class VolumeRecorder final : public AudioBackend {
public:
    // The handle is the index of the volume in the list, which lets setVolume overwrite that
    // entry. The list therefore holds the latest volume of each play, in the order of the plays.
    int play(const AudioClipRef&, bool, float volume, SoundClock) override {
        volumes.push_back(volume);
        return int(volumes.size()) - 1;
    }
    void stop(int) override {}
    bool isPlaying(int) const override { return true; }
    void setVolume(int handle, float volume) override { volumes[size_t(handle)] = volume; }
    void setPaused(bool) override {}
    void setGamePause(GamePause) override {}
    std::vector<float> volumes;
};

TEST_F(AudioSourceTest, MusicAndEffectsPlayAtTheMixesVolumesAndFollowItsChanges) {
    auto recorder = std::make_unique<VolumeRecorder>();
    // The reference is taken before the move, which leaves the pointer empty; the runtime owns the
    // recorder from then on.
    VolumeRecorder& audio = *recorder;
    rt.setAudio(std::move(recorder));
    AudioSource& music = source(1);
    music.music = true;
    music.volume = 0.5f;
    AudioSource& effect = source(1);
    effect.volume = 0.8f;
    AudioMix& mix = *scene->services().find<AudioMix>();
    mix = {0.4f, 0.25f};
    music.play();
    effect.play();
    // The mix gives the music's share first, then the effects': 0.5 * 0.4 and 0.8 * 0.25 are both
    // 0.2, while swapped shares would give 0.125 and 0.32.
    EXPECT_EQ(audio.volumes, (std::vector<float>{0.5f * 0.4f, 0.8f * 0.25f}));
    mix = {1, 0};
    music.applyMix();
    effect.applyMix();
    // Still two entries: applyMix changed the sounds under their old handles, to 0.5 * 1 and 0.8 *
    // 0, and started no new ones.
    EXPECT_EQ(audio.volumes, (std::vector<float>{0.5f, 0.0f}));
}

TEST_F(AudioSourceTest, PlaysForItsClipsLengthThenStopsAndRestarts) {
    AudioSource& a = source(0.1f);
    EXPECT_FALSE(a.isPlaying());
    a.play();
    frames(4);  // 0.08 s
    EXPECT_TRUE(a.isPlaying());
    frames(2);  // 0.12 s
    EXPECT_FALSE(a.isPlaying());
    a.play();
    EXPECT_TRUE(a.isPlaying());
    a.stop();
    EXPECT_FALSE(a.isPlaying());
    // Playing again starts the clip from its beginning.
    a.play();
    // The second play comes at 0.08 s and is checked 0.08 s later. Without a restart the 0.1 s
    // clip would be over at 0.16 s.
    frames(4);
    a.play();
    frames(4);
    EXPECT_TRUE(a.isPlaying());
}

TEST_F(AudioSourceTest, LoopsUntilStoppedAndStopsWithItsObject) {
    AudioSource& a = source(0.05f);
    a.loop = true;
    a.play();
    // 0.2 s, four times the clip's length.
    frames(10);
    EXPECT_TRUE(a.isPlaying());
    a.object().setActive(false);
    EXPECT_FALSE(a.isPlaying());
}

TEST_F(AudioSourceTest, PlayingWithoutAClipIsAContentFailure) {
    AudioSource& a = source(0.1f);
    a.clip = nullptr;
    EXPECT_THROW(a.play(), ContentFailure);
    EXPECT_FALSE(a.isPlaying());
}

NullAudio& nullAudio(Runtime& rt) {
    // The cast to a reference throws std::bad_cast if the runtime has another backend, so a wrong
    // setup fails the test at once.
    return dynamic_cast<NullAudio&>(rt.audio());
}

TEST_F(AudioSourceTest, EachClockStandsInItsPausesAndGoesOnFromWhereItWas) {
    struct Case {
        SoundClock clock;
        PauseReason reason;
        bool stands;
    };
    // Game stands in every pause, Menus in all but a menu's, Ui in none.
    const Case cases[] = {
        {SoundClock::Game, PauseReason::Menu, true},
        {SoundClock::Game, PauseReason::Advert, true},
        {SoundClock::Game, PauseReason::Away, true},
        {SoundClock::Menus, PauseReason::Menu, false},
        {SoundClock::Menus, PauseReason::Advert, true},
        {SoundClock::Menus, PauseReason::Away, true},
        {SoundClock::Ui, PauseReason::Menu, false},
        {SoundClock::Ui, PauseReason::Advert, false},
        {SoundClock::Ui, PauseReason::Away, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "clock " << int(c.clock) << ", reason " << int(c.reason));
        AudioSource& a = source(1);
        a.loop = true;
        a.clock = c.clock;
        a.play();
        // The newest play is at the back of the list, so this is the handle of the sound just
        // started.
        const int handle = nullAudio(rt).plays().back().handle;
        frames(5);
        EXPECT_NEAR(nullAudio(rt).position(handle), 0.1, 1e-9);
        rt.pause(c.reason);
        frames(10);
        EXPECT_EQ(nullAudio(rt).standing(handle), c.stands);
        // The pause lasts 10 frames, 0.2 s: a clock that runs on takes the position from 0.1 to
        // 0.3, one that stands leaves it at 0.1.
        EXPECT_NEAR(nullAudio(rt).position(handle), c.stands ? 0.1 : 0.3, 1e-9);
        rt.resume(c.reason);
        frames(5);
        EXPECT_FALSE(nullAudio(rt).standing(handle));
        // Five more frames add 0.1 s either way. The time spent standing is not caught up.
        EXPECT_NEAR(nullAudio(rt).position(handle), c.stands ? 0.2 : 0.4, 1e-9);
        a.stop();
    }
}

TEST_F(AudioSourceTest, ASoundThatStandsDoesNotEndAndEndsOnTimeOnceItRunsAgain) {
    AudioSource& game = source(0.1f);
    AudioSource& menu = source(0.1f);
    menu.clock = SoundClock::Ui;
    rt.pause(PauseReason::Menu);
    // Started while the game stands: the game's sound waits, the menu's plays out.
    game.play();
    menu.play();
    // 0.2 s is twice the length of both clips, so only the pause can keep the game's sound from
    // ending.
    frames(10);
    EXPECT_TRUE(game.isPlaying());
    EXPECT_FALSE(menu.isPlaying());
    rt.resume(PauseReason::Menu);
    // Its 0.1 s count from the resume: still playing at 0.08 s, over at 0.12 s.
    frames(4);
    EXPECT_TRUE(game.isPlaying());
    frames(2);
    EXPECT_FALSE(game.isPlaying());
    // A sound device paused as a whole (the window away) holds even the menus' sounds.
    menu.play();
    rt.audio().setPaused(true);
    frames(10);
    EXPECT_TRUE(menu.isPlaying());
    rt.audio().setPaused(false);
    // The 0.2 s under the pause did not count; these 0.12 s outlast the clip.
    frames(6);
    EXPECT_FALSE(menu.isPlaying());
}

TEST_F(AudioSourceTest, TheSilentBackendKeepsOnlyWhatPlaysAndTheLastPlays) {
    AudioSource& a = source(0.02f);
    a.volume = 0.5f;
    // No frame passes between the plays, so each one cuts off the sound before it. The list drops
    // its oldest ten entries and stays at kKeptPlays.
    for (size_t i = 0; i < NullAudio::kKeptPlays + 10; ++i) a.play();
    const NullAudio& audio = nullAudio(rt);
    ASSERT_EQ(audio.plays().size(), NullAudio::kKeptPlays);
    EXPECT_EQ(audio.plays().back().clip, "silence");
    EXPECT_FLOAT_EQ(audio.plays().back().volume, 0.5f);
    const int last = audio.plays().back().handle;
    EXPECT_NE(audio.voice(last), nullptr);
    EXPECT_EQ(audio.voice(audio.plays().front().handle), nullptr);  // stopped by the next play
    // 0.04 s, past the clip's 0.02 s: an ended sound loses its voice, though its entry stays in
    // the list of plays.
    frames(2);
    EXPECT_EQ(audio.voice(last), nullptr);
}

}  // namespace
}  // namespace vr::testing_support
