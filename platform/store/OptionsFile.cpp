/*
 * Keeps the player's options in one JSON file and turns trouble with that file into notices
 * instead of failures. Building an OptionsFile from a path loads it at once: the text becomes a
 * document, and fromDocument lays its usable values over the defaults. save goes the other way,
 * through toText and an atomic replace, once mayWrite agrees. Loading and saving share the flags
 * savingStopped and keepOffDisk: load can set either, and a later save then writes nothing.
 */
#include "platform/store/OptionsFile.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/store/AtomicFile.h"
#include "platform/store/VersionedFile.h"

namespace vr {
namespace {

namespace fs = std::filesystem;

constexpr int kVersion = 1;
// Options files are a few hundred bytes; anything much larger is not ours.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

// Readers of one key: absent keeps `value`; present but wrong says what is wrong.
std::string readUnit(const nlohmann::json& doc, const char* key, float& value, float lo, float hi) {
    // The returned text is empty when there is nothing to complain of, so an absent key and a good
    // value look the same to the caller.
    const auto it = doc.find(key);
    if (it == doc.end()) return "";
    if (!it->is_number()) return std::string("\"") + key + "\" is not a number";
    const double v = it->get<double>();
    // Both limits are allowed. The test is written as a negated "inside" so that NaN, which fails
    // every comparison, is refused too. With limits 0 and 1, a volume of 1.5 is refused and
    // `value` keeps what it held.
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

// "auto" or one of the scales there are.
std::string readRenderScale(const nlohmann::json& doc, float& value) {
    const auto it = doc.find("renderScale");
    if (it == doc.end()) return "";
    if (it->is_string() && it->get<std::string>() == "auto") {
        value = PlayerOptions::kAutoRenderScale;
        return "";
    }
    // A number within 0.0001 of a listed scale is taken as that scale, and the listed constant is
    // stored, not the number read. With 0.75 in the list, 0.75004 gives 0.75, while 0.76 matches
    // nothing and falls through to the refusal.
    if (it->is_number())
        for (const float s : PlayerOptions::kRenderScales)
            if (std::abs(it->get<double>() - double(s)) < 1e-4) {
                value = s;
                return "";
            }
    return "\"renderScale\" is not \"auto\", 1.0, 0.75 or 0.5";
}

nlohmann::json renderScaleValue(float scale) {
    // Zero, negative and NaN scales all fail this test and are written as "auto".
    if (!(scale > 0)) return "auto";
    return double(scale);
}

}  // namespace

// toText writes these names and fromDocument compares against them, so changing a spelling here
// makes files already saved with the old one lose that option.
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
    (d == PlayDevice::Pad     ? hintsSeenPad
     : d == PlayDevice::Touch ? hintsSeenTouch
                              : hintsSeenKeys) = true;
}

OptionsFile::OptionsFile() = default;
OptionsFile::~OptionsFile() = default;

// The lock may be null, and the file then counts as ours to write. load runs inside the
// constructor, so `r` must be ready to take notices by then.
OptionsFile::OptionsFile(std::filesystem::path f, Reports* r, std::shared_ptr<FolderLock> l)
    : file(std::move(f)), reports(r), lock(std::move(l)), onDisk(true) {
    load();
}

// Decides whether this save may touch the disk. A replaced or removed folder stops saving for
// good: savingStopped makes later calls return before the report, so the player hears of it once.
bool OptionsFile::mayWrite() {
    if (savingStopped) return false;
    if (lock && lock->held()) {
        if (const std::string moved = lock->moved(); !moved.empty()) {
            savingStopped = true;
            report("not saved this session: " + lock->folder().string() + " " + moved);
            return false;
        }
    }
    // An unheld lock is tried again at each save, so a folder that was missing at start-up can
    // still be locked later. lockRefused silences only the repeated notice, not the retry.
    if (!lock || lock->held() || lock->acquire()) return true;
    if (!lockRefused)
        report("not saved this session: " + lock->folder().string() + " " + lock->why());
    lockRefused = true;
    return false;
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
        {"renderScale", renderScaleValue(o.renderScale)},
        {"hintsSeen",
         {{"keys", o.hintsSeenKeys}, {"pad", o.hintsSeenPad}, {"touch", o.hintsSeenTouch}}},
        {"howToPlaySeen", o.howToPlaySeen},
    };
    // Floats are widened to double before printing, so 0.8f appears as 0.800000011920929 and reads
    // back as the same float.
    return doc.dump(1) + "\n";
}

// Text that does not parse leaves `out` untouched. Otherwise `out` is replaced even when the
// result is not empty: the text then lists the refused options, joined by "; ".
std::string OptionsFile::fromText(const std::string& text, PlayerOptions& out) {
    nlohmann::json doc;
    if (std::string bad = VersionedFile::parse(text, kVersion, doc); !bad.empty()) return bad;
    std::vector<std::string> refused;
    out = fromDocument(doc, refused);
    std::string problems;
    for (const std::string& r : refused) problems += (problems.empty() ? "" : "; ") + r;
    return problems;
}

