/*
 * Turns JSON sound documents into clips of 16-bit samples and measures the result: length,
 * loudness, fade and pitch are worked out from the samples with peak() and pitchHz(), not compared
 * with stored audio. Malformed documents must end in a ContentError that names the file and the
 * JSON path. The last tests compare synthesizeClip(), which makes the samples at once, with
 * synthesizeClipLater(), which checks the document and knows the length at once but leaves the
 * samples until ready() is called.
 */
#include "platform/content/Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/content/ContentError.h"

namespace vr {
namespace {

using nlohmann::json;

constexpr int kRate = AudioClip::kSampleRate;

// The frame number serves directly as the index into the samples, which holds as long as a frame
// is a single sample.
int16_t sampleAt(const AudioClip& clip, int frame) {
    return clip.samples[size_t(frame)];
}

// The largest distance from zero in [from, to), or 0 for an empty range. It is kept as int because
// the magnitude of -32768 is 32768, which does not fit in 16 bits.
int peak(const AudioClip& clip, int from, int to) {
    int p = 0;
    for (int i = from; i < to; ++i) p = std::max(p, std::abs(int(sampleAt(clip, i))));
    return p;
}

// Pitch estimated from sign changes over [from, to); silent samples are
// skipped.
double pitchHz(const AudioClip& clip, int from, int to) {
    int crossings = 0;
    int lastSign = 0;
    for (int i = from; i < to; ++i) {
        int v = sampleAt(clip, i);
        int sign = (v > 0) - (v < 0);
        if (sign == 0) continue;
        // lastSign stays 0 until the first sample that is not silent, so the start of a sound is
        // not counted as a crossing. As zeros are skipped, a run of plus, zero, minus counts once.
        if (lastSign != 0 && sign != lastSign) ++crossings;
        lastSign = sign;
    }
    // A wave changes sign twice per cycle, hence the 2. At 1000 Hz a window of 50 ms holds about
    // 100 crossings, and 100 / (2 * 0.05) gives 1000. One crossing more or less moves that result
    // by 10 Hz.
    return crossings / (2.0 * (to - from) / kRate);
}

TEST(Synth, EveryKindHasItsLengthAndFadesToSilence) {
    struct Case {
        const char* label;
        const char* doc;
        double seconds;
    };
    // Lengths are worked out from the documents. A note without a length lasts one beat, so the
    // first sequence has 1 + 0.5 + 2.5 = 4 beats. In the second the drums' 6 beats outlast the
    // track's 2. The layers end at 0.1 + 0.3 = 0.4 s, later than the tone's 0.2 s. An envelope of
    // 0.4 s in all must not stretch a tone of 0.05 s.
    const Case cases[] = {
        {"tone", R"({"kind": "tone", "wave": "square", "frequency": 330, "duration": 0.25})", 0.25},
        {"envelope longer than the tone",
         R"({"kind": "tone", "duration": 0.05,
             "envelope": {"attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.2}})",
         0.05},
        {"noise", R"({"kind": "noise", "cutoff": 1500, "duration": 0.1})", 0.1},
        {"sequence",
         R"({"kind": "sequence", "bpm": 120,
             "tracks": [{"wave": "triangle", "notes": ["C4", ["-", 0.5], ["A#3", 2.5]]}]})",
         4 * 60.0 / 120},
        {"sequence as long as its longest track",
         R"({"kind": "sequence", "bpm": 90,
             "tracks": [{"notes": [["Eb4", 2]]}],
             "drums": {"notes": ["x", "-", ["x", 0.5], ["-", 0.5], "x", ["x", 2]]}})",
         6 * 60.0 / 90},
        {"layers",
         R"({"kind": "layers", "layers": [
                {"kind": "tone", "sweep": [800, 200], "duration": 0.2},
                {"kind": "noise", "duration": 0.3, "offset": 0.1}]})",
         0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AudioClipRef clip = synthesizeClip(c.label, json::parse(c.doc));
        int frames = clip->frameCount();
        ASSERT_EQ(frames, int(std::lround(c.seconds * kRate)));
        EXPECT_NEAR(clip->length(), c.seconds, 1.0 / kRate);
        EXPECT_EQ(clip->samples.size(), size_t(frames) * AudioClip::kChannels);

        int loudest = peak(*clip, 0, frames);
        // Without this a silent clip would pass the checks on its end.
        EXPECT_GT(loudest, 1000);
        EXPECT_EQ(sampleAt(*clip, frames - 1), 0);
        EXPECT_EQ(clip->samples.back(), 0);
        // The last 20 frames must already be quiet, so a clip that is loud until a single zero
        // sample at the end fails.
        EXPECT_LT(peak(*clip, frames - 20, frames), loudest * 0.15);
    }
}

