#pragma once
// A run as a file: where it started (its seed, scene and everything else it inherits from the
// frames before it) and what came in each frame that had anything (input events, a new frame
// time, the window's focus or size). The game is deterministic, so the file plays the run again
// exactly. The format, byte by byte, is in docs/REPLAYS.md; readReplay refuses, with a message
// and never a crash, a file of other content, of a newer format or a damaged one.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/Input.h"

namespace vr {

// Everything the run scene's first frame depends on that is not the content.
struct ReplayStart {
    std::string gameVersion;
    uint64_t content = 0;  // contentIdentity of the content folder it was made with
    uint64_t seed = 0;     // the random stream's seed at the run scene's load
    std::string scene;
    // The day of a daily run, "YYYY-MM-DD" (UTC); "" for any other run. A daily run plays its
    // own level whatever the progress says, so its play-back must know it was one.
    std::string dailyDate;
    // The screen: drawable size, render resolution (0: the drawable's), the device kind.
    int width = 0, height = 0, renderWidth = 0, renderHeight = 0;
    bool fullScreen = false;
    int formFactor = 0;
    // The frame and clocks the run scene was loaded at (0 for a run the launch started).
    uint64_t frame = 0;
    double gameTime = 0, realTime = 0, lastFrameTime = 0, lastRealFrameTime = 0;
    double physicsDebt = 0;
    double nextMemoryLine = 0;  // the flight recorder's next memory line, in game time
    uint64_t lastObjectId = 0;
    uint64_t effectRandom = 0;  // the particles' own stream
    unsigned pauseReasons = 0;
    unsigned timesAway = 0;
    // The ads service: on or off, how a card closes by itself, the card up and the next turn.
    bool adsEnabled = true;
    float adAutoCloseSeconds = 0;
    bool cardShown = false, cardAtOnce = false, cardShownThisFrame = false;
    uint64_t cardIndex = 0, nextCard = 0;
    float cardAge = 0;
    InputCarry input;
    std::vector<std::string> templates;   // the templates built before the run
    std::map<std::string, int> progress;  // the progress store's values
    std::string options;                  // the player's options, as OptionsFile::toText
    bool operator==(const ReplayStart&) const = default;
};

// One frame that had something, counted from 1 (the run scene's first frame).
struct ReplayFrame {
    uint64_t frame = 0;
    std::optional<double> frameTime;            // the frame time, when it differs from the last
    std::optional<bool> away;                   // the window's focus was lost (true) or found
    std::optional<std::pair<int, int>> screen;  // the drawable's new size
    std::vector<InputEvent> events;
};

struct Replay {
    static constexpr uint32_t kFormat = 1;
    static constexpr size_t kMaxBytes = size_t(4) << 20;
    // Bounds a reader holds every count to before it makes room.
    static constexpr size_t kMaxText = 4096;
    static constexpr size_t kMaxOptionsText = 64 << 10;
    static constexpr size_t kMaxEventsPerFrame = 4096;
    static constexpr size_t kMaxProgressKeys = 4096;
    static constexpr size_t kMaxTemplates = 4096;
    static constexpr size_t kMaxAxes = 256;
    static constexpr size_t kMaxPointers = 64;
    static constexpr uint64_t kMaxFrames = uint64_t(1) << 32;
    static constexpr int kMaxScreenSide = 1 << 16;

    ReplayStart start;
    std::vector<ReplayFrame> frames;  // in frame order, none twice
    uint64_t frameCount = 0;          // frames the run played; the last may have nothing
};

std::vector<uint8_t> writeReplay(const Replay& replay);

// The replay in `bytes`, or why it cannot be played: made with other content (when `content`
// is not 0 and differs), a newer format, or damaged (bad magic, cut short, a bad checksum, a
// count or value out of its bounds, more than Replay::kMaxBytes).
struct ReplayReading {
    std::optional<Replay> replay;
    std::string error;
};
ReplayReading readReplay(const uint8_t* bytes, size_t size, uint64_t content);
inline ReplayReading readReplay(const std::vector<uint8_t>& bytes, uint64_t content) {
    return readReplay(bytes.data(), bytes.size(), content);
}

// The 64-bit FNV-1a hash of a folder's files in sorted path order: for each, its path relative
// to the folder ('/' separated), a zero byte, its size as 8 bytes little-endian, its bytes.
uint64_t contentIdentity(const std::filesystem::path& folder);
// A frame time of whole microseconds, as the runtime rounds a window's real frame times (and a
// replay writes them in a few bytes).
inline double microsecondsToSeconds(int64_t us) {
    return double(us) * 1e-6;
}

// FNV-1a over `size` bytes, continuing from `hash`.
uint64_t fnv1a(const void* data, size_t size, uint64_t hash = 0xcbf29ce484222325ull);

}  // namespace vr
