#include "platform/audio/SdlAudio.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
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
    // One whose device opens at startDevice(); until then its sounds wait, and their samples are
    // made at load only with `clipsAtLoad`.
    SdlAudio(const Clock& clock, Reports& reports, bool clipsAtLoad)
        : waiting(Waiting{&clock, &reports, clipsAtLoad}) {
        voices.resize(kFirstVoices);
    }
    ~SdlAudio() override;

    int play(const AudioClipRef& clip, bool loop, float volume, SoundClock clock) override;
    void stop(int handle) override;
    bool isPlaying(int handle) const override;
    void setVolume(int handle, float volume) override;
    void setPaused(bool paused) override;
    void setGamePause(GamePause pause) override;
    bool hearsSamples() const override {
        if (silent) return false;
        return device != 0 || !waiting || waiting->clipsAtLoad;
    }
    void startDevice() override;

private:
    SdlAudio() = default;
    bool openDevice();
    // No device after all: the sounds play on as NullAudio plays them, under our handles.
    void playSilently();
    int silentHandle(int handle) const {
        const auto it = silentHandles.find(handle);
        return it == silentHandles.end() ? -1 : it->second;
    }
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

    // Held for every change to the voices, and while asking about them (before the device is
    // open, nothing else reads them).
    struct Locked {
        explicit Locked(SDL_AudioDeviceID d) : device(d) {
            if (device) SDL_LockAudioDevice(device);
        }
        ~Locked() {
            if (device) SDL_UnlockAudioDevice(device);
        }
        SDL_AudioDeviceID device;
    };

    SDL_AudioDeviceID device = 0;
    std::vector<Voice> voices;
    int nextHandle = 1;
    bool paused = false;
    GamePause gamePause;
    // Set while the device waits for startDevice().
    struct Waiting {
        const Clock* clock;
        Reports* reports;
        bool clipsAtLoad;
    };
    std::optional<Waiting> waiting;
    std::unique_ptr<NullAudio> silent;
    std::map<int, int> silentHandles;  // ours -> silent's, for the sounds that may still play
};

std::unique_ptr<SdlAudio> SdlAudio::open() {
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    audio->voices.resize(kFirstVoices);
    if (!audio->openDevice()) return nullptr;
    return audio;
}

bool SdlAudio::openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // No format changes allowed: SDL converts to whatever the device wants (a stereo device
    // hears the same sound on both sides), so the clips' 44.1 kHz mono samples are mixed as they
    // are.
    SDL_AudioSpec want{};
    want.freq = AudioClip::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(AudioClip::kChannels);
    want.samples = 1024;
    want.callback = &SdlAudio::mixInto;
    want.userdata = this;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlAudio::startDevice() {
    if (!waiting) return;
    const Waiting w = *waiting;
    // The sounds started so far get their samples before the mixer reads them: made now if
    // they were left for later.
    for (Voice& v : voices)
        if (v.playing && !v.samples) v.samples = v.clip->ready().samples.data();
    waiting.reset();
    if (openDevice()) return;
    w.reports->notice("no sound device: playing silently");
    silent = std::make_unique<NullAudio>(*w.clock);
    playSilently();
}

void SdlAudio::playSilently() {
    silent->setPaused(paused);
    silent->setGamePause(gamePause);
    for (Voice& v : voices) {
        if (!v.playing) continue;
        silentHandles[v.handle] =
            silent->play(v.clip, v.loop, float(v.volume) / float(kFullVolume), v.clock);
        v = Voice{};
    }
}

SdlAudio::~SdlAudio() {
    if (device == 0) return;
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
        if (!v.playing || v.standing || !v.samples) continue;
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
    if (silent) {
        // Only the sounds that may still play keep their pair.
        std::erase_if(silentHandles, [&](const auto& p) { return !silent->isPlaying(p.second); });
        silentHandles[handle] = silent->play(clip, loop, volume, clock);
        return handle;
    }
    const size_t frames = size_t(clip->frameCount());
    if (frames == 0) return handle;  // nothing to hear: never playing, as on the game clock
    // Before the device opens, a clip left for later stays so: startDevice makes it.
    const int16_t* samples = waiting && clip->waiting() ? nullptr : clip->ready().samples.data();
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
    v.samples = samples;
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
    if (silent) {
        silent->stop(silentHandle(handle));
        silentHandles.erase(handle);
        return;
    }
    Locked lock(device);
    if (Voice* v = voiceOf(handle)) {
        v->playing = false;
        v->handle = 0;
    }
}

bool SdlAudio::isPlaying(int handle) const {
    if (silent) return silent->isPlaying(silentHandle(handle));
    Locked lock(device);
    return voiceOf(handle) != nullptr;
}

void SdlAudio::setVolume(int handle, float volume) {
    if (silent) return silent->setVolume(silentHandle(handle), volume);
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
    if (silent) return silent->setPaused(p);
    applyPauses();
}

void SdlAudio::setGamePause(GamePause p) {
    gamePause = p;
    if (silent) return silent->setGamePause(p);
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

std::unique_ptr<AudioBackend> makeSdlAudioOpenedLater(const Clock& clock, Reports& reports,
                                                      bool mute, bool clipsAtLoad) {
    if (mute) return std::make_unique<NullAudio>(clock);
    return std::make_unique<SdlAudio>(clock, reports, clipsAtLoad);
}

}  // namespace vr
