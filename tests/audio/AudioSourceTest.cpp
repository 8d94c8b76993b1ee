// An audio source without a sound device: a clip "plays" for its length on the game clock.
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <memory>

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
