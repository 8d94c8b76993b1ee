/*
 * Derives a clip's length from its samples: 22050 of them last half a second.
 */
#include "platform/content/AudioClip.h"

namespace vr {

int AudioClip::frameCount() const {
    return int(samples.size() / kChannels);
}

float AudioClip::length() const {
    return float(frameCount()) / float(kSampleRate);
}

}  // namespace vr