TEST(Synth, SweepStartsAndEndsAtTheAskedPitch) {
    struct Case {
        const char* wave;
        double startHz;
        double endHz;
        const char* curve;
        double seconds;
    };
    const Case cases[] = {
        {"sine", 1000, 4000, "exponential", 2},
        {"triangle", 2000, 500, "linear", 4},
        {"saw", 300, 1200, "linear", 4},
    };
    // Short enough that the pitch hardly moves within it. The saw climbs 900 Hz in 4 s, about 11
    // Hz per window, so the mean over the first window is some 6 Hz above 300, inside the 15 Hz
    // allowed.
    const int window = kRate / 20;  // 50 ms
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        json doc = {{"kind", "tone"},
                    {"wave", c.wave},
                    {"sweep", {c.startHz, c.endHz}},
                    {"curve", c.curve},
                    {"duration", c.seconds},
                    {"envelope", {{"attack", 0.01}, {"release", 0.01}}}};
        AudioClipRef clip = synthesizeClip("sweep", doc);
        int frames = clip->frameCount();
        EXPECT_NEAR(pitchHz(*clip, 0, window), c.startHz, c.startHz * 0.05);
        EXPECT_NEAR(pitchHz(*clip, frames - window, frames), c.endHz, c.endHz * 0.05);
    }
}

TEST(Synth, NotesPlayAtTheirPitch) {
    const std::pair<const char*, double> cases[] = {
        {"A4", 440.0}, {"C5", 523.25}, {"A#3", 233.08}, {"Bb3", 233.08}, {"E2", 82.41}};
    for (const auto& [note, hz] : cases) {
        SCOPED_TRACE(note);
        // The explicit json::array calls keep the notes a list of lists. With bare braces, a list
        // of pairs that each begin with a string would become a JSON object.
        json doc = {
            {"kind", "sequence"},
            {"bpm", 60},
            {"tracks", {{{"wave", "sine"}, {"notes", json::array({json::array({note, 2})})}}}}};
        AudioClipRef clip = synthesizeClip(note, doc);
        // Two beats at 60 bpm last 2 s, and the middle second is measured, away from the start and
        // the fade. Neighbouring semitones are about 6% apart, so a tolerance of 2% still tells
        // them apart.
        EXPECT_NEAR(pitchHz(*clip, kRate / 2, kRate * 3 / 2), hz, hz * 0.02);
    }
}

TEST(Synth, LoudMixesSaturateInsteadOfWrapping) {
    json track = {
        {"wave", "square"}, {"volume", 1}, {"notes", json::array({json::array({"C5", 2})})}};
    json one = {{"kind", "sequence"}, {"bpm", 120}, {"volume", 1}, {"tracks", {track}}};
    json three = one;
    // Three identical tracks add up in step, so their sum keeps the sign of the single track at
    // each sample.
    three["tracks"] = {track, track, track};
    AudioClipRef single = synthesizeClip("one", one);
    AudioClipRef loud = synthesizeClip("three", three);
    ASSERT_EQ(single->samples.size(), loud->samples.size());
    // Wrapping would flip the sign: three times 20000 is 60000, which as a 16-bit number turns
    // into -5536, while saturating gives 32767. So each sample of the mix must keep its sign and
    // be at least as large as the single one.
    for (size_t i = 0; i < single->samples.size(); ++i) {
        int a = single->samples[i], b = loud->samples[i];
        // A silent sample has no sign to compare.
        if (a == 0) continue;
        ASSERT_EQ(a > 0, b > 0) << "sample " << i;
        ASSERT_GE(std::abs(b), std::abs(a)) << "sample " << i;
    }
}

