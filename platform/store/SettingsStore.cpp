#include "platform/store/SettingsStore.h"

// The durable write needs what std::filesystem lacks: fsync of a file and of a folder.
#include <fcntl.h>   // open
#include <unistd.h>  // write, fsync, close, unlink

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>  // rename, which replaces the target atomically
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <utility>

namespace vr {
namespace {

namespace fs = std::filesystem;

constexpr int kVersion = 1;
// Bounds the search for a free "damaged" name; reaching it means something else is wrong.
constexpr int kMaxAsideAttempts = 1000;

std::string errnoText() {
    return std::error_code(errno, std::generic_category()).message();
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool fitsInt32(const nlohmann::json& value) {
    // Unsigned numbers above INT64_MAX cannot be read as int64, so they are checked apart.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= std::uint64_t(INT32_MAX);
    if (!value.is_number_integer()) return false;
    const std::int64_t n = value.get<std::int64_t>();
    return n >= INT32_MIN && n <= INT32_MAX;
}

// Fills `out` from the document, or says what is wrong with it.
std::string readValues(const std::string& bytes, std::map<std::string, int>& out) {
    const nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return "not JSON";
    if (!doc.is_object()) return "not a JSON object";
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || *version != kVersion)
        return "missing or unsupported \"version\"";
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
    : file(std::move(file)), reports(reports), onDisk(true) {
    load();
}

SettingsStore::SettingsStore() = default;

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
    std::error_code ec;
    // Whatever an interrupted flush left behind was never committed; the real file is intact.
    fs::remove(tempFile(), ec);

    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return;
    if (ec) {
        setAside("could not be examined (" + ec.message() + ")");
        return;
    }
    if (status.type() != fs::file_type::regular) {
        setAside("is not a regular file");
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || in.bad()) {
        setAside("could not be read");
        return;
    }
    std::map<std::string, int> read;
    const std::string problem = readValues(bytes.str(), read);
    if (!problem.empty()) {
        setAside("is damaged (" + problem + ")");
        return;
    }
    values = std::move(read);
}

bool SettingsStore::setAside(const std::string& why) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::string base =
        file.string() + ".damaged-" +
        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    std::error_code ec;
    for (int n = 0; n < kMaxAsideAttempts; ++n) {
        const fs::path aside = n == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        // symlink_status, so that even a dangling link under that name is left alone.
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        fs::rename(file, aside, ec);
        if (ec) break;
        fail(file.string() + " " + why + "; kept as " + aside.string() + ", starting empty");
        return true;
    }
    keepOffDisk = true;
    fail(file.string() + " " + why + " and could not be moved aside" +
         (ec ? " (" + ec.message() + ")" : "") + "; progress will not be saved this session");
    return false;
}

bool SettingsStore::writeFile() {
    if (!onDisk) return true;
    if (keepOffDisk)
        return fail("not saved: the damaged " + file.string() + " is still in the way");

    const fs::path folder = folderOf(file);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail("cannot create folder " + folder.string() + ": " + ec.message());

    const nlohmann::json doc = {{"version", kVersion}, {"values", values}};
    const std::string text = doc.dump() + "\n";
    const fs::path temp = tempFile();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + temp.string() + ": " + errnoText());
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    const std::string writeError = written ? "" : errnoText();
    if (::close(fd) != 0 || !written) {
        const std::string why = written ? errnoText() : writeError;
        ::unlink(temp.c_str());
        return fail("cannot write " + temp.string() + ": " + why);
    }
    if (simulateCrashBeforeRename) return false;

    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const std::string why = errnoText();
        ::unlink(temp.c_str());
        return fail("cannot replace " + file.string() + ": " + why);
    }
    // The rename is only durable once the folder entry itself reaches the disk.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return fail("cannot open folder " + folder.string() + ": " + errnoText());
    // Some file systems cannot sync a folder (EINVAL); on those the rename is as durable as it
    // gets.
    const bool synced = ::fsync(dir) == 0 || errno == EINVAL;
    const std::string syncError = synced ? "" : errnoText();
    ::close(dir);
    if (!synced) return fail("cannot sync folder " + folder.string() + ": " + syncError);
    if (committed) committed();
    return true;
}

bool SettingsStore::fail(const std::string& what) {
    if (reports) reports->notice("progress store: " + what);
    return false;
}

std::filesystem::path SettingsStore::tempFile() const {
    fs::path temp = file;
    temp += ".tmp";
    return temp;
}

}  // namespace vr
