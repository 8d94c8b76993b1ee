// An audio source without a sound device: a clip "plays" for its length on the game clock.
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/content/AudioClip.h"
#include "tests/scene/CallProbe.h"

namespace vr::testing_support {
namespace {

AudioClipRef silence(float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "silence";
    clip->samples.assign(size_t(seconds * AudioClip::kSampleRate) * AudioClip::kChannels, 0);
    return clip;
}

// Frames of 0.02 s on the game clock.
class AudioSourceTest : public SceneTest {
protected:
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
    EXPECT_EQ(audio.volumes, (std::vector<float>{0.5f * 0.4f, 0.8f * 0.25f}));
    mix = {1, 0};
    music.applyMix();
    effect.applyMix();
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
    frames(4);
    a.play();
    frames(4);
    EXPECT_TRUE(a.isPlaying());
}

TEST_F(AudioSourceTest, LoopsUntilStoppedAndStopsWithItsObject) {
    AudioSource& a = source(0.05f);
    a.loop = true;
    a.play();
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

}  // namespace
}  // namespace vr::testing_support