// Starts from default options and lets each key override its own, so one refused value does not
// disturb the others. Keys not looked up here are ignored, and the next save drops them.
PlayerOptions OptionsFile::fromDocument(const nlohmann::json& doc,
                                        std::vector<std::string>& refused) {
    PlayerOptions o;
    auto check = [&](std::string p) {
        if (!p.empty()) refused.push_back(std::move(p));
    };
    check(readUnit(doc, "musicVolume", o.musicVolume, 0, 1));
    check(readUnit(doc, "effectsVolume", o.effectsVolume, 0, 1));
    check(readFlag(doc, "fullScreen", o.fullScreen));
    check(readFlag(doc, "reducedFlashing", o.reducedFlashing));
    check(readFlag(doc, "reducedMotion", o.reducedMotion));
    check(readUnit(doc, "controlsScale", o.controlsScale, PlayerOptions::kMinControlsScale,
                   PlayerOptions::kMaxControlsScale));
    check(readFlag(doc, "leftHanded", o.leftHanded));
    check(readRenderScale(doc, o.renderScale));
    check(readFlag(doc, "howToPlaySeen", o.howToPlaySeen));
    if (const auto t = doc.find("touchControls"); t != doc.end()) {
        // A value that is not a string matches none of the names, so it is refused like a misspelt
        // one.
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
            // Each device's flag is optional on its own: an object holding just "pad" leaves the
            // other two at their defaults.
            check(readFlag(*h, "keys", o.hintsSeenKeys));
            check(readFlag(*h, "pad", o.hintsSeenPad));
            check(readFlag(*h, "touch", o.hintsSeenTouch));
        }
    }
    return o;
}

void OptionsFile::load() {
    if (pathTooLong(file)) {
        // Nothing there can be read, set aside or written; nothing is damaged either.
        savingStopped = true;
        report("the data folder's path is too long: " +
               (file.has_parent_path() ? file.parent_path() : fs::path(".")).string() +
               "; using the default options, which will not be saved this session");
        return;
    }
    // Another copy may be using the folder when the lock is not held, so both clearing leftovers
    // and moving a damaged file depend on this.
    const bool mine = !lock || lock->held();
    // Whatever an interrupted save left behind was never committed; the real file is intact.
    if (mine) removeLeftoverTempFiles(file);
    const VersionedFile got = VersionedFile::read(file, kMaxFileBytes, kVersion);
    // No file yet is the normal first run: the defaults stand, no notice is given, and saving
    // stays possible.
    if (got.status == VersionedFile::Status::Missing) return;
    if (got.status == VersionedFile::Status::Ok) {
        // One value the game cannot use costs the player that one option, not all of them.
        std::vector<std::string> refused;
        values = fromDocument(got.document, refused);
        if (const std::string repeated = repeatedKeysNotice(got.repeatedKeys); !repeated.empty())
            report(file.string() + " " + repeated);
        for (const std::string& r : refused)
            report(file.string() + ": " + r + "; that option takes its default");
        return;
    }
    const SetAside aside = setDamagedFileAside(file, mine);
    if (!aside.moved()) {
        // The damaged file still has the options file's name, and a save would replace it. This
        // flag makes save refuse, which preserves its contents.
        keepOffDisk = true;
        report(file.string() + " " + got.why + " and " +
               (mine ? "could not be moved aside (" + aside.error + ")"
                     : "belongs to another copy of the game") +
               "; using the default options, which will not be saved this session");
    } else {
        report(file.string() + " " + got.why + "; kept as " + aside.keptAs.string() +
               ", using the default options");
    }
}

// Returns true when there is no file behind these options, so callers need not treat that case as
// a failure.
bool OptionsFile::save() {
    if (!onDisk) return true;
    if (keepOffDisk) return report("not saved: the damaged " + file.string() + " is in the way");
    if (!mayWrite()) return false;
    std::error_code ec;
    // A failure to create the folder is not reported here; the write below then fails and gives
    // the reason.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    std::string error;
    if (!writeFileAtomically(file, toText(values), &error, writeCall)) {
        // An empty line from saveFailures means there is nothing to tell the player, but the save
        // still returns false.
        if (const std::string line = saveFailures.failed(error); !line.empty()) report(line);
        return false;
    }
    if (const std::string after = saveFailures.succeeded(); !after.empty()) report(after);
    // Called after the new contents are in place, never for a refused or failed save.
    if (committed) committed();
    return true;
}

// Returns false in every case so that a failing caller can report and return in one statement.
// Without a Reports the notice is dropped.
bool OptionsFile::report(const std::string& what) {
    if (reports) reports->notice("options: " + what);
    return false;
}

}  // namespace vr
