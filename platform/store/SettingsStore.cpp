#include "platform/store/SettingsStore.h"

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/store/AtomicFile.h"
#include "platform/store/VersionedFile.h"

namespace vr {
namespace {

namespace fs = std::filesystem;

constexpr int kVersion = 1;

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

bool fitsInt32(const nlohmann::json& value) {
    // Unsigned numbers above INT64_MAX cannot be read as int64, so they are checked apart.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= std::uint64_t(INT32_MAX);
    if (!value.is_number_integer()) return false;
    const std::int64_t n = value.get<std::int64_t>();
    return n >= INT32_MIN && n <= INT32_MAX;
}

// Takes the values from a document whose version is right, or says what is wrong with them.
std::string readValues(const nlohmann::json& doc, std::map<std::string, int>& out) {
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) return "\"values\" is not an object";
    for (const auto& [key, value] : values->items()) {
        if (!fitsInt32(value)) return "value of \"" + key + "\" is not a 32-bit integer";
        out[key] = value.get<int>();
    }
    return "";
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file, Reports* reports)
    : file(std::move(file)),
      reports(reports),
      lock(std::make_shared<FolderLock>(folderOf(this->file))),
      onDisk(true) {
    if (pathTooLong(this->file)) {
        // Every call on it fails alike; nothing is damaged and no other copy is involved.
        stopSaving("the data folder's path is too long: " + lock->folder().string());
        return;
    }
    std::error_code ec;
    const fs::file_status folder = fs::status(lock->folder(), ec);
    if (lock->busy() || (fs::exists(folder) && !fs::is_directory(folder)))
        stopSaving(lock->folder().string() + " " + lock->why());
    else if (lock->held())
        // Every writer holds the lock, so whatever temporary files are there now were left by
        // an instance that died mid-flush and were never committed; the real file is intact.
        removeLeftoverTempFiles(this->file);
    load();
}

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

int SettingsStore::getInt(const std::string& key) const {
    const auto it = values.find(key);
    return it == values.end() ? 0 : it->second;
}

bool SettingsStore::hasKey(const std::string& key) const {
    return values.contains(key);
}

void SettingsStore::setInt(const std::string& key, int value) {
    values[key] = value;
    if (observer) observer("store_set", key, value);
}

bool SettingsStore::flush() {
    if (observer) observer("store_flush", "", 0);
    return writeFile();
}

void SettingsStore::load() {
    std::map<std::string, int> got;
    const VersionedFile read =
        VersionedFile::read(file, kMaxFileBytes, kVersion,
                            [&](const nlohmann::json& doc) { return readValues(doc, got); });
    if (read.status == VersionedFile::Status::Missing) return;
    if (read.status == VersionedFile::Status::Damaged) {
        setAside(read.why);
        return;
    }
    values = std::move(got);
    if (const std::string repeated = repeatedKeysNotice(read.repeatedKeys); !repeated.empty())
        fail(file.string() + " " + repeated);
}

void SettingsStore::stopSaving(const std::string& why) {
    savingStopped = true;
    fail(why + "; progress will not be saved this session");
}

bool SettingsStore::setAside(const std::string& why) {
    // When saving has stopped the folder is not ours: the other instance, or the player, deals
    // with the file.
    const SetAside aside = setDamagedFileAside(file, !savingStopped);
    if (aside.moved()) {
        fail(file.string() + " " + why + "; kept as " + aside.keptAs.string() + ", starting empty");
        return true;
    }
    if (savingStopped) {
        fail(file.string() + " " + why + "; starting empty");
        return false;
    }
    keepOffDisk = true;
    fail(file.string() + " " + why + " and could not be moved aside (" + aside.error +
         "); progress will not be saved this session");
    return false;
}

bool SettingsStore::writeFile() {
    if (!onDisk) return true;
    if (savingStopped) return false;
    if (keepOffDisk)
        return fail("not saved: the damaged " + file.string() + " is still in the way");

    const fs::path folder = folderOf(file);
    // Before anything is made: a folder made again here would be one the lock does not hold.
    if (const std::string moved = lock->moved(); !moved.empty()) {
        stopSaving(folder.string() + " " + moved);
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return failSave("cannot create folder " + folder.string() + ": " + ec.message());
    // A folder that did not exist at start is locked now; another instance may have been first.
    if (!lock->acquire()) {
        if (!lock->busy())
            return failSave("cannot lock folder " + folder.string() + ": " + lock->why());
        stopSaving(folder.string() + " " + lock->why());
        return false;
    }

    const std::string text = documentWithinLimit();
    if (text.empty())
        return failSave("not saved: " + file.string() + " would be larger than " +
                        std::to_string(kMaxFileBytes) + " bytes; the old file is kept");
    if (simulateCrashBeforeRename) {
        if (std::FILE* out =
                std::fopen((folder / (tempFilePrefix(file) + "interrupted")).c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
        return false;
    }
    std::string error;
    if (!writeFileAtomically(file, text, &error, writeCall)) return failSave(error);
    if (const std::string after = saveFailures.succeeded(); !after.empty()) fail(after);
    if (committed) committed();
    return true;
}

std::string SettingsStore::documentWithinLimit() {
    const auto dump = [](const std::map<std::string, int>& v) {
        return nlohmann::json{{"version", kVersion}, {"values", v}}.dump() + "\n";
    };
    std::string text = dump(values);
    if (text.size() <= kMaxFileBytes) return text;
    if (own.empty()) return "";
    // Whatever put the other keys here, they must not cost the player the level and records.
    std::map<std::string, int> kept;
    std::vector<std::string> dropped;
    for (const auto& [key, value] : values) {
        if (own.contains(key))
            kept.emplace(key, value);
        else
            dropped.push_back(key);
    }
    text = dump(kept);
    // Dropping them all is still not enough: keep them, the flush is refused anyway.
    if (text.size() > kMaxFileBytes) return "";
    values = std::move(kept);
    fail("dropped " + std::to_string(dropped.size()) + " keys the game does not use (" +
         quotedNames(dropped) + ") to keep " + file.string() + " within " +
         std::to_string(kMaxFileBytes) + " bytes");
    return text;
}

bool SettingsStore::fail(const std::string& what) {
    if (reports) reports->notice("progress store: " + what);
    return false;
}

bool SettingsStore::failSave(const std::string& cause) {
    if (const std::string line = saveFailures.failed(cause); !line.empty()) fail(line);
    return false;
}

}  // namespace vr
