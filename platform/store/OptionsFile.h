#pragma once
// The player's options: sound, screen, comfort, touch controls and the hints already seen, kept
// in "options.json" in the data folder, apart from the progress store so that the run's keys
// there stay the run's own. The file is {"version":1, "musicVolume":0.8, ...}; a key that is
// missing takes its default, an unknown one is ignored, and one with a value out of its range or
// of the wrong kind is reported and takes its default while the others keep theirs (the file
// stays, and the next save writes it whole again). It is replaced atomically on save, so a crash
// leaves the old or the new options; a file that is not a document of its version is renamed
// aside and reported, and the game goes on with the defaults.
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/core/Reports.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/SaveFailures.h"

namespace vr {

class FolderLock;

enum class TouchControls { Auto, Always, Never };
const char* touchControlsName(TouchControls t);  // "auto", "always", "never"

// The ways the player can play; the first-run hints are remembered per way.
enum class PlayDevice { Keys, Pad, Touch };

struct PlayerOptions {
    float musicVolume = 1.0f;    // 0..1
    float effectsVolume = 1.0f;  // 0..1
    bool fullScreen = false;
    // The hurt light's flash toned down and kept from strobing.
    bool reducedFlashing = false;
    // The camera's roll and the lens distortion scaled down, the title camera eased slower.
    bool reducedMotion = false;
    TouchControls touchControls = TouchControls::Auto;
    float controlsScale = 1.0f;  // kMinControlsScale..kMaxControlsScale
    bool leftHanded = false;
    // The share of the render resolution the 3-D picture is drawn at: kAutoRenderScale leaves
    // it to the frame rate, else one of kRenderScales.
    float renderScale = kAutoRenderScale;
    bool hintsSeenKeys = false, hintsSeenPad = false, hintsSeenTouch = false;
    // The card that says how to play has been shown on a first run.
    bool howToPlaySeen = false;

    static constexpr float kMinControlsScale = 0.75f;
    static constexpr float kMaxControlsScale = 1.5f;
    static constexpr float kAutoRenderScale = 0.0f;
    static constexpr float kRenderScales[] = {1.0f, 0.75f, 0.5f};

    bool hintsSeen(PlayDevice d) const;
    void setHintsSeen(PlayDevice d);
    bool operator==(const PlayerOptions&) const = default;
};

class OptionsFile {
public:
    static constexpr const char* kFileName = "options.json";

    // Options in memory only; save does nothing and succeeds.
    OptionsFile();
    // Reads `file`: missing means the defaults; damaged or unreadable is renamed aside as
    // "<file>.damaged-<unix time>[-n]", reported, and the defaults apply. `lock` is the lock on
    // the data folder that the progress store holds (SettingsStore::folderLock): the file is
    // set aside, cleaned up after and written only while it is held, so a second copy of the
    // game reads the options but leaves them alone. Without a lock the file is this object's.
    explicit OptionsFile(std::filesystem::path file, Reports* reports = nullptr,
                         std::shared_ptr<FolderLock> lock = nullptr);
    ~OptionsFile();
    OptionsFile(const OptionsFile&) = delete;
    OptionsFile& operator=(const OptionsFile&) = delete;

    PlayerOptions values;
    // For this launch only, from the command line; never saved.
    bool muteThisLaunch = false;
    bool fullScreenThisLaunch = false;

    // What applies now: the saved choice unless this launch overrides it.
    float musicVolume() const { return muteThisLaunch ? 0.0f : values.musicVolume; }
    float effectsVolume() const { return muteThisLaunch ? 0.0f : values.effectsVolume; }
    bool fullScreen() const { return fullScreenThisLaunch || values.fullScreen; }

    // Writes the options atomically; false, with a report, when that fails (a failure with the
    // cause of the last is counted rather than said again, as SaveFailures does).
    bool save();
    // Runs after each save that reached the disk (a browser copies the folder to lasting
    // storage from here).
    std::function<void()> committed;
    const std::filesystem::path& path() const { return file; }
    // Test hook: the write step of a save (a full disk, a failing one).
    WriteCall writeCall = nullptr;

    // The document for `options` and back. Reading says what is wrong ("" when nothing): the
    // whole text when it is not a document of its version (`out` is then left alone), else
    // each value that was refused and took its default, the others read into `out`.
    static std::string toText(const PlayerOptions& options);
    static std::string fromText(const std::string& text, PlayerOptions& out);

private:
    // The options from a document whose version is right; each refused value is named in
    // `refused` ("\"musicVolume\" is not a number") and keeps its default.
    static PlayerOptions fromDocument(const nlohmann::json& document,
                                      std::vector<std::string>& refused);
    void load();
    bool mayWrite();
    bool report(const std::string& what);

    std::filesystem::path file;
    Reports* reports = nullptr;
    std::shared_ptr<FolderLock> lock;
    bool lockRefused = false;  // said once
    // The path cannot be used at all, or the folder was replaced under the lock: said once.
    bool savingStopped = false;
    SaveFailures saveFailures;
    bool onDisk = false;
    // A damaged file that could not be moved aside is not written over.
    bool keepOffDisk = false;
};

}  // namespace vr
