#pragma once
// The runs kept in the data folder without the player asking: the last kLastRuns runs, the best
// run of each level reached (at most kBestLevels levels, the highest kept), and the best result
// of each daily run of the last kDailyDays days. Each is written atomically, like progress; a
// damaged file is set aside as "<file>.damaged-<unix time>[-n]" and reported, and reading goes
// on without it. Every file is bounded: a recording over kMaxReplayBytes is not kept (reported).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Reports.h"
#include "platform/scene/RunPlays.h"

namespace vr {

class FolderLock;

struct KeptRun {
    RunResult result;
    RunKind kind = RunKind::Play;  // Play or Daily
    std::string date;              // the daily run's date, "YYYY-MM-DD"; "" otherwise
    std::vector<uint8_t> replay;   // the replay file's bytes
};

// Which of two results of the same level is the better: more obstacles destroyed, then a win,
// then the longer distance, then the shorter game time.
bool betterResult(const RunResult& a, const RunResult& b);

class RunStore {
public:
    static constexpr size_t kLastRuns = 10;
    static constexpr size_t kBestLevels = 50;
    static constexpr size_t kDailyDays = 7;
    static constexpr size_t kMaxReplayBytes = size_t(4) << 20;

    // Keeps its files in `folder` (created when missing), writing only while `lock` is held
    // (the progress store's lock on the same folder; nullptr: never writes).
    RunStore(std::filesystem::path folder, std::shared_ptr<FolderLock> lock, Reports* reports);
    // In memory only: nothing touches the disk.
    RunStore();

    // Keeps a finished run: among the last runs, as its level's best when it beats it, and as
    // its day's best result for a daily run. False with a report when a file cannot be written.
    bool keep(const KeptRun& run);

    std::vector<KeptRun> lastRuns() const;  // newest first
    std::optional<KeptRun> bestOfLevel(int level) const;
    // The run to show: the best of the highest level reached.
    std::optional<KeptRun> bestRun() const;
    // The day's best daily result, and the best over the kDailyDays days up to `date`.
    std::optional<KeptRun> dailyBest(const std::string& date) const;
    std::optional<KeptRun> dailyBestOfWeek(const std::string& date) const;
};

}  // namespace vr
