/*
 * Asks SDL for the per-user folder and, when SDL gives none, returns the working folder and
 * explains why through the optional reports.
 */
#include "platform/app/DataFolder.h"

#include <SDL_error.h>       // SDL_GetError
#include <SDL_filesystem.h>  // SDL_GetPrefPath

#include <cstdlib>  // getenv
#include <string>

#include "platform/core/Reports.h"

namespace vr {

namespace fs = std::filesystem;

std::filesystem::path defaultDataFolder(Reports* reports) {
    // An empty organisation keeps SDL from nesting the folder twice (VolleyRun/VolleyRun/).
    if (char* pref = SDL_GetPrefPath("", "VolleyRun")) {
        fs::path folder(pref);
        SDL_free(pref);
        // For "/a/VolleyRun/" the part after the last separator is empty, so parent_path() drops
        // just the separator and gives "/a/VolleyRun".
        if (!folder.has_filename()) folder = folder.parent_path();  // SDL ends it with a separator
        return folder;
    }
    // Copied at once, since a later SDL call could overwrite the message.
    const std::string why = SDL_GetError();
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    // With an error_code, current_path reports failure instead of throwing; the relative "." then
    // stands in.
    const fs::path fallback = ec ? fs::path(".") : here;
    if (reports) {
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        // A variable that is set but empty is treated as unset.
        const std::string wanted = dataHome && *dataHome
                                       ? "XDG_DATA_HOME (" + std::string(dataHome) + ")"
                                       : "the data folder";
        reports->notice("progress store: " + wanted + " cannot hold the game's data" +
                        (why.empty() ? "" : " (" + why + ")") + "; progress is kept in " +
                        fallback.string());
    }
    return fallback;
}

}  // namespace vr
