/*
 * Turns a JSON sound document into mono 16-bit samples for an AudioClip. renderDocument picks a
 * renderer by "kind"; that renderer reads its keys, calls finish, and then returns either just the
 * frame count or the float samples too. A layers document goes back to renderDocument once per
 * part and mixes the results. The floats may pass full scale on the way; synthesizeSamples bends
 * them back once, at the very end, and rounds them to integers. synthesizeClip runs this whole
 * path at once, while synthesizeClipLater runs it for the length and leaves the samples to a
 * second reading.
 */
#include "platform/content/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/JsonReader.h"

namespace vr {
namespace {

using nlohmann::json;

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kPi = 3.14159265358979323846;
// The limit on a duration, an envelope time, an offset and a finished clip alike. The messages in
// renderSequence and renderLayers spell out 60 s by hand, so they have to be changed along with
// it.
constexpr double kMaxSeconds = 60;
// Shortest attack and release kept on every sound: enough to avoid a click, too short to hear.
constexpr double kMinAttack = 0.001;
constexpr double kMinRelease = 0.004;

// The open lower end refuses 0 itself, while kTime below takes it: an attack or an offset of 0 is
// fine, a clip of no length is not.
constexpr Range kDuration{.lo = 0, .hi = kMaxSeconds, .loOpen = true, .unit = " s"};
constexpr Range kTime{.lo = 0, .hi = kMaxSeconds, .unit = " s"};
constexpr Range kFrequency{.lo = 20, .hi = 20000, .unit = " Hz"};
constexpr Range kLevel{.lo = 0, .hi = 1};
constexpr Range kVibratoRate{.lo = 0, .hi = 50, .loOpen = true, .unit = " Hz"};
constexpr Range kSemitones{.lo = 0, .hi = 12, .unit = " semitones"};
constexpr Range kBpm{.lo = 20, .hi = 400, .unit = " bpm"};
constexpr Range kBeats{.lo = 0, .hi = 64, .loOpen = true, .unit = " beats"};
constexpr Range kSeed{.lo = 0, .hi = std::numeric_limits<int>::max()};

std::string show(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);  // as a stream writes it
    return text;
}

// The list at `key`, which must be there.
const json& requiredList(JsonReader& r, const std::string& key) {
    if (!r.has(key)) r.fail(key, "missing field");
    return r.list(key);
}

// Deterministic on every platform (std distributions are not), which keeps content reproducible.
class NoiseSource {
public:
    explicit NoiseSource(uint64_t seed) : state(seed) {}
    float next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 24 bits fit a float exactly. They are scaled to -1 up to just under 1: 0 gives
        // -1, 8388608 gives 0 and 16777215 gives about 0.9999999.
        return float(z >> 40) * (2.0f / 16777216.0f) - 1.0f;
    }

private:
    uint64_t state;
};

// Times in seconds around a sustain level of 0 to 1. renderSequence fills one by position for the
// drums, so the order of the fields matters.
struct Envelope {
    double attack = 0.005;
    double decay = 0;
    double sustain = 1;
    double release = 0.05;
};

// The envelope laid over a span of frames; gain is 0 on the first and the last frame.
class EnvelopeShape {
public:
    // `end` is the time of the last frame, not the length, which lets the release reach 0 exactly
    // on that frame. With one frame or none it is 0, and at() then answers 0 before it can divide
    // by anything.
    EnvelopeShape(const Envelope& e, size_t frames)
        : end(frames > 1 ? double(frames - 1) / kRate : 0),
          attack(std::max(e.attack, kMinAttack)),
          decay(e.decay),
          release(std::max(e.release, kMinRelease)),
          sustain(e.sustain) {
        double total = attack + decay + release;
        // Stages too long for the sound shrink by one factor and keep their proportions. The
        // defaults add up to 0.055 s; in a sound whose last frame is at 0.011 s, k is 0.2, so the
        // attack becomes 0.001 s and the release 0.01 s.
        if (total > end) {
            double k = end / total;
            attack *= k;
            decay *= k;
            release *= k;
        }
    }
    double at(double t) const {
        if (end <= 0 || t <= 0 || t >= end) return 0;
        double level = sustain;
        // With attack 0.01, decay 0.05 and sustain 0.6, the level at 0.035 s is 1 - 0.4 * 0.025 /
        // 0.05 = 0.8. A decay of 0 never reaches its division, because no t is past the attack and
        // still below attack + 0.
        if (t < attack)
            level = t / attack;
        else if (t < attack + decay)
            level = 1 - (1 - sustain) * (t - attack) / decay;
        double releaseStart = end - release;
        // The release is measured back from the end. Taking the smaller level keeps it from
        // lifting a sound that is already quieter, should rounding make the stages overlap by a
        // hair.
        if (t > releaseStart) level = std::min(level, sustain * (end - t) / release);
        return level;
    }

private:
    double end;
    double attack;
    double decay;
    double release;
    double sustain;
};

