#include "platform/content/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/JsonReader.h"

namespace vr {
namespace {

using nlohmann::json;

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxSeconds = 60;
// Shortest attack and release kept on every sound: enough to avoid a click, too short to hear.
constexpr double kMinAttack = 0.001;
constexpr double kMinRelease = 0.004;

// A bound on a number read from a document, with the words used when it is broken.
struct Range {
    double lo;
    double hi;
    bool loOpen;
    const char* unit;
};

constexpr Range kDuration{0, kMaxSeconds, true, " s"};
constexpr Range kTime{0, kMaxSeconds, false, " s"};
constexpr Range kFrequency{20, 20000, false, " Hz"};
constexpr Range kLevel{0, 1, false, ""};
constexpr Range kVibratoRate{0, 50, true, " Hz"};
constexpr Range kSemitones{0, 12, false, " semitones"};
constexpr Range kBpm{20, 400, false, " bpm"};
constexpr Range kBeats{0, 64, true, " beats"};

std::string show(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// One object or value of the document and where it sits, so every complaint names its place.
class Reader {
public:
    Reader(const json& value, const std::string& file, std::string path)
        : value(value), file(file), path(std::move(path)) {}

    const json& value;
    const std::string& file;
    std::string path;

    [[noreturn]] void fail(const std::string& problem) const {
        throw ContentError(file, path, problem);
    }

    Reader member(std::string_view key) const {
        return Reader(value.at(std::string(key)), file, jsonPathJoin(path, std::string(key)));
    }
    Reader element(size_t i) const {
        return Reader(value.at(i), file, path + "/" + std::to_string(i));
    }
    bool has(std::string_view key) const { return value.contains(std::string(key)); }

    void expectObject() const {
        if (!value.is_object()) fail("must be an object");
    }
    void expectArray() const {
        if (!value.is_array()) fail("must be an array");
    }

    void allowOnly(std::initializer_list<std::string_view> keys, bool withOffset = false) const {
        for (const auto& item : value.items()) {
            const std::string& key = item.key();
            bool known = std::find(keys.begin(), keys.end(), key) != keys.end() ||
                         (withOffset && key == "offset");
            if (!known) member(key).fail("unknown key \"" + key + "\"");
        }
    }

    double asNumber(const Range& r) const {
        if (!value.is_number()) fail("must be a number");
        double v = value.get<double>();
        bool low = r.loOpen ? v <= r.lo : v < r.lo;
        if (low || v > r.hi) {
            std::string bound = r.loOpen ? "> " + show(r.lo) + " and <= " + show(r.hi)
                                         : "in " + show(r.lo) + ".." + show(r.hi);
            fail("must be " + bound + r.unit + " (got " + show(v) + ")");
        }
        return v;
    }
    double number(std::string_view key, double fallback, const Range& r) const {
        return has(key) ? member(key).asNumber(r) : fallback;
    }
    double required(std::string_view key, const Range& r) const {
        if (!has(key)) fail("missing key \"" + std::string(key) + "\"");
        return member(key).asNumber(r);
    }

    std::string asString() const {
        if (!value.is_string()) fail("must be a string");
        return value.get<std::string>();
    }
    // The index of the chosen word in `options`.
    int choice(std::string_view key, std::initializer_list<std::string_view> options) const {
        if (!has(key)) return 0;
        Reader m = member(key);
        std::string word = m.asString();
        int i = 0;
        std::string list;
        for (std::string_view o : options) {
            if (word == o) return i;
            list += (i ? ", " : "") + std::string(o);
            ++i;
        }
        m.fail("unknown " + std::string(key) + " \"" + word + "\" (expected " + list + ")");
    }
};

// Deterministic on every platform (std distributions are not), which keeps content reproducible.
class NoiseSource {
public:
    explicit NoiseSource(uint64_t seed) : state(seed) {}
    float next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return float(z >> 40) * (2.0f / 16777216.0f) - 1.0f;
    }

private:
    uint64_t state;
};

struct Envelope {
    double attack = 0.005;
    double decay = 0;
    double sustain = 1;
    double release = 0.05;
};

// The envelope laid over a span of frames; gain is 0 on the first and the last frame.
class EnvelopeShape {
public:
    EnvelopeShape(const Envelope& e, size_t frames)
        : end(frames > 1 ? double(frames - 1) / kRate : 0),
          attack(std::max(e.attack, kMinAttack)),
          decay(e.decay),
          release(std::max(e.release, kMinRelease)),
          sustain(e.sustain) {
        double total = attack + decay + release;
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
        if (t < attack)
            level = t / attack;
        else if (t < attack + decay)
            level = 1 - (1 - sustain) * (t - attack) / decay;
        double releaseStart = end - release;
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

enum class Wave { Sine, Square, Triangle, Saw };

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
    EnvelopeShape shape(v.envelope, frames);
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
        if (v.vibratoDepth > 0)
            hz *= std::exp2(v.vibratoDepth * std::sin(2 * kPi * v.vibratoRate * t) / 12);
        out[first + i] += float(v.volume * shape.at(t) * oscillate(v.wave, phase));
        phase += hz / kRate;
        phase -= std::floor(phase);
    }
}

// Noise scaled so its loudest sample is full scale, so volume means the same with any cutoff.
std::vector<float> noiseStream(size_t frames, uint64_t seed, std::optional<double> cutoff) {
    NoiseSource source(seed);
    std::vector<float> out(frames);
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
    if (peak > 0)
        for (float& s : out) s /= peak;
    return out;
}

size_t framesFor(double seconds) {
    return std::max<size_t>(1, size_t(std::lround(seconds * kRate)));
}

Envelope readEnvelope(const Reader& doc, Envelope e) {
    if (!doc.has("envelope")) return e;
    Reader r = doc.member("envelope");
    r.expectObject();
    r.allowOnly({"attack", "decay", "sustain", "release"});
    e.attack = r.number("attack", e.attack, kTime);
    e.decay = r.number("decay", e.decay, kTime);
    e.sustain = r.number("sustain", e.sustain, kLevel);
    e.release = r.number("release", e.release, kTime);
    return e;
}

Wave readWave(const Reader& doc) {
    return Wave(doc.choice("wave", {"sine", "square", "triangle", "saw"}));
}

void readVibrato(const Reader& doc, Voice& v) {
    if (!doc.has("vibrato")) return;
    Reader r = doc.member("vibrato");
    r.expectObject();
    r.allowOnly({"rate", "depth"});
    v.vibratoRate = r.number("rate", 5, kVibratoRate);
    v.vibratoDepth = r.number("depth", 0.3, kSemitones);
}

uint64_t readSeed(const Reader& doc) {
    if (!doc.has("seed")) return 1;
    Reader r = doc.member("seed");
    bool whole = r.value.is_number_unsigned() ||
                 (r.value.is_number_integer() && r.value.get<int64_t>() >= 0);
    if (!whole) r.fail("must be a whole number >= 0");
    return r.value.get<uint64_t>();
}

std::optional<double> readCutoff(const Reader& doc) {
    if (!doc.has("cutoff")) return std::nullopt;
    return doc.member("cutoff").asNumber(kFrequency);
}

std::vector<float> renderDocument(const Reader& doc, bool inLayer);

std::vector<float> renderTone(const Reader& doc, bool inLayer) {
    doc.allowOnly({"kind", "wave", "frequency", "sweep", "curve", "duration", "volume", "envelope",
                   "vibrato"},
                  inLayer);
    Voice v;
    v.wave = readWave(doc);
    v.startHz = v.endHz = doc.number("frequency", 440, kFrequency);
    if (doc.has("sweep")) {
        Reader sweep = doc.member("sweep");
        if (doc.has("frequency")) sweep.fail("give either frequency or sweep, not both");
        if (!sweep.value.is_array() || sweep.value.size() != 2)
            sweep.fail("must be [startHz, endHz]");
        v.startHz = sweep.element(0).asNumber(kFrequency);
        v.endHz = sweep.element(1).asNumber(kFrequency);
    }
    v.exponential = doc.choice("curve", {"exponential", "linear"}) == 0;
    double duration = doc.required("duration", kDuration);
    v.volume = doc.number("volume", 0.8, kLevel);
    v.envelope = readEnvelope(doc, Envelope{});
    readVibrato(doc, v);

    std::vector<float> out(framesFor(duration));
    addVoice(out, 0, out.size(), v);
    return out;
}

std::vector<float> renderNoise(const Reader& doc, bool inLayer) {
    doc.allowOnly({"kind", "cutoff", "duration", "volume", "envelope", "seed"}, inLayer);
    std::optional<double> cutoff = readCutoff(doc);
    double duration = doc.required("duration", kDuration);
    double volume = doc.number("volume", 0.8, kLevel);
    Envelope envelope = readEnvelope(doc, Envelope{.attack = 0.002});
    std::vector<float> out = noiseStream(framesFor(duration), readSeed(doc), cutoff);
    EnvelopeShape shape(envelope, out.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] *= float(volume * shape.at(double(i) / kRate));
    return out;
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
    return n + 12 * (name[at] - '0' + 1);
}

std::vector<Step> readSteps(const Reader& track, bool drums) {
    if (!track.has("notes")) track.fail("missing key \"notes\"");
    Reader notes = track.member("notes");
    notes.expectArray();
    std::vector<Step> steps;
    for (size_t i = 0; i < notes.value.size(); ++i) {
        Reader item = notes.element(i);
        Step step;
        std::optional<Reader> nameAt;
        if (item.value.is_string()) {
            nameAt.emplace(item);
        } else if (item.value.is_array() && item.value.size() == 2) {
            nameAt.emplace(item.element(0));
            step.beats = item.element(1).asNumber(kBeats);
        } else {
            item.fail(drums ? "must be \"x\", \"-\" or [hit, beats]"
                            : "must be a note name or [note, beats]");
        }
        std::string name = nameAt->asString();
        if (name == "-") {
            step.sounds = false;
        } else if (drums) {
            if (name != "x") nameAt->fail("bad hit \"" + name + "\" (expected x for a hit or -)");
            step.sounds = true;
        } else {
            std::optional<int> n = noteNumber(name);
            if (!n)
                nameAt->fail("bad note name \"" + name +
                             "\" (expected A-G, optional # or b, and an octave, e.g. C4 or A#3; "
                             "or - for a rest)");
            step.sounds = true;
            step.hz = 440 * std::exp2((*n - 69) / 12.0);
            if (step.hz < kFrequency.lo || step.hz > kFrequency.hi)
                nameAt->fail("note " + name + " is " + show(step.hz) +
                             " Hz; notes must be in 20..20000 Hz");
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

std::vector<float> renderSequence(const Reader& doc, bool inLayer) {
    doc.allowOnly({"kind", "bpm", "volume", "tracks", "drums"}, inLayer);
    double bpm = doc.required("bpm", kBpm);
    double volume = doc.number("volume", 0.8, kLevel);

    struct Track {
        Voice voice;
        std::vector<Step> steps;
    };
    std::vector<Track> tracks;
    if (doc.has("tracks")) {
        Reader list = doc.member("tracks");
        list.expectArray();
        for (size_t i = 0; i < list.value.size(); ++i) {
            Reader t = list.element(i);
            t.expectObject();
            t.allowOnly({"wave", "volume", "envelope", "vibrato", "notes"});
            Track track;
            track.voice.wave = readWave(t);
            track.voice.volume = t.number("volume", 0.5, kLevel);
            track.voice.envelope = readEnvelope(t, Envelope{});
            readVibrato(t, track.voice);
            track.steps = readSteps(t, false);
            tracks.push_back(std::move(track));
        }
    }

    std::optional<Reader> drums;
    std::vector<Step> hits;
    if (doc.has("drums")) {
        drums.emplace(doc.member("drums"));
        drums->expectObject();
        drums->allowOnly({"volume", "cutoff", "envelope", "seed", "notes"});
        hits = readSteps(*drums, true);
    }

    double beats = totalBeats(hits);
    for (const Track& t : tracks) beats = std::max(beats, totalBeats(t.steps));
    if (beats <= 0) doc.fail("has no notes");
    double secondsPerBeat = 60 / bpm;
    if (beats * secondsPerBeat > kMaxSeconds)
        doc.fail("loop is " + show(beats * secondsPerBeat) + " s long; at most 60 s");

    std::vector<float> out(framesFor(beats * secondsPerBeat));
    auto frameAt = [&](double beat) {
        return std::min(out.size(), size_t(std::lround(beat * secondsPerBeat * kRate)));
    };
    for (Track& t : tracks) {
        double beat = 0;
        for (const Step& s : t.steps) {
            size_t first = frameAt(beat), last = frameAt(beat + s.beats);
            beat += s.beats;
            if (!s.sounds) continue;
            t.voice.startHz = t.voice.endHz = s.hz;
            addVoice(out, first, last - first, t.voice);
        }
    }
    if (drums) {
        double drumVolume = drums->number("volume", 0.5, kLevel);
        Envelope envelope = readEnvelope(*drums, Envelope{0.001, 0.12, 0, 0.02});
        std::vector<float> noise = noiseStream(out.size(), readSeed(*drums), readCutoff(*drums));
        double beat = 0;
        for (const Step& s : hits) {
            size_t first = frameAt(beat), last = frameAt(beat + s.beats);
            beat += s.beats;
            if (!s.sounds) continue;
            EnvelopeShape shape(envelope, last - first);
            for (size_t i = first; i < last; ++i)
                out[i] += float(drumVolume * shape.at(double(i - first) / kRate) * noise[i]);
        }
    }
    for (float& s : out) s *= float(volume);
    return out;
}

std::vector<float> renderLayers(const Reader& doc, bool inLayer) {
    doc.allowOnly({"kind", "layers", "volume"}, inLayer);
    double volume = doc.number("volume", 1, kLevel);
    if (!doc.has("layers")) doc.fail("missing key \"layers\"");
    Reader list = doc.member("layers");
    list.expectArray();
    if (list.value.empty()) list.fail("has no layers");
    std::vector<float> out;
    for (size_t i = 0; i < list.value.size(); ++i) {
        Reader layer = list.element(i);
        layer.expectObject();
        double offset = layer.number("offset", 0, kTime);
        std::vector<float> part = renderDocument(layer, true);
        size_t first = size_t(std::lround(offset * kRate));
        if (double(first + part.size()) > kMaxSeconds * kRate + 1)
            layer.fail("ends at " + show(offset + double(part.size()) / kRate) +
                       " s; clips are at most 60 s");
        out.resize(std::max(out.size(), first + part.size()), 0.0f);
        for (size_t j = 0; j < part.size(); ++j) out[first + j] += float(volume) * part[j];
    }
    return out;
}

std::vector<float> renderDocument(const Reader& doc, bool inLayer) {
    if (!doc.value.is_object()) doc.fail("must be an object with a \"kind\"");
    if (!doc.has("kind")) doc.fail("missing key \"kind\"");
    Reader kindAt = doc.member("kind");
    std::string kind = kindAt.asString();
    if (kind == "tone") return renderTone(doc, inLayer);
    if (kind == "noise") return renderNoise(doc, inLayer);
    if (kind == "sequence") return renderSequence(doc, inLayer);
    if (kind == "layers") return renderLayers(doc, inLayer);
    kindAt.fail("unknown kind \"" + kind + "\" (expected tone, noise, sequence or layers)");
}

// Linear up to the knee, then bends smoothly towards full scale; never reaches past it.
float softClip(float x) {
    constexpr float kKnee = 0.7f;
    float m = std::fabs(x);
    if (m <= kKnee) return x;
    float bent = kKnee + (1 - kKnee) * std::tanh((m - kKnee) / (1 - kKnee));
    return std::copysign(bent, x);
}

}  // namespace

AudioClipRef synthesizeClip(const std::string& name, const nlohmann::json& params,
                            const std::string& file, const std::string& basePath) {
    std::vector<float> mono = renderDocument(Reader(params, file, basePath), false);
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->samples.resize(mono.size() * AudioClip::kChannels);
    for (size_t i = 0; i < mono.size(); ++i) {
        auto v = int16_t(std::lround(softClip(mono[i]) * 32767.0f));
        for (int c = 0; c < AudioClip::kChannels; ++c)
            clip->samples[i * AudioClip::kChannels + c] = v;
    }
    return clip;
}

}  // namespace vr