TEST(Synth, NoiseRepeatsForItsSeed) {
    json doc = {{"kind", "noise"}, {"duration", 0.05}, {"seed", 7}};
    AudioClipRef a = synthesizeClip("a", doc);
    AudioClipRef b = synthesizeClip("b", doc);
    // Changed after both clips of seed 7 are made, so the third differs from them in nothing but
    // the seed.
    doc["seed"] = 8;
    AudioClipRef other = synthesizeClip("c", doc);
    EXPECT_EQ(a->samples, b->samples);
    EXPECT_NE(a->samples, other->samples);
}

TEST(Synth, BadDocumentsNameFileAndPath) {
    struct Case {
        const char* doc;
        const char* path;  // under the base path
        const char* fragment;
    };
    // Paths are relative to the base path. The empty one, for a document that is a list, means
    // that the error names the base path itself.
    const Case cases[] = {
        {R"({"kind": "chirp"})", "/kind", "unknown sound kind \"chirp\""},
        {R"([1, 2])", "", "expected an object"},
        {R"({"kind": "tone", "duration": "long"})", "/duration", "wrong type: expected a number"},
        {R"({"kind": "tone", "duration": -1})", "/duration",
         "must be above 0 and at most 60 s, got -1"},
        {R"({"kind": "tone", "duration": 61})", "/duration",
         "must be above 0 and at most 60 s, got 61"},
        {R"({"kind": "tone", "duration": 0.1, "volumn": 1})", "/volumn",
         "unknown field of a tone clip"},
        {R"({"kind": "tone", "duration": 0.1, "wave": "pulse"})", "/wave",
         "expected one of: sine, square, triangle, saw"},
        {R"({"kind": "tone", "duration": 0.1, "sweep": [10, 400]})", "/sweep/0",
         "must be from 20 to 20000 Hz, got 10"},
        {R"({"kind": "tone", "duration": 0.1, "envelope": {"sustain": true}})", "/envelope/sustain",
         "wrong type: expected a number"},
        {R"({"kind": "noise", "duration": 0.1, "volume": 1.5})", "/volume",
         "must be from 0 to 1, got 1.5"},
        {R"({"kind": "sequence", "bpm": 120, "tracks": [{"notes": ["C4", ["H4", 1]]}]})",
         "/tracks/0/notes/1/0", "bad note name \"H4\""},
        {R"({"kind": "sequence", "bpm": 120, "tracks": [{"notes": ["C"]}]})", "/tracks/0/notes/0",
         "bad note name"},
        {R"({"kind": "sequence", "bpm": 120, "drums": {"notes": [["x", -1]]}})", "/drums/notes/0/1",
         "must be above 0 and at most 64 beats, got -1"},
        {R"({"kind": "layers", "layers": [{"kind": "tone", "duration": 0.1}, {"kind": "noise"}]})",
         "/layers/1/duration", "missing field"},
    };
    const std::string file = "content/sounds.json";
    const std::string base = "/clips/jump";
    // A clip left for later is read and checked at once all the same.
    for (const auto make : {&synthesizeClip, &synthesizeClipLater}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.doc);
            SCOPED_TRACE(make == &synthesizeClip ? "made at once" : "left for later");
            try {
                // The error has to come from this call: for a clip left for later, ready() is
                // never called here.
                make("bad", json::parse(c.doc), file, base);
                ADD_FAILURE() << "accepted";
            } catch (const ContentError& e) {
                EXPECT_EQ(e.file, file);
                EXPECT_EQ(e.jsonPath, base + c.path);
                std::string message = e.what();
                EXPECT_NE(message.find(file), std::string::npos) << message;
                EXPECT_NE(message.find(base + c.path), std::string::npos) << message;
                EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
            }
        }
    }
}