// The order must match the list of names in readWave, which casts the index of the chosen name to
// this type.
enum class Wave { Sine, Square, Triangle, Saw };

// What addVoice needs for one stretch of sound. Equal startHz and endHz give a steady pitch;
// startHz must be above 0, since an exponential sweep divides by it.
struct Voice {
    Wave wave = Wave::Sine;
    double startHz = 440;
    double endHz = 440;
    bool exponential = true;
    double vibratoRate = 0;
    double vibratoDepth = 0;  // semitones; 0 is none
    Envelope envelope;
    double volume = 0.8;
};

// Takes the phase in cycles, from 0 up to but not including 1. Triangle goes through 1 at 0.25, 0
// at 0.5 and -1 at 0.75; saw climbs towards 1, drops to -1 at 0.5 and is back near 0 when the
// cycle ends.
double oscillate(Wave wave, double phase) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(2 * kPi * phase);
        case Wave::Square:
            return phase < 0.5 ? 1 : -1;
        case Wave::Triangle:
            return phase < 0.25 ? 4 * phase : phase < 0.75 ? 2 - 4 * phase : 4 * phase - 4;
        case Wave::Saw:
            return phase < 0.5 ? 2 * phase : 2 * phase - 2;
    }
    return 0;
}

// Adds the voice over frames [first, first + frames) of `out`.
void addVoice(std::vector<float>& out, size_t first, size_t frames, const Voice& v) {
    // Nothing here checks `out` against first + frames: the caller has to have sized it. Zero
    // frames write nothing, which can happen for a step too short to fill a frame.
    EnvelopeShape shape(v.envelope, frames);
    // Counting the gaps between frames, not the frames, puts the last frame on endHz; the fallback
    // of 1 avoids dividing by 0.
    double span = frames > 1 ? double(frames - 1) : 1;
    double phase = 0;
    // An exponential sweep multiplies the pitch by the same factor every sample; one pow per
    // voice instead of one per sample keeps loading the music quick.
    const double expStep = v.exponential ? std::pow(v.endHz / v.startHz, 1.0 / span) : 1.0;
    double expHz = v.startHz;
    for (size_t i = 0; i < frames; ++i) {
        double t = double(i) / kRate;
        double u = double(i) / span;
        double hz = v.exponential ? expHz : v.startHz + (v.endHz - v.startHz) * u;
        expHz *= expStep;
        // The depth is in semitones, twelve to the octave, and swings the pitch both ways: a depth
        // of 12 moves it between half and double. Only this frame's hz is bent, so the sweep in
        // expHz carries on undisturbed.
        if (v.vibratoDepth > 0)
            hz *= std::exp2(v.vibratoDepth * std::sin(2 * kPi * v.vibratoRate * t) / 12);
        out[first + i] += float(v.volume * shape.at(t) * oscillate(v.wave, phase));
        // Adding up hz / kRate, instead of computing the phase from t, keeps the wave continuous
        // while the pitch moves. Dropping the whole cycles holds the phase in the range oscillate
        // expects.
        phase += hz / kRate;
        phase -= std::floor(phase);
    }
}

// Noise scaled so its loudest sample is full scale, so volume means the same with any cutoff.
std::vector<float> noiseStream(size_t frames, uint64_t seed, std::optional<double> cutoff) {
    NoiseSource source(seed);
    std::vector<float> out(frames);
    // The smoothing factor of a one-pole low-pass: near 0 for a low cutoff, where the output
    // follows slowly, and closer to 1 for a high one.
    double a = cutoff ? 1 - std::exp(-2 * kPi * *cutoff / kRate) : 1;
    double y1 = 0, y2 = 0;
    float peak = 0;
    for (float& s : out) {
        double x = source.next();
        if (cutoff) {
            // Two one-pole stages: a gentle slope that still tames hiss.
            y1 += a * (x - y1);
            y2 += a * (y1 - y2);
            x = y2;
        }
        s = float(x);
        peak = std::max(peak, std::fabs(s));
    }
    // The peak is taken over the whole stream, so the same seed at another length can come out
    // scaled differently. A silent stream is left as it is, since it would be divided by 0.
    if (peak > 0)
        for (float& s : out) s /= peak;
    return out;
}

