#pragma once
// Where the player's progress is kept when the command line names no folder.
#include <filesystem>

namespace vr {

class Reports;

// The user's data folder, created if missing: $XDG_DATA_HOME/VolleyRun/, else
// ~/.local/share/VolleyRun/ (the platform's equivalent elsewhere). When the platform has none or
// it cannot be made (an XDG_DATA_HOME that is a file or cannot be written), falls back to the
// working folder and says so, naming both.
std::filesystem::path defaultDataFolder(Reports* reports = nullptr);

}  // namespace vr
