// volley-storm: the input storm (fuzz/InputStorm.h) for a range of seeds; one line of counts a
// seed, and a failing exit when any round left a pause nothing lifts. scripts/storm runs it.
//
//   volley-storm [--seeds FIRST COUNT] [--rounds N] [--storm-frames N] [--probe-frames N]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "fuzz/InputStorm.h"

namespace {

// Accepts only a whole decimal number within lo..hi: empty text or anything left after the digits,
// as in "12x", is refused. strtoll clamps on overflow to the ends of long long, which every range
// passed below excludes. On failure `out` keeps its value.
bool number(const char* text, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (!*text || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: volley-storm [--seeds FIRST COUNT] [--rounds N] [--storm-frames N] "
                 "[--probe-frames N]\n");
    // Distinct from the 1 that main returns for stuck rounds.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    long long first = 1, count = 4, rounds = 2, stormFrames = 1500, probeFrames = 1200;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        // With fewer than two values after it, --seeds falls through to the usage message.
        if (a == "--seeds" && i + 2 < argc) {
            // The bounds also keep first + count far from overflowing in the seed loop.
            if (!number(argv[i + 1], 0, 1LL << 40, first) || !number(argv[i + 2], 1, 100000, count))
                return usage();
            i += 2;
        } else if (a == "--rounds" && more) {
            if (!number(argv[++i], 1, 1000, rounds)) return usage();
        } else if (a == "--storm-frames" && more) {
            if (!number(argv[++i], 1, 10000000, stormFrames)) return usage();
        } else if (a == "--probe-frames" && more) {
            // The probe starts a new way out every 160 frames, so 200 reaches the second way; the
            // default 1200 makes eight tries, all six ways and the first two again.
            if (!number(argv[++i], 200, 100000, probeFrames)) return usage();
        } else {
            return usage();
        }
    }
    // The process id keeps storms running side by side out of each other's data.
    const fs::path base =
        fs::temp_directory_path() / ("volley-storm-" + std::to_string(::getpid()));
    vr::storm::StormCounts total;
    long long stuckSeeds = 0;
    for (long long seed = first; seed < first + count; ++seed) {
        const fs::path data = base / std::to_string(seed);
        // Each seed starts from an empty data folder, so its result does not hang on earlier
        // seeds; restarts within the seed share the folder.
        fs::remove_all(data);
        fs::create_directories(data);
        vr::storm::StormSettings s;
        s.seed = uint64_t(seed);
        s.rounds = int(rounds);
        s.stormFrames = int(stormFrames);
        s.probeFrames = int(probeFrames);
        s.dataDir = data.string();
        const vr::storm::StormCounts c = vr::storm::InputStorm(s).run();
        std::printf(
            "seed %lld: frames %lld pauses %lld adverts %lld loads %lld quits %lld stuck %lld\n",
            seed, c.frames, c.pauses, c.adverts, c.loads, c.quits, c.stuck);
        for (const std::string& why : c.stuckStates) std::printf("  stuck, %s\n", why.c_str());
        // Flushed per seed, so finished lines survive a crash in a later one.
        std::fflush(stdout);
        total.frames += c.frames;
        total.pauses += c.pauses;
        total.adverts += c.adverts;
        total.loads += c.loads;
        total.quits += c.quits;
        total.stuck += c.stuck;
        // Adds one per seed however many rounds stuck: two stuck rounds in one seed give stuck 2,
        // in 1 seed.
        stuckSeeds += c.stuck > 0;
    }
    fs::remove_all(base);
    std::printf(
        "storm: %lld seeds from %lld: frames %lld pauses %lld adverts %lld loads %lld quits "
        "%lld stuck %lld (in %lld seeds)\n",
        count, first, total.frames, total.pauses, total.adverts, total.loads, total.quits,
        total.stuck, stuckSeeds);
    return total.stuck == 0 ? 0 : 1;
}
