#pragma once
// The runs kept in the data folder without the player asking: the last kLastRuns runs, the best
// run of each level reached (at most kBestLevels levels, the highest kept), and the best result
// of each daily run of the last kDailyDays days. Each is written atomically, like progress; a
// damaged file is set aside as "<file>.damaged-<unix time>[-n]" and reported, and reading goes
// on without it. Every file is bounded: a recording over kMaxReplayBytes is not kept (reported),
// and all the files together stay within kMaxTotalBytes.
//
// One file per kept run, in the store's folder: "last-<n>.run" (n counts up, the highest is the
// newest), "level-<level>.run" and "daily-<YYYY-MM-DD>.run". A file is a one-line JSON header,
// a newline, then the replay bytes as they were handed in (their format is the replay's own):
//   {"version":1,"kind":"play"|"daily","date":"","won":false,"level":3,"destroyed":12,
//    "gameTime":81.5,"distance":640.2,"replayBytes":20480}\n<replayBytes bytes>
// Only the headers are held in memory; a run's replay is read from its file when asked for.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Reports.h"
#include "platform/scene/RunPlays.h"
#include "platform/store/SaveFailures.h"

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

// The day number of a "YYYY-MM-DD" date (days since 1970-01-01), or nothing when it is not a
// real date in that form.
std::optional<int64_t> dayNumber(std::string_view date);

class RunStore {
public:
    static constexpr size_t kLastRuns = 10;
    static constexpr size_t kBestLevels = 50;
    static constexpr size_t kDailyDays = 7;
    static constexpr size_t kMaxReplayBytes = size_t(4) << 20;
    // All the kept files together; past it the least wanted go first (the oldest of the last
    // runs, then the lowest levels, then the oldest days), never the run just kept.
    static constexpr size_t kMaxTotalBytes = size_t(24) << 20;
    // The header line is small; a longer first line is no header of ours.
    static constexpr size_t kMaxHeaderBytes = 1024;
    static constexpr const char* kFolderName = "runs";

    // Keeps its files in `folder` (created when missing), writing only while `lock` is held
    // (the progress store's lock on the same folder; nullptr: never writes).
    RunStore(std::filesystem::path folder, std::shared_ptr<FolderLock> lock, Reports* reports);
    // In memory only: nothing touches the disk.
    RunStore();
    ~RunStore();
    RunStore(const RunStore&) = delete;
    RunStore& operator=(const RunStore&) = delete;

    // Keeps a finished run: among the last runs, as its level's best when it beats it, and as
    // its day's best result for a daily run. False with a report when a file cannot be written.
    bool keep(const KeptRun& run);

    // What the readers hand back: the runs with their replays (read from their files), or
    // only their results, kinds and dates (no file read), for a screen that shows them.
    enum class Bytes { With, Without };

    std::vector<KeptRun> lastRuns(Bytes bytes = Bytes::With) const;  // newest first
    std::optional<KeptRun> bestOfLevel(int level, Bytes bytes = Bytes::With) const;
    // The run to show: the best of the highest level reached.
    std::optional<KeptRun> bestRun(Bytes bytes = Bytes::With) const;
    // The day's best daily result, and the best over the kDailyDays days up to `date`.
    std::optional<KeptRun> dailyBest(const std::string& date, Bytes bytes = Bytes::With) const;
    std::optional<KeptRun> dailyBestOfWeek(const std::string& date,
                                           Bytes bytes = Bytes::With) const;

    // The bytes all the kept files take.
    size_t totalBytes() const;

    // Called once a keep has written its files; where the folder lives in memory until it is
    // copied to lasting storage (a browser's), this is where the copy starts, as for progress.
    std::function<void()> committed;

    // The file format, for tests and tools: a kept run as a file's bytes, and back ("" or a
    // reason when the bytes are no kept run).
    static std::string encode(const KeptRun& run);
    static std::string decode(std::string_view bytes, KeptRun& run);

private:
    // A kept run as held in memory: the run (its replay only when in memory), where it lives
    // and how large its file is.
    struct Entry {
        KeptRun run;
        std::filesystem::path file;
        size_t bytes = 0;
    };
    enum class Shelf { Last, Level, Daily };

    void load();
    void loadFile(const std::filesystem::path& file);
    // The entry with its replay, read from its file when on disk; nothing (reported) when the
    // file no longer reads as the run it held.
    std::optional<KeptRun> withReplay(const Entry& entry, Bytes bytes = Bytes::With) const;
    // Writes (or, in memory, keeps) `entry` on `shelf` under `key`.
    bool put(Shelf shelf, int64_t key, const KeptRun& run, const std::string& name);
    void drop(Shelf shelf, int64_t key);
    void keepWithinTotal();
    bool canWrite();
    bool failSave(const std::string& cause);
    void say(const std::string& what) const;
    std::map<int64_t, Entry>& shelf(Shelf s);

    std::filesystem::path folder;
    std::shared_ptr<FolderLock> lock;
    Reports* reports = nullptr;
    bool onDisk = false;
    SaveFailures saveFailures;
    // Keyed by sequence number, by level and by day number; the highest key is the newest or
    // the highest level.
    std::map<int64_t, Entry> last, levels, dailies;
};

}  // namespace vr