size_t framesFor(double seconds) {
    // Gives at least one frame, so a very short duration still makes a clip, though the envelope
    // silences that single frame.
    return std::max<size_t>(1, size_t(std::lround(seconds * kRate)));
}

// `e` comes in holding the caller's defaults, and a key left out keeps its own: {"attack": 0.01}
// leaves the release at 0.05 for a tone but at 0.02 for the drums.
Envelope readEnvelope(JsonReader& doc, Envelope e) {
    if (!doc.has("envelope")) return e;
    JsonReader r = doc.member("envelope");
    e.attack = r.number("attack", e.attack, kTime);
    e.decay = r.number("decay", e.decay, kTime);
    e.sustain = r.number("sustain", e.sustain, kLevel);
    e.release = r.number("release", e.release, kTime);
    r.finish();
    return e;
}

Wave readWave(JsonReader& doc) {
    return Wave(doc.choice("wave", {"sine", "square", "triangle", "saw"}, 0));
}

void readVibrato(JsonReader& doc, Voice& v) {
    if (!doc.has("vibrato")) return;
    JsonReader r = doc.member("vibrato");
    v.vibratoRate = r.number("rate", 5, kVibratoRate);
    v.vibratoDepth = r.number("depth", 0.3, kSemitones);
    r.finish();
}

uint64_t readSeed(JsonReader& doc) {
    return uint64_t(doc.integer("seed", 1, kSeed));
}

// An absent cutoff is kept apart from any number, because noiseStream then skips its filter
// entirely.
std::optional<double> readCutoff(JsonReader& doc) {
    if (!doc.has("cutoff")) return std::nullopt;
    return doc.number("cutoff", 0, kFrequency);
}

// A document's sound: its length in frames, and its samples unless only the length was asked
// for. Both come from the same reading, so a clip measured now and made later has the length
// it was measured at, and a bad document fails either way.
struct Sound {
    size_t frames = 0;
    std::vector<float> samples;  // `frames` values, or none when measured
};

// `depth` counts the layers clips this document sits in.
Sound renderDocument(JsonReader& doc, int depth, bool measure);

Sound renderTone(JsonReader& doc, bool measure) {
    Voice v;
    v.wave = readWave(doc);
    v.startHz = v.endHz = doc.number("frequency", 440, kFrequency);
    if (doc.has("sweep")) {
        // The frequency was read above with its default, so only has() can tell whether the
        // document really gave one.
        if (doc.has("frequency")) doc.fail("sweep", "give either frequency or sweep, not both");
        const json& sweep = doc.raw("sweep");
        if (!sweep.is_array() || sweep.size() != 2)
            doc.fail("sweep", "wrong type: expected a list of 2 numbers [startHz, endHz]");
        double* ends[] = {&v.startHz, &v.endHz};
        for (size_t i = 0; i < 2; ++i)
            *ends[i] =
                JsonReader::toNumber(sweep[i], kFrequency, doc.file(), doc.pathOf("sweep", i));
    }
    v.exponential = doc.choice("curve", {"exponential", "linear"}, 0) == 0;
    const double duration = doc.requiredNumber("duration", kDuration);
    v.volume = doc.number("volume", 0.8, kLevel);
    v.envelope = readEnvelope(doc, Envelope{});
    readVibrato(doc, v);
    doc.finish("a tone clip");
    if (measure) return {framesFor(duration), {}};

    std::vector<float> out(framesFor(duration));
    addVoice(out, 0, out.size(), v);
    // The braces evaluate left to right, so the size is read before the vector is moved away.
    return {out.size(), std::move(out)};
}

