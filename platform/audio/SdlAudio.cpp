#include "platform/audio/SdlAudio.h"

#include <algorithm>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/content/AudioClip.h"
#include "platform/core/Reports.h"

namespace vr {

namespace {

constexpr int kFirstChannels = 16;

class SdlAudio final : public AudioBackend {
public:
    // nullptr when there is no sound device.
    static std::unique_ptr<SdlAudio> open();
    ~SdlAudio() override;

    int play(const AudioClipRef& clip, bool loop, float volume, SoundClock clock) override;
    void stop(int handle) override;
    bool isPlaying(int handle) const override;
    void setVolume(int handle, float volume) override;
    void setPaused(bool paused) override;
    void setGamePause(GamePause pause) override;
    bool hearsSamples() const override { return true; }

private:
    SdlAudio() = default;
    struct Channel {
        // The clip the mixer reads on its thread, held here so that it stays while it plays even
        // when everything else lets go of it (a source given another clip, a scene unloaded).
        AudioClipRef clip;
        Mix_Chunk* chunk = nullptr;
        int handle = 0;  // the play() this channel serves now; 0 for none
        SoundClock clock = SoundClock::Game;
    };
    // The channel still playing the sound of `handle`, or -1 once it ended or was replaced.
    int channelOf(int handle) const;
    int freeChannel();
    bool stands(const Channel& c) const { return paused || standsStill(c.clock, gamePause); }
    // Pauses or resumes every channel in use as the pauses now say.
    void applyPauses();

    std::vector<Channel> channels;
    int nextHandle = 1;
    bool paused = false;
    GamePause gamePause;
};

std::unique_ptr<SdlAudio> SdlAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    // No format changes allowed: SDL converts to whatever the device wants (a stereo device
    // hears the same sound on both sides), so the clips' 44.1 kHz mono samples can go to the
    // mixer as they are.
    if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, AudioClip::kChannels, 1024,
                            nullptr, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The mixer marks a paused channel with the tick count it was paused at, so a pause in SDL's
    // first millisecond would be no pause at all.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    audio->channels.resize(size_t(Mix_AllocateChannels(kFirstChannels)));
    return audio;
}

SdlAudio::~SdlAudio() {
    Mix_HaltChannel(-1);
    for (Channel& c : channels)
        if (c.chunk) Mix_FreeChunk(c.chunk);  // a quick-loaded chunk leaves its samples alone
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudio::channelOf(int handle) const {
    if (handle <= 0) return -1;
    for (size_t i = 0; i < channels.size(); ++i) {
        const Channel& c = channels[i];
        if (c.handle != handle) continue;
        const int ch = int(i);
        return Mix_Playing(ch) && Mix_GetChunk(ch) == c.chunk ? ch : -1;
    }
    return -1;
}

int SdlAudio::freeChannel() {
    // Paused channels count as playing, so a paused sound keeps its channel.
    for (size_t i = 0; i < channels.size(); ++i)
        if (!Mix_Playing(int(i))) return int(i);
    const size_t first = channels.size();
    channels.resize(size_t(Mix_AllocateChannels(int(std::max<size_t>(first * 2, kFirstChannels)))));
    return first < channels.size() ? int(first) : -1;
}

int SdlAudio::play(const AudioClipRef& clip, bool loop, float volume, SoundClock clock) {
    const int handle = nextHandle++;
    const size_t values = size_t(clip->frameCount()) * AudioClip::kChannels;
    if (values == 0) return handle;  // nothing to hear: never playing, as on the game clock
    const int ch = freeChannel();
    if (ch < 0) return handle;
    Channel& c = channels[size_t(ch)];
    Mix_HaltChannel(ch);
    if (c.chunk) Mix_FreeChunk(c.chunk);
    // The mixer only reads a quick-loaded chunk's samples.
    c.clip = clip;
    c.chunk = Mix_QuickLoad_RAW(
        reinterpret_cast<Uint8*>(const_cast<int16_t*>(clip->ready().samples.data())),
        Uint32(values * sizeof(int16_t)));
    c.handle = 0;
    c.clock = clock;
    if (!c.chunk) return handle;
    Mix_Volume(ch, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    if (Mix_PlayChannel(ch, c.chunk, loop ? -1 : 0) < 0) return handle;
    if (stands(c)) Mix_Pause(ch);
    c.handle = handle;
    return handle;
}

void SdlAudio::stop(int handle) {
    const int ch = channelOf(handle);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    channels[size_t(ch)].handle = 0;
}

bool SdlAudio::isPlaying(int handle) const {
    return channelOf(handle) >= 0;
}

void SdlAudio::setVolume(int handle, float volume) {
    const int ch = channelOf(handle);
    if (ch >= 0) Mix_Volume(ch, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
}

void SdlAudio::applyPauses() {
    for (size_t i = 0; i < channels.size(); ++i) {
        const int ch = int(i);
        if (channels[i].handle == 0 || !Mix_Playing(ch)) continue;
        // A paused channel resumes where it stopped.
        if (stands(channels[i]))
            Mix_Pause(ch);
        else if (Mix_Paused(ch))
            Mix_Resume(ch);
    }
}

void SdlAudio::setPaused(bool p) {
    paused = p;
    applyPauses();
}

void SdlAudio::setGamePause(GamePause p) {
    gamePause = p;
    applyPauses();
}

}  // namespace

std::unique_ptr<AudioBackend> makeSdlAudio(const Clock& clock, Reports& reports, bool mute) {
    if (!mute) {
        if (auto audio = SdlAudio::open()) return audio;
        reports.notice("no sound device: playing silently");
    }
    return std::make_unique<NullAudio>(clock);
}

}  // namespace vr
