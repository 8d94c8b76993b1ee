#pragma once
// Where the player's progress is kept when the command line names no folder.
#include <filesystem>

namespace vr {

// The user's data folder, created if missing: $XDG_DATA_HOME/VolleyRun/, else
// ~/.local/share/VolleyRun/ (the platform's equivalent elsewhere). Falls back to the working
// folder when the platform has none.
std::filesystem::path defaultDataFolder();

}  // namespace vr