Sound renderNoise(JsonReader& doc, bool measure) {
    const std::optional<double> cutoff = readCutoff(doc);
    const double duration = doc.requiredNumber("duration", kDuration);
    const double volume = doc.number("volume", 0.8, kLevel);
    const Envelope envelope = readEnvelope(doc, Envelope{.attack = 0.002});
    const uint64_t seed = readSeed(doc);
    doc.finish("a noise clip");
    if (measure) return {framesFor(duration), {}};
    std::vector<float> out = noiseStream(framesFor(duration), seed, cutoff);
    EnvelopeShape shape(envelope, out.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] *= float(volume * shape.at(double(i) / kRate));
    return {out.size(), std::move(out)};
}

// One step of a track: a sounding note (or drum hit) or a rest, and its length in beats.
struct Step {
    bool sounds = false;
    double hz = 0;
    double beats = 1;
};

// MIDI-style note number of a name like "C4", "A#3" or "Bb2"; nullopt when it is not one.
std::optional<int> noteNumber(std::string_view name) {
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A..G from C
    if (name.size() < 2 || name.size() > 3 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    int n = kSemitone[name[0] - 'A'];
    size_t at = 1;
    if (name.size() == 3) {
        if (name[1] == '#')
            ++n;
        else if (name[1] == 'b')
            --n;
        else
            return std::nullopt;
        at = 2;
    }
    if (name[at] < '0' || name[at] > '9') return std::nullopt;
    // Octaves start at C, and C4 is 60: 0 + 12 * (4 + 1). A4 gives 9 + 60 = 69 and Bb2 gives 11 -
    // 1 + 36 = 46. Cb4 gives 59, the same as B3, since a flat may cross the octave's edge.
    return n + 12 * (name[at] - '0' + 1);
}

std::vector<Step> readSteps(JsonReader& track, bool drums) {
    const json& notes = requiredList(track, "notes");
    std::vector<Step> steps;
    for (size_t i = 0; i < notes.size(); ++i) {
        const std::string at = track.pathOf("notes", i);
        const json& item = notes[i];
        // `name` points into the document, at the item itself or at the first entry of a pair, and
        // nameAt follows it so that an error names the exact value.
        const json* name = &item;
        std::string nameAt = at;
        Step step;
        if (item.is_array() && item.size() == 2) {
            name = &item[0];
            nameAt = jsonPathJoin(at, "0");
            step.beats = JsonReader::toNumber(item[1], kBeats, track.file(), jsonPathJoin(at, "1"));
        } else if (!item.is_string()) {
            throw ContentError(track.file(), at,
                               drums ? "wrong type: expected \"x\", \"-\" or [hit, beats]"
                                     : "wrong type: expected a note name or [note, beats]");
        }
        // Always throws, and the code below counts on that: n is used without a further check once
        // a bad name has been refused.
        const auto bad = [&](const std::string& problem) {
            throw ContentError(track.file(), nameAt, problem);
        };
        if (!name->is_string()) bad("wrong type: expected text");
        const std::string text = name->get<std::string>();
        if (text == "-") {
            step.sounds = false;
        } else if (drums) {
            if (text != "x") bad("bad hit \"" + text + "\" (expected x for a hit or -)");
            step.sounds = true;
        } else {
            std::optional<int> n = noteNumber(text);
            if (!n)
                bad("bad note name \"" + text +
                    "\" (expected A-G, optional # or b, and an octave, e.g. C4 or A#3; or - for a "
                    "rest)");
            step.sounds = true;
            // Note 69 is A4 at 440 Hz, and twelve notes double the pitch: C4 is 440 * 2^(-9/12),
            // about 261.6 Hz.
            step.hz = 440 * std::exp2((*n - 69) / 12.0);
            // Only the bottom of the scale can fail: E0 at about 20.6 Hz passes and D#0 at about
            // 19.4 Hz does not, while the highest name, B#9, is still under 20000 Hz.
            if (!kFrequency.holds(step.hz))
                bad("note " + text + " is " + show(step.hz) + " Hz; notes must be " +
                    kFrequency.describe());
        }
        steps.push_back(step);
    }
    return steps;
}

double totalBeats(const std::vector<Step>& steps) {
    double sum = 0;
    for (const Step& s : steps) sum += s.beats;
    return sum;
}

Sound renderSequence(JsonReader& doc, bool measure) {
    const double bpm = doc.requiredNumber("bpm", kBpm);
    const double volume = doc.number("volume", 0.8, kLevel);

    struct Track {
        Voice voice;
        std::vector<Step> steps;
    };
    std::vector<Track> tracks;
    const json& trackList = doc.list("tracks");
    for (size_t i = 0; i < trackList.size(); ++i) {
        JsonReader t(trackList[i], doc.file(), doc.pathOf("tracks", i));
        Track track;
        track.voice.wave = readWave(t);
        track.voice.volume = t.number("volume", 0.5, kLevel);
        track.voice.envelope = readEnvelope(t, Envelope{});
        readVibrato(t, track.voice);
        track.steps = readSteps(t, false);
        t.finish("a track");
        tracks.push_back(std::move(track));
    }

    struct Drums {
        double volume = 0.5;
        // With a sustain of 0 a hit has died away by 0.121 s, however long its step lasts.
        Envelope envelope{0.001, 0.12, 0, 0.02};
        uint64_t seed = 1;
        std::optional<double> cutoff;
        std::vector<Step> hits;
    };
    std::optional<Drums> drums;
    if (doc.has("drums")) {
        JsonReader d = doc.member("drums");
        drums.emplace();
        drums->hits = readSteps(d, true);
        drums->volume = d.number("volume", drums->volume, kLevel);
        drums->envelope = readEnvelope(d, drums->envelope);
        drums->seed = readSeed(d);
        drums->cutoff = readCutoff(d);
        d.finish("the drums");
    }
    doc.finish("a sequence clip");

    // The longest part sets the loop, the drums included; a shorter one is not repeated but stays
    // silent until the loop ends. 16 beats at 120 bpm make 16 * 0.5 = 8 s.
    double beats = drums ? totalBeats(drums->hits) : 0;
    for (const Track& t : tracks) beats = std::max(beats, totalBeats(t.steps));
    // Each step is longer than 0 beats, so this catches only a sequence with no steps at all; one
    // made of rests passes and is silent.
    if (beats <= 0) doc.fail("", "has no notes");
    double secondsPerBeat = 60 / bpm;
    if (beats * secondsPerBeat > kMaxSeconds)
        doc.fail("", "loop is " + show(beats * secondsPerBeat) + " s long; at most 60 s");
    if (measure) return {framesFor(beats * secondsPerBeat), {}};

    std::vector<float> out(framesFor(beats * secondsPerBeat));
    // Turns a position counted from the loop's start into a frame. Rounding the running position,
    // not each length, keeps errors from piling up and makes a step end on the frame where the
    // next begins. The clamp keeps addVoice and the drum loop inside `out`.
    auto frameAt = [&](double beat) {
        return std::min(out.size(), size_t(std::lround(beat * secondsPerBeat * kRate)));
    };
    for (Track& t : tracks) {
        double beat = 0;
        for (const Step& s : t.steps) {
            size_t first = frameAt(beat), last = frameAt(beat + s.beats);
            beat += s.beats;
            if (!s.sounds) continue;
            // The track's one voice is reused and only its pitch changes; addVoice starts phase
            // and envelope afresh for each note. A rest has to be skipped before this, as its hz
            // is 0.
            t.voice.startHz = t.voice.endHz = s.hz;
            addVoice(out, first, last - first, t.voice);
        }
    }
    if (drums) {
        // One stream covers the loop, and each hit opens a window on it at its own place, so hits
        // differ slightly in sound. It is normalised as a whole, so a single hit may peak below
        // the drum volume.
        std::vector<float> noise = noiseStream(out.size(), drums->seed, drums->cutoff);
        double beat = 0;
        for (const Step& s : drums->hits) {
            size_t first = frameAt(beat), last = frameAt(beat + s.beats);
            beat += s.beats;
            if (!s.sounds) continue;
            EnvelopeShape shape(drums->envelope, last - first);
            for (size_t i = first; i < last; ++i)
                out[i] += float(drums->volume * shape.at(double(i - first) / kRate) * noise[i]);
        }
    }
    for (float& s : out) s *= float(volume);
    return {out.size(), std::move(out)};
}

// Layers in layers are a tree of mixes; a few levels are all any sound needs, and each level
// holds a whole clip's samples while the ones below it are made.
constexpr int kMaxLayerDepth = 8;

Sound renderLayers(JsonReader& doc, int depth, bool measure) {
    // The outermost document has depth 0, so layers may nest at depths 0 to 7, and a ninth level
    // fails.
    if (depth >= kMaxLayerDepth)
        doc.fail("", "layers nest deeper than " + std::to_string(kMaxLayerDepth) + " levels");
    const double volume = doc.number("volume", 1, kLevel);
    const json& list = requiredList(doc, "layers");
    if (list.empty()) doc.fail("layers", "has no layers");
    doc.finish("a layers clip");
    Sound out;
    for (size_t i = 0; i < list.size(); ++i) {
        JsonReader layer(list[i], doc.file(), doc.pathOf("layers", i));
        // Read here, so the layer's own document knows the key as well.
        const double offset = layer.number("offset", 0, kTime);
        const Sound part = renderDocument(layer, depth + 1, measure);
        size_t first = size_t(std::lround(offset * kRate));
        // Offset and length are each rounded by up to half a frame, so a part ending at exactly 60
        // s can come out one frame over. The + 1 lets it through.
        if (double(first + part.frames) > kMaxSeconds * kRate + 1)
            layer.fail("", "ends at " + show(offset + double(part.frames) / kRate) +
                               " s; clips are at most 60 s");
        // The clip runs to the end of its latest part, whatever the order of the list: 1 s at
        // offset 0.5 beside 1.2 s at offset 0 gives 1.5 s.
        out.frames = std::max(out.frames, first + part.frames);
        if (measure) continue;
        out.samples.resize(out.frames, 0.0f);
        for (size_t j = 0; j < part.samples.size(); ++j)
            out.samples[first + j] += float(volume) * part.samples[j];
    }
    return out;
}

// Passes `depth` to layers alone, the one kind that comes back here. A new kind needs a line here
// and a name in the message. The closing fail throws, so no return follows it.
Sound renderDocument(JsonReader& doc, int depth, bool measure) {
    const std::string kind = doc.requiredText("kind");
    if (kind == "tone") return renderTone(doc, measure);
    if (kind == "noise") return renderNoise(doc, measure);
    if (kind == "sequence") return renderSequence(doc, measure);
    if (kind == "layers") return renderLayers(doc, depth, measure);
    doc.fail("kind", "unknown sound kind \"" + kind + "\"; " +
                         JsonReader::oneOf({"tone", "noise", "sequence", "layers"}));
}

// Linear up to the knee, then bends smoothly towards full scale; never reaches past it.
float softClip(float x) {
    constexpr float kKnee = 0.7f;
    float m = std::fabs(x);
    if (m <= kKnee) return x;
    // The bend starts with the same slope as the straight part, so there is no corner at the knee.
    // An input of 1 gives 0.7 + 0.3 * tanh(1), about 0.928, and an input of 2 gives about 0.9999.
    float bent = kKnee + (1 - kKnee) * std::tanh((m - kKnee) / (1 - kKnee));
    return std::copysign(bent, x);
}

std::vector<int16_t> synthesizeSamples(const nlohmann::json& params, const std::string& file,
                                       const std::string& basePath) {
    JsonReader doc(params, file, basePath);
    const std::vector<float> mono = renderDocument(doc, 0, false).samples;
    static_assert(AudioClip::kChannels == 1, "the synthesiser makes one voice");
    std::vector<int16_t> samples(mono.size());
    // softClip stays within -1 to 1, so the scaled value fits 16 bits; without it a loud mix would
    // not.
    for (size_t i = 0; i < mono.size(); ++i)
        samples[i] = int16_t(std::lround(softClip(mono[i]) * 32767.0f));
    return samples;
}

}  // namespace

AudioClipRef synthesizeClip(const std::string& name, const nlohmann::json& params,
                            const std::string& file, const std::string& basePath) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->samples = synthesizeSamples(params, file, basePath);
    return clip;
}

AudioClipRef synthesizeClipLater(const std::string& name, const nlohmann::json& params,
                                 const std::string& file, const std::string& basePath) {
    JsonReader doc(params, file, basePath);
    const size_t frames = renderDocument(doc, 0, true).frames;
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    // The document is a few hundred bytes; the samples it stands for can be megabytes.
    clip->leaveSamplesFor(int(frames), [params, file, basePath] {
        // Can run after this function has returned, so the lambda holds its own copies of the
        // document and the names. It reads the document a second time, and the samples it makes
        // must match the frame count given above.
        return synthesizeSamples(params, file, basePath);
    });
    return clip;
}

}  // namespace vr
