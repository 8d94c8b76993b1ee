#pragma once
// The sound backend on SDL2_mixer: every playing audio source has a mixer channel of its own,
// and "is playing" asks the mixer about that channel.
#include <memory>

#include "platform/audio/AudioSource.h"

namespace vr {

class Clock;
class Reports;

// Opens the sound device. With `mute`, or when no sound device can be opened (said once through
// the runtime's reports), the game plays silently: a clip still "plays" for its length on the
// game clock, so code that waits for a sound to end behaves the same.
std::unique_ptr<AudioBackend> makeSdlAudio(const Clock& clock, Reports& reports, bool mute);

}  // namespace vr
