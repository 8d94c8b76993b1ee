#include "platform/content/AudioClip.h"

#include <utility>

namespace vr {

int AudioClip::frameCount() const {
    if (waiting()) return laterFrames;
    return int(samples.size() / kChannels);
}

float AudioClip::length() const {
    return float(frameCount()) / float(kSampleRate);
}

void AudioClip::leaveSamplesFor(int frames, std::function<std::vector<int16_t>()> make) {
    std::lock_guard lock(madeLock);
    samples.clear();
    laterFrames = frames;
    maker = std::move(make);
}

bool AudioClip::waiting() const {
    std::lock_guard lock(madeLock);
    return bool(maker);
}

const AudioClip& AudioClip::ready() const {
    std::lock_guard lock(madeLock);
    if (!maker) return *this;
    // Made through a const reference: the clip is shared as const, and its samples are what they
    // always were to be, only now held.
    auto& self = const_cast<AudioClip&>(*this);
    self.samples = maker();
    self.maker = nullptr;
    return *this;
}

}  // namespace vr
