#pragma once
// A sound ready for the mixer: mono, signed 16-bit, at one fixed rate for the game. Every sound is
// synthesised from one voice, so a second channel would only double the memory.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vr {

struct AudioClip {
    std::string name;
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 1;
    // frameCount() * kChannels values; empty while a clip left for later waits (see ready()).
    std::vector<int16_t> samples;

    int frameCount() const;
    float length() const;  // seconds

    // A clip whose `frames` frames `make` gives only when they are first asked for: a game that
    // plays no sound then never holds them, and the clip's length is known all the same.
    void leaveSamplesFor(int frames, std::function<std::vector<int16_t>()> make);
    // Whether the samples are still to be made.
    bool waiting() const;
    // The clip with its samples, made now if they were left for later. Safe from any thread;
    // they are made once.
    const AudioClip& ready() const;

private:
    int laterFrames = 0;
    std::function<std::vector<int16_t>()> maker;
    mutable std::mutex madeLock;  // the loader may ask while the game plays
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace vr
