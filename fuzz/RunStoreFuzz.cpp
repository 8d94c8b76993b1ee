// The run store's reading of its folder: any bytes as the files of a level's best run, a daily
// result and one of the last runs, read through the store's own constructor (with the folder's
// lock, so that a damaged file is set aside as in the game), then what the title asks of it;
// and the file format's decoder on the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzFolder.h"
#include "platform/core/Reports.h"
#include "platform/store/RunStore.h"
#include "platform/store/SettingsStore.h"

namespace {
vr::fuzzing::FuzzFolder& runsFolder() {
    static vr::fuzzing::FuzzFolder f("runs");
    return f;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vr::fuzzing::FuzzFolder& f = runsFolder();
    f.clear();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    vr::KeptRun decoded;
    volatile size_t seen = vr::RunStore::decode(bytes, decoded).size();
    const std::string folder = vr::RunStore::kFolderName;
    for (const char* name : {"level-3.run", "daily-2027-01-03.run", "last-1.run"})
        f.write(folder + "/" + name, bytes);
    vr::Reports reports;
    reports.setQuiet(true);
    vr::SettingsStore progress(f.root / vr::SettingsStore::kFileName, &reports);
    vr::RunStore store(f.root / folder, progress.folderLock(), &reports);
    seen = seen + store.lastRuns().size() + store.totalBytes();
    if (const auto best = store.bestRun()) seen = seen + best->replay.size();
    if (const auto day = store.dailyBest("2027-01-03")) seen = seen + size_t(day->result.level);
    if (const auto week = store.dailyBestOfWeek("2027-01-05"))
        seen = seen + size_t(week->result.destroyed);
    (void)seen;
    return 0;
}
