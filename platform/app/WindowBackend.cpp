#include "platform/app/Application.h"

namespace vr {

// Replaced by the SDL window backend.
std::unique_ptr<AppBackend> makeWindowBackend(Runtime&, const AppOptions&, std::string& error) {
    error = "this build has no window backend yet";
    return nullptr;
}

}  // namespace vr
