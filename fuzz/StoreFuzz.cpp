// The progress store's reading of its file: any bytes in progress.json, read through the
// store's own constructor, then the values the game asks for.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzFolder.h"
#include "platform/core/Reports.h"
#include "platform/store/SettingsStore.h"

namespace {
vr::fuzzing::FuzzFolder& folder() {
    static vr::fuzzing::FuzzFolder f("store");
    return f;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vr::fuzzing::FuzzFolder& f = folder();
    f.clear();  // damaged files are set aside next to it
    f.write(vr::SettingsStore::kFileName, std::string(reinterpret_cast<const char*>(data), size));
    vr::Reports reports;
    reports.setQuiet(true);
    vr::SettingsStore store(f.root / vr::SettingsStore::kFileName, &reports);
    volatile int read = 0;
    for (const char* key : {"CURRENTLEVEL", "CHOSENPLAYER", "PLAYERWON", "", "values", "version"})
        read = store.getInt(key);
    (void)read;
    return 0;
}
