#include "platform/audio/SdlAudio.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/content/AudioClip.h"
#include "platform/core/Reports.h"

namespace vr {

namespace {

constexpr size_t kFirstVoices = 16;
constexpr int kFullVolume = SDL_MIX_MAXVOLUME;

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
    // One sound being played. The device's thread reads the voices while it mixes; every change
    // to them is made with the device locked.
    struct Voice {
        // Held here so that the samples stay while the sound plays even when everything else lets
        // go of the clip (a source given another clip, a scene unloaded). Let go of only on the
        // game's thread, so the mixer never frees memory.
        AudioClipRef clip;
        const int16_t* samples = nullptr;
        size_t frames = 0;
        size_t at = 0;   // the next frame to mix
        int volume = 0;  // 0..kFullVolume
        bool loop = false;
        bool playing = false;  // false once a sound that does not loop has reached its end
        bool standing = false;
        int handle = 0;  // the play() this voice serves now; 0 for none
        SoundClock clock = SoundClock::Game;
    };
    static void SDLCALL mixInto(void* self, Uint8* stream, int bytes);
    void mix(int16_t* out, size_t frames);
    // The voice still playing the sound of `handle`, or null once it ended or was replaced.
    Voice* voiceOf(int handle);
    const Voice* voiceOf(int handle) const;
    bool stands(const Voice& v) const { return paused || standsStill(v.clock, gamePause); }
    void applyPauses();

    // Held for every change to the voices, and while asking about them.
    struct Locked {
        explicit Locked(SDL_AudioDeviceID d) : device(d) { SDL_LockAudioDevice(device); }
        ~Locked() { SDL_UnlockAudioDevice(device); }
        SDL_AudioDeviceID device;
    };

    SDL_AudioDeviceID device = 0;
    std::vector<Voice> voices;
    int nextHandle = 1;
    bool paused = false;
    GamePause gamePause;
};

std::unique_ptr<SdlAudio> SdlAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    audio->voices.resize(kFirstVoices);
    // No format changes allowed: SDL converts to whatever the device wants (a stereo device
    // hears the same sound on both sides), so the clips' 44.1 kHz mono samples are mixed as they
    // are.
    SDL_AudioSpec want{};
    want.freq = AudioClip::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(AudioClip::kChannels);
    want.samples = 1024;
    want.callback = &SdlAudio::mixInto;
    want.userdata = audio.get();
    audio->device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (audio->device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(audio->device, 0);
    return audio;
}

SdlAudio::~SdlAudio() {
    SDL_CloseAudioDevice(device);  // the mixing thread is done once this returns
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL SdlAudio::mixInto(void* self, Uint8* stream, int bytes) {
    static_assert(AudioClip::kChannels == 1, "one value a frame");
    static_cast<SdlAudio*>(self)->mix(reinterpret_cast<int16_t*>(stream),
                                      size_t(bytes) / sizeof(int16_t));
}

void SdlAudio::mix(int16_t* out, size_t frames) {
    // As a mixer channel sums: each sound at its volume, the sum held within 16 bits.
    std::fill(out, out + frames, int16_t(0));
    for (Voice& v : voices) {
        if (!v.playing || v.standing) continue;
        for (size_t i = 0; i < frames; ++i) {
            if (v.at >= v.frames) {
                if (!v.loop) {
                    v.playing = false;
                    break;
                }
                v.at = 0;
            }
            const int sum = out[i] + v.samples[v.at++] * v.volume / kFullVolume;
            out[i] = int16_t(std::clamp(sum, -32768, 32767));
        }
        // A sound ends with its last sample, not a buffer later.
        if (!v.loop && v.at >= v.frames) v.playing = false;
    }
}

SdlAudio::Voice* SdlAudio::voiceOf(int handle) {
    if (handle <= 0) return nullptr;
    for (Voice& v : voices)
        if (v.handle == handle) return v.playing ? &v : nullptr;
    return nullptr;
}

const SdlAudio::Voice* SdlAudio::voiceOf(int handle) const {
    return const_cast<SdlAudio*>(this)->voiceOf(handle);
}

int volumeOf(float volume) {
    return int(std::clamp(volume, 0.0f, 1.0f) * kFullVolume + 0.5f);
}

int SdlAudio::play(const AudioClipRef& clip, bool loop, float volume, SoundClock clock) {
    const int handle = nextHandle++;
    const size_t frames = size_t(clip->frameCount());
    if (frames == 0) return handle;  // nothing to hear: never playing, as on the game clock
    const AudioClip& heard = clip->ready();
    Locked lock(device);
    // A standing sound still plays, so it keeps its voice.
    auto slot =
        std::find_if(voices.begin(), voices.end(), [](const Voice& v) { return !v.playing; });
    if (slot == voices.end()) {
        const size_t first = voices.size();
        voices.resize(first * 2);
        slot = voices.begin() + ptrdiff_t(first);
    }
    Voice& v = *slot;
    v.clip = clip;
    v.samples = heard.samples.data();
    v.frames = frames;
    v.at = 0;
    v.volume = volumeOf(volume);
    v.loop = loop;
    v.clock = clock;
    v.handle = handle;
    v.standing = stands(v);
    v.playing = true;
    return handle;
}

void SdlAudio::stop(int handle) {
    Locked lock(device);
    if (Voice* v = voiceOf(handle)) {
        v->playing = false;
        v->handle = 0;
    }
}

bool SdlAudio::isPlaying(int handle) const {
    Locked lock(device);
    return voiceOf(handle) != nullptr;
}

void SdlAudio::setVolume(int handle, float volume) {
    Locked lock(device);
    if (Voice* v = voiceOf(handle)) v->volume = volumeOf(volume);
}

void SdlAudio::applyPauses() {
    Locked lock(device);
    // A standing sound resumes where it stopped.
    for (Voice& v : voices) v.standing = stands(v);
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
