#pragma once
// The player's progress: integers by key ("CURRENTLEVEL", "CHOSENPLAYER"), kept in one small JSON
// file, {"version":1,"values":{"KEY":int,...}}. Changes live in memory until flush, and a flush
// replaces the file atomically, so a crash at any moment leaves either the old or the new values.
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/core/Reports.h"

namespace vr {

class SettingsStore {
public:
    // Reads the store file. A missing file is an empty store. A damaged or unreadable file is
    // renamed aside as "<file>.damaged-<unix time>[-n]" (never over an earlier one), reported, and
    // the store starts empty. Leftover temporary files from an interrupted flush are removed.
    explicit SettingsStore(std::filesystem::path file, Reports* reports = nullptr);
    // An in-memory store that never touches the disk; flush does nothing and succeeds.
    SettingsStore();

    static constexpr const char* kFileName = "progress.json";

    int getInt(const std::string& key) const;  // a missing key reads 0
    bool hasKey(const std::string& key) const;
    void setInt(const std::string& key, int value);  // in memory only; flush to keep it
    // Writes all values: temporary file in the same folder, fsync, rename over the file, fsync the
    // folder. Returns false, with a report, when any step fails; the file then keeps its old
    // values.
    bool flush();

    // The flight recorder listens here: ("store_set", key, value) on setInt and
    // ("store_flush", "", 0) on flush.
    std::function<void(const char* event, const std::string& key, int value)> observer;
    // Called once a flush has replaced the file; where the folder lives in memory until it is
    // copied to lasting storage (a browser's), this is where the copy starts.
    std::function<void()> committed;
    // Test hook: flush writes the temporary file and returns false without renaming it, as if the
    // game had died in between.
    bool simulateCrashBeforeRename = false;

private:
    void load();
    // Renames a damaged file aside; false when even that is impossible.
    bool setAside(const std::string& why);
    bool writeFile();
    bool fail(const std::string& what);
    std::filesystem::path tempFile() const;

    std::filesystem::path file;
    Reports* reports = nullptr;
    std::map<std::string, int> values;
    bool onDisk = false;
    // Set when a damaged file could not be moved aside: flushing would destroy it, so we refuse.
    bool keepOffDisk = false;
};

}  // namespace vr
