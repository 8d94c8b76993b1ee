#pragma once
// An audio source plays one clip at a time on its own channel.
#include <vector>

#include "platform/scene/Assets.h"
#include "platform/scene/Component.h"

namespace vr {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts a clip (never null); returns a handle for the other calls. A backend that reads the
    // samples later keeps the clip alive with the reference while it plays.
    virtual int play(const AudioClipRef& clip, bool loop, float volume) = 0;
    virtual void stop(int handle) = 0;
    virtual bool isPlaying(int handle) const = 0;
    virtual void setVolume(int handle, float volume) = 0;
    virtual void setPaused(bool paused) = 0;
};

class Clock;

// Plays nothing, but a clip "plays" for its length on the game clock, so behaviours that wait
// for a sound to end act the same with and without a sound device.
class NullAudio final : public AudioBackend {
public:
    explicit NullAudio(const Clock& clock) : clock(clock) {}
    int play(const AudioClipRef& clip, bool loop, float volume) override;
    void stop(int handle) override;
    bool isPlaying(int handle) const override;
    void setVolume(int, float) override {}
    void setPaused(bool) override {}

private:
    struct Voice {
        double start = 0;
        double length = 0;
        bool loop = false;
        bool stopped = false;
    };
    const Clock& clock;
    std::vector<Voice> voices;
};

// How loud each kind of sound plays, 0..1: the player's options, offered by the runtime.
struct AudioMix {
    float music = 1.0f;
    float effects = 1.0f;
};

class AudioSource : public ComponentOf<AudioSource> {
public:
    static constexpr const char* kTypeName = "AudioSource";
    AudioClipRef clip;
    bool loop = false;
    float volume = 1.0f;
    bool playWhenCreated = false;
    // Music plays at the music volume of the mix, everything else at the effects volume.
    bool music = false;

    void play();
    // Tells a playing sound the mix's current volume for it.
    void applyMix();
    void stop();
    bool isPlaying() const;
    void onEnable() override;
    void onDisable() override;

private:
    float mixedVolume() const;
    int handle = -1;
};

}  // namespace vr
