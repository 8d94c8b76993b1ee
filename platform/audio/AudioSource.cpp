/*
 * Starts and stops a source's sound through the scene's AudioBackend service, and supplies a
 * backend that only keeps time. A source holds one handle, -1 for none, and its calls to the
 * backend go through it. NullAudio compares the game clock with a voice's start and length.
 */
#include "platform/audio/AudioSource.h"

#include "platform/content/AudioClip.h"
#include "platform/core/Clock.h"
#include "platform/scene/Scene.h"

namespace vr {

int NullAudio::play(const AudioClipRef& clip, bool loop, float) {
    // Voices are appended and never removed, so a handle, being an index, stays valid: the third
    // play returns 2.
    voices.push_back({clock.timePrecise(), double(clip->length()), loop, false});
    return int(voices.size()) - 1;
}

void NullAudio::stop(int handle) {
    if (handle >= 0 && size_t(handle) < voices.size()) voices[size_t(handle)].stopped = true;
}

bool NullAudio::isPlaying(int handle) const {
    if (handle < 0 || size_t(handle) >= voices.size()) return false;
    const Voice& v = voices[size_t(handle)];
    if (v.stopped) return false;
    return v.loop || clock.timePrecise() < v.start + v.length;
}

void AudioSource::play() {
    AudioBackend& audio = object().scene().service<AudioBackend>();
    if (handle >= 0) audio.stop(handle);
    // Cleared before the clip check, so a failure there leaves no handle to the stopped sound.
    handle = -1;
    if (!clip) failContent("audio source on \"" + object().name() + "\" has no clip");
    handle = audio.play(clip, loop, mixedVolume());
}

float AudioSource::mixedVolume() const {
    const AudioMix* mix = object().scene().services().find<AudioMix>();
    return mix ? volume * (music ? mix->music : mix->effects) : volume;
}

void AudioSource::applyMix() {
    if (handle >= 0) object().scene().service<AudioBackend>().setVolume(handle, mixedVolume());
}

void AudioSource::stop() {
    if (handle >= 0) object().scene().service<AudioBackend>().stop(handle);
    handle = -1;
}

bool AudioSource::isPlaying() const {
    return handle >= 0 && object().scene().service<AudioBackend>().isPlaying(handle);
}

void AudioSource::onEnable() {
    if (playWhenCreated && clip && handle < 0) play();
}

void AudioSource::onDisable() {
    if (hasOwner()) stop();
}

}  // namespace vr
