#include "platform/store/OptionsFile.h"

// The durable write needs what std::filesystem lacks: fsync of a file and of a folder.
#include <fcntl.h>   // open
#include <unistd.h>  // write, fsync, close, unlink

#include <cerrno>
#include <chrono>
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
// Options files are a few hundred bytes; anything much larger is not ours.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;
constexpr int kMaxAsideAttempts = 1000;

std::string errnoText() {
    return std::error_code(errno, std::generic_category()).message();
}

// The whole file, or "" with `problem` set.
std::string readSmallFile(const fs::path& file, std::string& problem) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec) {
        problem = "could not be examined (" + ec.message() + ")";
        return "";
    }
    if (status.type() != fs::file_type::regular) {
        problem = "is not a regular file";
        return "";
    }
    if (fs::file_size(file, ec) > kMaxFileBytes || ec) {
        problem = "is too large";
        return "";
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || in.bad()) problem = "could not be read";
    return bytes.str();
}

// Temporary file in the same folder, fsync, rename over `file`, fsync the folder.
std::string writeFileAtomically(const fs::path& file, const std::string& text) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return "cannot create folder " + folder.string() + ": " + ec.message();
    fs::path temp = file;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + temp.string() + ": " + errnoText();
    size_t done = 0;
    bool written = true;
    while (written && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += size_t(n);
    }
    written = written && ::fsync(fd) == 0;
    const std::string writeError = written ? "" : errnoText();
    if (::close(fd) != 0 || !written) {
        const std::string why = written ? errnoText() : writeError;
        ::unlink(temp.c_str());
        return "cannot write " + temp.string() + ": " + why;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const std::string why = errnoText();
        ::unlink(temp.c_str());
        return "cannot replace " + file.string() + ": " + why;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return "cannot open folder " + folder.string() + ": " + errnoText();
    // Some file systems cannot sync a folder (EINVAL); there the rename is as durable as it gets.
    const bool synced = ::fsync(dir) == 0 || errno == EINVAL;
    const std::string syncError = synced ? "" : errnoText();
    ::close(dir);
    return synced ? "" : "cannot sync folder " + folder.string() + ": " + syncError;
}

// Renames `file` to a free "<file>.damaged-<unix time>[-n]"; the new path, or "" when it cannot.
fs::path setFileAside(const fs::path& file) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::string base =
        file.string() + ".damaged-" +
        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    std::error_code ec;
    for (int n = 0; n < kMaxAsideAttempts; ++n) {
        const fs::path aside = n == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        fs::rename(file, aside, ec);
        return ec ? fs::path() : aside;
    }
    return {};
}

// Readers of one key: absent keeps `value`; present but wrong says what is wrong.
std::string readUnit(const nlohmann::json& doc, const char* key, float& value, float lo, float hi) {
    const auto it = doc.find(key);
    if (it == doc.end()) return "";
    if (!it->is_number()) return std::string("\"") + key + "\" is not a number";
    const double v = it->get<double>();
    if (!(v >= lo && v <= hi))
        return std::string("\"") + key + "\" is outside " + std::to_string(lo) + ".." +
               std::to_string(hi);
    value = float(v);
    return "";
}

std::string readFlag(const nlohmann::json& doc, const char* key, bool& value) {
    const auto it = doc.find(key);
    if (it == doc.end()) return "";
    if (!it->is_boolean()) return std::string("\"") + key + "\" is not true or false";
    value = it->get<bool>();
    return "";
}

}  // namespace

const char* touchControlsName(TouchControls t) {
    switch (t) {
        case TouchControls::Always:
            return "always";
        case TouchControls::Never:
            return "never";
        case TouchControls::Auto:
            break;
    }
    return "auto";
}

bool PlayerOptions::hintsSeen(PlayDevice d) const {
    switch (d) {
        case PlayDevice::Pad:
            return hintsSeenPad;
        case PlayDevice::Touch:
            return hintsSeenTouch;
        case PlayDevice::Keys:
            break;
    }
    return hintsSeenKeys;
}

void PlayerOptions::setHintsSeen(PlayDevice d) {
    (d == PlayDevice::Pad ? hintsSeenPad : d == PlayDevice::Touch ? hintsSeenTouch : hintsSeenKeys) =
        true;
}

