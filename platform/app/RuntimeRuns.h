#pragma once
// The runtime's bookkeeping of runs, shared by Runtime.cpp and RuntimeRuns.cpp only.
#include <memory>
#include <optional>
#include <string>

#include "platform/app/Runtime.h"
#include "platform/input/Replay.h"
#include "platform/scene/RunPlays.h"

namespace vr {

class OptionsFile;
class SettingsStore;

struct Runtime::Recording {
    Replay replay;
    RunKind kind = RunKind::Play;
    std::string date;
    std::optional<double> frameTime;  // the last one written
    bool away = false;
    int width = 0, height = 0;
    size_t bytes = 0;  // about what the file will take
    bool tooLong = false;
    std::optional<RunResult> result;
};

struct Runtime::Playback {
    Replay replay;
    RunKind kind = RunKind::Replay;
    // The command line's: it ends with its last frame and never for live input.
    bool quitsAtEnd = false;
    // Waiting for the run scene's load (startPlayback), then loading it.
    bool pending = true;
    uint64_t frame = 0;  // the recorded frames played so far
    size_t next = 0;     // the next of replay.frames
    double frameTime = 0;
    int width = 0, height = 0;
    uint64_t framesAfterEnd = 0;
    bool leaving = false;  // the title is on its way
    bool applyingAway = false;
    // The player's own, kept aside while the recorded ones are in the service table.
    std::unique_ptr<SettingsStore> playerStore;
    std::unique_ptr<OptionsFile> playerOptions;
};

}  // namespace vr
