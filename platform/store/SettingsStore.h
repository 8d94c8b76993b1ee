#pragma once
// The player's progress: integers by key (the game names its keys in run/Progress.h), kept in
// one small JSON file, {"version":1,"values":{"KEY":int,...}}. Changes live in memory until flush,
// and a flush replaces the file atomically, so a crash at any moment leaves either the old or the
// new values.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/core/Reports.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/SaveFailures.h"

namespace vr {

class FolderLock;

class SettingsStore {
public:
    // Locks the file's folder and reads the store file. A missing file is an empty store. A
    // damaged, unreadable or oversized file is renamed aside as "<file>.damaged-<unix time>[-n]"
    // (never over an earlier one), reported, and the store starts empty. Keys given twice are
    // reported and the last one kept. Leftover temporary files from an interrupted flush are
    // removed. When another instance holds the folder, or the folder is not a folder, this is
    // said once and the store reads but never writes: flush returns false without a word more.
    // The same holds for a path too long to use, and for a folder that is removed or replaced
    // while the game runs (the lock held the old one, so the new one may be another copy's).
    explicit SettingsStore(std::filesystem::path file, Reports* reports = nullptr);
    ~SettingsStore();
    // An in-memory store that never touches the disk; flush does nothing and succeeds.
    SettingsStore();

    static constexpr const char* kFileName = "progress.json";

    int getInt(const std::string& key) const;  // a missing key reads 0
    bool hasKey(const std::string& key) const;
    const std::map<std::string, int>& allValues() const { return values; }
    void setInt(const std::string& key, int value);  // in memory only; flush to keep it
    // Writes all values: temporary file in the same folder, fsync, rename over the file, fsync the
    // folder. Returns false, with a report, when any step fails; the file then keeps its old
    // values. A failure with the same cause as the last is counted rather than said again
    // (SaveFailures). A document larger than the store reads back (kMaxFileBytes) is never
    // written: keys the game does not own are dropped first, when it has said which keys are
    // its own (ownKeys), and reported; if it is still too large, or the game has not said, the
    // flush is refused and the old file kept.
    bool flush();

    // The keys the game keeps here. Only keys outside this set may be dropped to keep the file
    // within kMaxFileBytes; while it is empty nothing is dropped.
    void setOwnKeys(std::set<std::string> keys) { own = std::move(keys); }
    bool hasOwnKeys() const { return !own.empty(); }

    // The lock on the store's folder (empty for an in-memory store). Whatever else this process
    // keeps in that folder shares it, and writes only while it is held.
    std::shared_ptr<FolderLock> folderLock() const { return lock; }
    // The largest progress file read; a bigger one is damaged.
    static constexpr std::size_t kMaxFileBytes = std::size_t(1) << 20;

    // The flight recorder listens here: ("store_set", key, value) on setInt and
    // ("store_flush", "", 0) on flush.
    std::function<void(const char* event, const std::string& key, int value)> observer;
    // Called once a flush has replaced the file; where the folder lives in memory until it is
    // copied to lasting storage (a browser's), this is where the copy starts.
    std::function<void()> committed;
    // Test hook: flush writes the temporary file and returns false without renaming it, as if the
    // game had died in between.
    bool simulateCrashBeforeRename = false;
    // Test hook: the write step of the flush (a full disk, a failing one).
    WriteCall writeCall = nullptr;

private:
    void load();
    // Says once that nothing will be saved this session; flush then fails quietly.
    void stopSaving(const std::string& why);
    // Renames a damaged file aside; false when even that is impossible.
    bool setAside(const std::string& why);
    bool writeFile();
    // The document to write, within kMaxFileBytes if it can be; "" when it cannot.
    std::string documentWithinLimit();
    bool fail(const std::string& what);
    // A failed save: reported once per cause, then counted.
    bool failSave(const std::string& cause);

    std::filesystem::path file;
    Reports* reports = nullptr;
    std::shared_ptr<FolderLock> lock;
    std::map<std::string, int> values;
    std::set<std::string> own;
    SaveFailures saveFailures;
    bool onDisk = false;
    // Set when a damaged file could not be moved aside: flushing would destroy it, so we refuse.
    bool keepOffDisk = false;
    // Set when the folder belongs to another instance or cannot hold the file.
    bool savingStopped = false;
};

}  // namespace vr