OptionsFile::OptionsFile(std::filesystem::path f, Reports* r)
    : file(std::move(f)), reports(r), onDisk(true) {
    load();
}

std::string OptionsFile::toText(const PlayerOptions& o) {
    const nlohmann::json doc = {
        {"version", kVersion},
        {"musicVolume", o.musicVolume},
        {"effectsVolume", o.effectsVolume},
        {"fullScreen", o.fullScreen},
        {"reducedFlashing", o.reducedFlashing},
        {"reducedMotion", o.reducedMotion},
        {"touchControls", touchControlsName(o.touchControls)},
        {"controlsScale", o.controlsScale},
        {"leftHanded", o.leftHanded},
        {"hintsSeen", {{"keys", o.hintsSeenKeys}, {"pad", o.hintsSeenPad}, {"touch", o.hintsSeenTouch}}},
    };
    return doc.dump(1) + "\n";
}

std::string OptionsFile::fromText(const std::string& text, PlayerOptions& out) {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return "not JSON";
    if (!doc.is_object()) return "not a JSON object";
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || *version != kVersion)
        return "missing or unsupported \"version\"";
    PlayerOptions o;
    std::string problem;
    auto check = [&](std::string p) {
        if (problem.empty()) problem = std::move(p);
    };
    check(readUnit(doc, "musicVolume", o.musicVolume, 0, 1));
    check(readUnit(doc, "effectsVolume", o.effectsVolume, 0, 1));
    check(readFlag(doc, "fullScreen", o.fullScreen));
    check(readFlag(doc, "reducedFlashing", o.reducedFlashing));
    check(readFlag(doc, "reducedMotion", o.reducedMotion));
    check(readUnit(doc, "controlsScale", o.controlsScale, PlayerOptions::kMinControlsScale,
                   PlayerOptions::kMaxControlsScale));
    check(readFlag(doc, "leftHanded", o.leftHanded));
    if (const auto t = doc.find("touchControls"); t != doc.end()) {
        const std::string name = t->is_string() ? t->get<std::string>() : "";
        bool known = false;
        for (TouchControls c : {TouchControls::Auto, TouchControls::Always, TouchControls::Never})
            if (name == touchControlsName(c)) {
                o.touchControls = c;
                known = true;
            }
        if (!known) check("\"touchControls\" is not \"auto\", \"always\" or \"never\"");
    }
    if (const auto h = doc.find("hintsSeen"); h != doc.end()) {
        if (!h->is_object()) {
            check("\"hintsSeen\" is not an object");
        } else {
            check(readFlag(*h, "keys", o.hintsSeenKeys));
            check(readFlag(*h, "pad", o.hintsSeenPad));
            check(readFlag(*h, "touch", o.hintsSeenTouch));
        }
    }
    if (problem.empty()) out = o;
    return problem;
}

void OptionsFile::load() {
    std::error_code ec;
    fs::path temp = file;
    temp += ".tmp";
    // Whatever an interrupted save left behind was never committed; the real file is intact.
    fs::remove(temp, ec);
    if (fs::status(file, ec).type() == fs::file_type::not_found) return;
    std::string problem;
    const std::string text = readSmallFile(file, problem);
    if (problem.empty()) {
        const std::string bad = fromText(text, values);
        if (!bad.empty()) problem = "is damaged (" + bad + ")";
    }
    if (problem.empty()) return;
    const fs::path aside = setFileAside(file);
    if (aside.empty()) {
        keepOffDisk = true;
        report(file.string() + " " + problem +
               " and could not be moved aside; options will not be saved this session");
    } else {
        report(file.string() + " " + problem + "; kept as " + aside.string() +
               ", using the default options");
    }
}

bool OptionsFile::save() {
    if (!onDisk) return true;
    if (keepOffDisk) return report("not saved: the damaged " + file.string() + " is in the way");
    const std::string problem = writeFileAtomically(file, toText(values));
    return problem.empty() || report(problem);
}

bool OptionsFile::report(const std::string& what) {
    if (reports) reports->notice("options: " + what);
    return false;
}

}  // namespace vr
