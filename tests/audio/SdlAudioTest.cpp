// The SDL audio backend on SDL's dummy driver (tests/main.cpp selects it), which plays in real
// time without a sound card.
#include "platform/audio/SdlAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <SDL.h>

#include "platform/app/Runtime.h"
#include "platform/content/AudioClip.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/Synth.h"

namespace vr::testing_support {
namespace {

using Seconds = std::chrono::duration<double>;

AudioClipRef tone(float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    const int frames = int(seconds * AudioClip::kSampleRate);
    for (int i = 0; i < frames; ++i) {
        // A square wave that changes sign every 50 frames: frames 0 to 49 are -3000, 50 to 99 are
        // 3000. Every channel gets the same value, one after the other within the frame.
        const int16_t v = int16_t((i / 50) % 2 ? 3000 : -3000);
        for (int c = 0; c < AudioClip::kChannels; ++c) clip->samples.push_back(v);
    }
    return clip;
}

// Real time until `handle` stops playing; gives up after `limit`.
double secondsUntilSilent(const AudioBackend& audio, int handle, double limit = 10) {
    // The steady clock is used because a change of the system's time cannot move it.
    const auto start = std::chrono::steady_clock::now();
    while (audio.isPlaying(handle)) {
        const double spent = Seconds(std::chrono::steady_clock::now() - start).count();
        // The time returned here is above the limit, so with the default of 10 a sound that never
        // ends fails the callers' check for less than 10 s instead of hanging the test.
        if (spent > limit) return spent;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Seconds(std::chrono::steady_clock::now() - start).count();
}

class SdlAudioTest : public ::testing::Test {
protected:
    SdlAudioTest() {
        // Quiet reports are still kept in messages(), which the tests read.
        rt.reports().setQuiet(true);
        audio = makeSdlAudio(rt.clock(), rt.reports(), false);
    }
    // makeSdlAudio hands back a NullAudio when no device opens. Tests that need the real mixer
    // assert this first, since the silent backend runs on the game clock, which they do not
    // advance.
    bool onTheMixer() const { return dynamic_cast<NullAudio*>(audio.get()) == nullptr; }

    // Declared before the backend and so destroyed after it: the backend is given this runtime's
    // clock and reports.
    Runtime rt;
    std::unique_ptr<AudioBackend> audio;
};

TEST_F(SdlAudioTest, ASoundPlaysForItsClipsLengthStopsAndRestarts) {
    ASSERT_TRUE(onTheMixer()) << "the dummy driver did not open";
    EXPECT_TRUE(rt.reports().messages().empty());
    const AudioClipRef clip = tone(0.3f);
    const int first = audio->play(clip, false, 1, SoundClock::Game);
    EXPECT_TRUE(audio->isPlaying(first));
    const double played = secondsUntilSilent(*audio, first);
    // The mixer reads a buffer (23 ms) ahead, so the end may come that much early.
    EXPECT_GT(played, 0.2);
    // The upper bound only shows that the sound ended by itself; it is wide because a busy machine
    // may stretch real time.
    EXPECT_LT(played, 10.0);
    const int again = audio->play(clip, false, 1, SoundClock::Game);
    EXPECT_TRUE(audio->isPlaying(again));
    audio->stop(again);
    // Stopping takes effect at once, with no wait for the mixer's next buffer.
    EXPECT_FALSE(audio->isPlaying(again));
}

TEST_F(SdlAudioTest, TheContentMakesClipsAtLoadOnlyForAGameThatHearsThem) {
    ASSERT_TRUE(onTheMixer());
    Runtime silent;  // no sound device asked for: clips are only measured
    EXPECT_TRUE(silent.content().findClip("Jump")->waiting());
    Runtime muted;
    muted.reports().setQuiet(true);
    // The last argument mutes. A muted game hears nothing, so its clips stay unmade just as
    // without a device.
    muted.setAudio(makeSdlAudio(muted.clock(), muted.reports(), true));
    EXPECT_TRUE(muted.content().findClip("Jump")->waiting());
    // Handing over a backend that hears samples is what makes the content fill its clips. The
    // fixture's own pointer is empty after this.
    rt.setAudio(std::move(audio));
    const AudioClipRef heard = rt.content().findClip("Jump");
    EXPECT_FALSE(heard->waiting());
    EXPECT_GT(heard->samples.size(), 0u);
}

TEST(ContentClips, MakingClipsAtLoadTurnedOnMakesThoseFoundBeforeToo) {
    // As when a device opens after the load: the game hears them from then on.
    Runtime rt;
    const AudioClipRef jump = rt.content().findClip("Jump");
    EXPECT_TRUE(jump->waiting());
    // The clip found earlier is filled in place, so the reference already held sees the samples.
    rt.content().synthesizeClipsAtLoad(true);
    EXPECT_FALSE(jump->waiting());
    EXPECT_EQ(jump->samples.size(), size_t(jump->frameCount()));
    // Looked up for the first time after the switch, this clip comes with its samples made.
    EXPECT_FALSE(rt.content().findClip("Hurt")->waiting());
}

TEST_F(SdlAudioTest, AClipLeftForLaterIsMadeWhenItFirstPlays) {
    ASSERT_TRUE(onTheMixer());
    const AudioClipRef clip =
        synthesizeClipLater("beep", nlohmann::json::parse(R"({"kind": "tone", "duration": 0.3})"));
    ASSERT_TRUE(clip->waiting());
    const int h = audio->play(clip, false, 1, SoundClock::Game);
    // The samples are made inside play itself, so they are there as soon as it returns.
    EXPECT_FALSE(clip->waiting());
    EXPECT_EQ(clip->samples.size(), size_t(clip->frameCount()));
    EXPECT_TRUE(audio->isPlaying(h));
    const double played = secondsUntilSilent(*audio, h);
    EXPECT_GT(played, 0.2);
    EXPECT_LT(played, 10.0);
}

TEST_F(SdlAudioTest, AClipLetGoOfWhileItPlaysStaysUntilItsEnd) {
    // The mixer reads the samples on its own thread, with no copy: the channel holds the clip.
    ASSERT_TRUE(onTheMixer());
    AudioClipRef clip = tone(0.4f);
    // A weak pointer watches the clip without keeping it alive.
    const std::weak_ptr<const AudioClip> held = clip;
    const int h = audio->play(clip, false, 1, SoundClock::Game);
    // This was the test's only owning reference, so from here on the backend alone keeps the
    // samples.
    clip.reset();
    EXPECT_FALSE(held.expired());
    const double played = secondsUntilSilent(*audio, h);
    EXPECT_GT(played, 0.3);
    EXPECT_LT(played, 10.0);
}

TEST_F(SdlAudioTest, AnEndedSoundStaysEndedWhenItsChannelIsReused) {
    ASSERT_TRUE(onTheMixer());
    const AudioClipRef shortClip = tone(0.05f);
    const AudioClipRef longClip = tone(5.0f);
    const int first = audio->play(shortClip, false, 1, SoundClock::Game);
    // The channel is free for the next sound only once this one has ended.
    secondsUntilSilent(*audio, first);
    const int second =
        audio->play(longClip, false, 0.5f, SoundClock::Game);  // takes the freed channel
    EXPECT_TRUE(audio->isPlaying(second));
    // A handle names one play, not a channel; otherwise the old handle would read as playing again
    // through the new sound.
    EXPECT_FALSE(audio->isPlaying(first));
    audio->stop(first);  // an old handle cannot stop the new sound
    EXPECT_TRUE(audio->isPlaying(second));
}

TEST_F(SdlAudioTest, EverySourceGetsAChannelAndLoopsAndPausesHold) {
    ASSERT_TRUE(onTheMixer());
    const AudioClipRef clip = tone(0.05f);
    const AudioClipRef longClip = tone(1.0f);
    std::vector<int> handles;
    for (int i = 0; i < 40; ++i)
        handles.push_back(audio->play(longClip, false, 0.1f, SoundClock::Game));
    // The clips last 1 s, far longer than it takes to start all 40. If a later sound took over an
    // earlier one's channel, that earlier handle would read as ended here.
    for (int h : handles) EXPECT_TRUE(audio->isPlaying(h));
    for (int h : handles) audio->stop(h);
    const int looped = audio->play(clip, true, 1, SoundClock::Game);
    const int once = audio->play(clip, false, 1, SoundClock::Game);
    audio->setPaused(true);
    // Four times the length of the short clip, so without the pause it would have ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(audio->isPlaying(once));  // paused before its end, so not ended
    audio->setPaused(false);
    secondsUntilSilent(*audio, once);
    EXPECT_FALSE(audio->isPlaying(once));
    EXPECT_TRUE(audio->isPlaying(looped));
}

TEST_F(SdlAudioTest, TheGamesSoundsStandInItsPausesAndTheMenusSoundsPlayOn) {
    ASSERT_TRUE(onTheMixer());
    const AudioClipRef clip = tone(0.2f);
    const int game = audio->play(clip, false, 1, SoundClock::Game);
    const int title = audio->play(clip, false, 1, SoundClock::Menus);
    // The first flag is a menu's pause and holds the Game clock alone; the second is an advert's
    // and holds Menus too. The title's sound, already playing, and the Ui sound started during the
    // pause both run to their end.
    audio->setGamePause({true, false});  // a menu
    const int menu = audio->play(clip, false, 1, SoundClock::Ui);
    secondsUntilSilent(*audio, title);
    secondsUntilSilent(*audio, menu);
    EXPECT_FALSE(audio->isPlaying(title));
    EXPECT_FALSE(audio->isPlaying(menu));
    // The window back while the menu still holds the game: the game's sound keeps standing.
    audio->setPaused(true);
    // The pause of the whole device and the game's pause are kept apart, and a sound runs only
    // when neither holds it. Lifting the first must not release the second.
    audio->setPaused(false);
    // Longer than the 0.2 s clip, so a sound let go by mistake would have ended by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(audio->isPlaying(game));
    // An advert card holds the title's music too.
    const int music = audio->play(clip, true, 1, SoundClock::Menus);
    // The menu's flag is cleared in the same call, yet the game's sound keeps standing, because an
    // advert holds the Game clock as well.
    audio->setGamePause({false, true});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(audio->isPlaying(game));
    EXPECT_TRUE(audio->isPlaying(music));
    // Both flags are off again, and the game's sound plays what it had left.
    audio->setGamePause({});
    secondsUntilSilent(*audio, game);
    EXPECT_FALSE(audio->isPlaying(game));
    EXPECT_TRUE(audio->isPlaying(music));
}

TEST(SdlAudioFallback, NoSoundDeviceOrMutePlaysSilentlyOnTheGameClock) {
    // A driver name that SDL does not know makes opening the device fail. The override priority
    // beats a driver chosen through the environment.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    Runtime rt;
    rt.reports().setQuiet(true);
    auto silent = makeSdlAudio(rt.clock(), rt.reports(), false);
    // The hint holds for the whole process, and a failed ASSERT leaves the test at once, so it is
    // reset before the first check; otherwise later tests would find no device.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    ASSERT_NE(dynamic_cast<NullAudio*>(silent.get()), nullptr);
    ASSERT_EQ(rt.reports().messages().size(), 1u);
    EXPECT_NE(rt.reports().messages()[0].find("no sound device: playing silently"),
              std::string::npos);

    auto muted = makeSdlAudio(rt.clock(), rt.reports(), true);
    EXPECT_NE(dynamic_cast<NullAudio*>(muted.get()), nullptr);
    // Muting is a choice, not a failure, so no second message is added.
    EXPECT_EQ(rt.reports().messages().size(), 1u);
    const AudioClipRef clip = tone(0.1f);
    // Every advance now moves the clock 0.05 s. The 0.1 s clip is still playing after one and over
    // after three, at 0.15 s, which keeps the check off the exact end.
    rt.clock().setFixedFrameTime(0.05);
    const int h = muted->play(clip, false, 1, SoundClock::Game);
    rt.clock().advance(0);
    EXPECT_TRUE(muted->isPlaying(h));
    rt.clock().advance(0);
    rt.clock().advance(0);
    EXPECT_FALSE(muted->isPlaying(h));
}

TEST_F(SdlAudioTest, ADeviceOpenedAfterTheFirstFramePlaysTheSoundsStartedBeforeIt) {
    ASSERT_TRUE(onTheMixer());
    audio.reset();  // one device at a time
    for (const bool clipsAtLoad : {true, false}) {
        // Made anew in each round and destroyed at its end, so its device is closed before the
        // next round opens one.
        auto later = makeSdlAudioOpenedLater(rt.clock(), rt.reports(), false, clipsAtLoad);
        ASSERT_EQ(dynamic_cast<NullAudio*>(later.get()), nullptr);
        // Before the device opens, the backend answers with what it was told about making clips at
        // load; once open it hears samples either way.
        EXPECT_EQ(later->hearsSamples(), clipsAtLoad);
        const AudioClipRef clip = synthesizeClipLater(
            "beep", nlohmann::json::parse(R"({"kind": "tone", "duration": 0.3})"));
        const int h = later->play(clip, false, 1, SoundClock::Game);
        // Nothing is mixed yet: the sound waits, its samples not made, for the device.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_TRUE(later->isPlaying(h));
        EXPECT_TRUE(clip->waiting());
        // Opening the device makes the samples of the waiting sound and starts it from its
        // beginning. Had the 0.4 s of waiting counted, the 0.3 s clip would be over already and
        // the time measured below near 0.
        later->startDevice();
        EXPECT_TRUE(later->hearsSamples());
        EXPECT_FALSE(clip->waiting());
        const double played = secondsUntilSilent(*later, h);
        EXPECT_GT(played, 0.2);
        EXPECT_LT(played, 10.0);
        EXPECT_TRUE(rt.reports().messages().empty());
    }
}

TEST(SdlAudioFallback, WithNoDeviceWhenItOpensLaterTheSoundsGoOnSilentlyOnTheGameClock) {
    Runtime rt;
    rt.reports().setQuiet(true);
    rt.clock().setFixedFrameTime(0.05);
    auto audio = makeSdlAudioOpenedLater(rt.clock(), rt.reports(), false, false);
    const int before = audio->play(tone(0.12f), false, 1, SoundClock::Game);
    const int looped = audio->play(tone(0.05f), true, 1, SoundClock::Game);
    // Set only now, because the device is opened by startDevice and not when the backend is made.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    audio->startDevice();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    ASSERT_EQ(rt.reports().messages().size(), 1u);
    EXPECT_NE(rt.reports().messages()[0].find("no sound device: playing silently"),
              std::string::npos);
    // Playing silently needs no samples, so the content is not asked to make any.
    EXPECT_FALSE(audio->hearsSamples());
    audio->startDevice();  // once only
    EXPECT_EQ(rt.reports().messages().size(), 1u);
    const int after = audio->play(tone(0.17f), false, 1, SoundClock::Game);
    // Handles given out before and after the change to silent playing must not collide, as callers
    // keep using the old ones.
    EXPECT_NE(after, before);
    // Each plays for its length on the game clock, under the handle it was given.
    const std::vector<std::pair<int, int>> framesPlaying = {{before, 3}, {after, 4}};
    // At 0.05 s a frame, the 0.12 s clip plays at 0.10 s and is over at 0.15 s, frame 3; the 0.17
    // s clip plays at 0.15 s and is over at 0.20 s, frame 4. The looped clip is one frame long and
    // goes round throughout.
    for (int frame = 1; frame <= 6; ++frame) {
        rt.clock().advance(0);
        for (const auto& [handle, frames] : framesPlaying)
            EXPECT_EQ(audio->isPlaying(handle), frame < frames) << handle << " at " << frame;
        EXPECT_TRUE(audio->isPlaying(looped));
    }
    audio->stop(looped);
    EXPECT_FALSE(audio->isPlaying(looped));
    // A sound that stands in a pause is still playing after its length.
    const int held = audio->play(tone(0.05f), false, 1, SoundClock::Game);
    audio->setPaused(true);
    audio->setGamePause({true, false});
    EXPECT_TRUE(audio->isPlaying(held));
}

}  // namespace
}  // namespace vr::testing_support
