#pragma once
// Every sound of the game is synthesised at load from a small JSON document, so the game ships no
// recorded audio. The same document always gives the same samples (noise is seeded).
//
// Every document is an object with "kind". Times are seconds, frequencies Hz (20..20000), volumes
// and levels 0..1; durations must be > 0 and <= 60. Keys not listed are errors, absent keys take
// the default shown.
//
// "tone": one oscillator.
//   wave      "sine" | "square" | "triangle" | "saw"                    default "sine"
//   frequency constant pitch                                            default 440
//   sweep     [startHz, endHz] instead of frequency
//   curve     "exponential" | "linear": how the sweep moves             default "exponential"
//   duration  required
//   volume                                                             default 0.8
//   envelope  {attack, decay, sustain, release}                         default {0.005, 0, 1, 0.05}
//   vibrato   {rate: Hz 0..50 (default 5), depth: semitones 0..12 (default 0.3)}; absent = none
//
// "noise": a burst of noise, for hurt, hit and puff sounds.
//   cutoff    low-pass cutoff; absent = white noise. Peaks are normalised before volume applies.
//   duration  required
//   volume                                                             default 0.8
//   envelope                                                            default {0.002, 0, 1, 0.05}
//   seed      whole number 0..2147483647                                default 1
//
// "sequence": a music loop whose length is the longest track's summed beats at the tempo.
//   bpm       20..400, required
//   volume    master volume                                             default 0.8
//   tracks    [{wave, volume (default 0.5), envelope, vibrato, notes}]
//   drums     {volume (default 0.5), cutoff, envelope (default {0.001, 0.12, 0, 0.02}), seed,
//   notes} notes     each "C4" (one beat) or ["A#3", beats]; names are A-G, optional # or b, octave
//   0-9;
//             "-" is a rest. Drum notes are "x" (a hit) or "-". Beats are > 0 and <= 64.
//   A note's envelope fits inside its own length, so nothing rings past the loop end and the loop
//   repeats without a seam.
//
// "layers": several documents mixed, each element may carry "offset" (start time, default 0).
//   layers    [document, ...], required
//   volume                                                             default 1
//
// envelope: attack and decay are the times to full level and then down to the sustain level; the
// release is the last part of the sound (or of a note), falling to silence on the last sample. When
// attack + decay + release are longer than the sound they are shortened in proportion. A few
// milliseconds of attack and release are always kept so no sound clicks.
//
// Mixes pass through a soft limiter: loud sums bend towards full scale instead of wrapping.
//
// Example: {"kind": "tone", "wave": "square", "sweep": [300, 900], "duration": 0.25,
//           "envelope": {"attack": 0.01, "decay": 0.05, "sustain": 0.6, "release": 0.1}}
#include <string>

#include <nlohmann/json.hpp>

#include "platform/content/AudioClip.h"

namespace vr {

// Builds a clip from parameters. A bad document throws ContentError naming `file` and the JSON
// pointer of the offending value, written under `basePath` (e.g. "/clips/jump" + "/sweep/0").
AudioClipRef synthesizeClip(const std::string& name, const nlohmann::json& params,
                            const std::string& file = "", const std::string& basePath = "");

// The same clip, read, checked and measured now, its samples made when first asked for
// (AudioClip::ready()): a game with no sound to hear never holds them. Throws as synthesizeClip
// does, at once.
AudioClipRef synthesizeClipLater(const std::string& name, const nlohmann::json& params,
                                 const std::string& file = "", const std::string& basePath = "");

}  // namespace vr
