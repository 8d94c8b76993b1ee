#pragma once
// The sound backend on SDL's audio device, with a mixer of its own: every playing audio source
// has a voice of its own, summed at its volume into the device's buffer. The game's sounds are
// all synthesised, so nothing needs decoding, and the decoders a mixing library brings along
// would be several megabytes of code and data loaded for nothing.
#include <memory>

#include "platform/audio/AudioSource.h"

namespace vr {

class Clock;
class Reports;

// Opens the sound device. With `mute`, or when no sound device can be opened (said once through
// the runtime's reports), the game plays silently: a clip still "plays" for its length on the
// game clock, so code that waits for a sound to end behaves the same.
std::unique_ptr<AudioBackend> makeSdlAudio(const Clock& clock, Reports& reports, bool mute);

// The same, its device opened only at startDevice(), once the first frame is drawn: opening it
// costs the page tens of milliseconds (an AudioContext) and a desktop without a sound card a
// tenth of a second of looking for one. Sounds played before then start when it opens; when
// none opens, they go on silently as above. With `clipsAtLoad` the clips are made as the content
// loads, as for a device open from the start (where the load has a thread of its own); without,
// they wait for the device too.
std::unique_ptr<AudioBackend> makeSdlAudioOpenedLater(const Clock& clock, Reports& reports,
                                                      bool mute, bool clipsAtLoad);

}  // namespace vr