// Every clip of the game, and a few shapes of document whose length takes working out.
std::vector<std::pair<std::string, json>> documentsToCompare() {
    std::vector<std::pair<std::string, json>> docs;
    std::ifstream in(std::string(VR_CONTENT_DIR) + "/assets/audio.json");
    const json assets = json::parse(in);
    for (const auto& [name, doc] : assets.at("clips").items()) docs.emplace_back(name, doc);
    // The inner layers start at 0.25 s and run for 0.2 s, so the clip ends at 0.45 s, past the 0.3
    // s of noise. The length has to include an offset at an inner level.
    docs.emplace_back("layer past the others", json::parse(R"({"kind": "layers", "layers": [
        {"kind": "noise", "duration": 0.3},
        {"kind": "layers", "offset": 0.25, "layers": [{"kind": "tone", "duration": 0.2}]}]})"));
    // The drums take 1 + 2.5 + 1 = 4.5 beats, 3.6 s at 75 bpm, against a single beat of tune.
    docs.emplace_back("drums longer than the tune", json::parse(R"({"kind": "sequence", "bpm": 75,
        "tracks": [{"notes": ["C4"]}], "drums": {"notes": ["x", ["-", 2.5], "x"]}})"));
    return docs;
}

TEST(Synth, AClipLeftForLaterHasItsLengthNowAndTheSameSamplesWhenMade) {
    const auto docs = documentsToCompare();
    // Two of the documents are written above, so this fails if the game's own file brings in too
    // few clips for the comparison to mean much.
    ASSERT_GT(docs.size(), 10u);
    for (const auto& [name, doc] : docs) {
        SCOPED_TRACE(name);
        const AudioClipRef now = synthesizeClip(name, doc);
        const AudioClipRef later = synthesizeClipLater(name, doc);
        EXPECT_FALSE(now->waiting());
        ASSERT_TRUE(later->waiting());
        EXPECT_TRUE(later->samples.empty());
        EXPECT_EQ(later->name, name);
        // Callers may use the length before any samples exist, so it has to equal the finished
        // clip's exactly, not roughly.
        EXPECT_EQ(later->frameCount(), now->frameCount());
        EXPECT_EQ(later->length(), now->length());
        const AudioClip& made = later->ready();
        // ready() fills in the waiting clip itself and returns it, so references handed out
        // earlier see the samples too.
        EXPECT_EQ(&made, later.get());
        EXPECT_FALSE(later->waiting());
        EXPECT_EQ(made.frameCount(), now->frameCount());
        EXPECT_TRUE(made.samples == now->samples);
    }
}

TEST(Synth, AClipLeftForLaterIsMadeOnceWhoeverAsksFirst) {
    const AudioClipRef later =
        synthesizeClipLater("music", json::parse(R"({"kind": "sequence", "bpm": 120,
            "tracks": [{"notes": ["C4", "E4", "G4", "C5"]}], "drums": {"notes": ["x", "x"]}})"));
    std::vector<const int16_t*> seen(4, nullptr);
    std::vector<std::thread> askers;
    // Each thread writes to its own element and the vector is not resized meanwhile, so the
    // results need no lock. They are read after all the threads are joined.
    for (auto& s : seen) askers.emplace_back([&later, &s] { s = later->ready().samples.data(); });
    for (auto& t : askers) t.join();
    ASSERT_NE(seen[0], nullptr);
    // Every asker must get the same buffer, whichever of them set off the making.
    for (const int16_t* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(later->samples.size(), size_t(later->frameCount()));
}

}  // namespace
}  // namespace vr
