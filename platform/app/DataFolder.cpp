#include "platform/app/DataFolder.h"

#include <SDL_filesystem.h>  // SDL_GetPrefPath

namespace vr {

namespace fs = std::filesystem;

std::filesystem::path defaultDataFolder() {
    // An empty organisation keeps SDL from nesting the folder twice (VolleyRun/VolleyRun/).
    if (char* pref = SDL_GetPrefPath("", "VolleyRun")) {
        fs::path folder(pref);
        SDL_free(pref);
        if (!folder.has_filename()) folder = folder.parent_path();  // SDL ends it with a separator
        return folder;
    }
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    return ec ? fs::path(".") : here;
}

}  // namespace vr
