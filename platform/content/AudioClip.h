#pragma once
// A sound ready for the mixer: mono, signed 16-bit, at one fixed rate for the game. Every sound is
// synthesised from one voice, so a second channel would only double the memory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vr {

struct AudioClip {
    std::string name;
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 1;
    std::vector<int16_t> samples;  // frameCount() * kChannels values

    int frameCount() const;
    float length() const;  // seconds
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace vr
