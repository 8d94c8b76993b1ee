/*
 * Decides which pauses hold a sound, times sounds without a device, and drives whichever backend
 * the scene offers from a component. A silent voice stores its start on its own clock; its end and
 * position are worked out from now() when asked for, so nothing has to be ticked. Both pause
 * setters feed standFor(), whose totals now() takes off real time. The component keeps one handle,
 * -1 for none, and reaches the backend as a scene service.
 */
#include "platform/audio/AudioSource.h"

#include <cmath>

#include "platform/content/AudioClip.h"
#include "platform/core/Clock.h"
#include "platform/scene/Scene.h"

namespace vr {

bool standsStill(SoundClock clock, GamePause pause) {
    switch (clock) {
        case SoundClock::Game:
            return pause.menu || pause.other;
        case SoundClock::Menus:
            return pause.other;
        case SoundClock::Ui:
            return false;
    }
    return false;
}

double NullAudio::now(SoundClock c) const {
    if (c == SoundClock::Game) return clock.timePrecise();
    return clock.realTimePrecise() - stoodFor(c);
}

double NullAudio::stoodFor(SoundClock c) const {
    const Stand& s = c == SoundClock::Menus ? menusStand : uiStand;
    // A hold still going on counts up to this moment, so now() stays put during it. Held from 10
    // to 14 and asked at 15, a clock reads 15 - 4 = 11.
    return s.total + (s.on ? clock.realTimePrecise() - s.since : 0);
}

void NullAudio::standFor(Stand& stand, bool on) {
    // A repeat of the same state must leave `since` alone, or the time already stood would be
    // lost.
    if (on == stand.on) return;
    const double t = clock.realTimePrecise();
    if (on)
        stand.since = t;
    else
        stand.total += t - stand.since;
    stand.on = on;
}

bool NullAudio::ended(const Voice& v) const {
    return !v.loop && now(v.clock) >= v.start + v.length;
}

const NullAudio::Voice* NullAudio::voice(int handle) const {
    for (const Voice& v : playing)
        if (v.handle == handle) return ended(v) ? nullptr : &v;
    return nullptr;
}

int NullAudio::play(const AudioClipRef& clip, bool loop, float volume, SoundClock c) {
    // Voices that ran out are dropped here, at the next play; until then voice() hides them.
    std::erase_if(playing, [&](const Voice& v) { return ended(v); });
    const Voice v{nextHandle++, clip->name, volume, loop, c, now(c), double(clip->length())};
    playing.push_back(v);
    recent.push_back(v);
    if (recent.size() > kKeptPlays) recent.pop_front();
    return v.handle;
}

void NullAudio::stop(int handle) {
    std::erase_if(playing, [&](const Voice& v) { return v.handle == handle; });
}

bool NullAudio::isPlaying(int handle) const {
    return voice(handle) != nullptr;
}

void NullAudio::setVolume(int handle, float volume) {
    for (Voice& v : playing)
        if (v.handle == handle && !ended(v)) v.volume = volume;
}

double NullAudio::position(int handle) const {
    const Voice* v = voice(handle);
    if (!v) return 0;
    const double in = now(v->clock) - v->start;
    return v->loop && v->length > 0 ? std::fmod(in, v->length) : in;
}

bool NullAudio::standing(int handle) const {
    const Voice* v = voice(handle);
    if (!v) return false;
    // As a mixer told the same would have it; the game's sounds keep time by the game clock,
    // which stands in the same pauses.
    return devicePaused || standsStill(v->clock, gamePause);
}

void NullAudio::setPaused(bool paused) {
    devicePaused = paused;
    // Works out both stands again with the new device flag.
    setGamePause(gamePause);
}

void NullAudio::setGamePause(GamePause pause) {
    gamePause = pause;
    standFor(menusStand, devicePaused || standsStill(SoundClock::Menus, pause));
    standFor(uiStand, devicePaused || standsStill(SoundClock::Ui, pause));
}

void AudioSource::play() {
    AudioBackend& audio = object().scene().service<AudioBackend>();
    if (handle >= 0) audio.stop(handle);
    // Cleared before the clip check, so a failure leaves no handle to a sound already stopped.
    handle = -1;
    if (!clip) failContent("audio source on \"" + object().name() + "\" has no clip");
    handle = audio.play(clip, loop, mixedVolume(), clock);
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
