/*
 * Keeps finished runs on three sorted shelves (recent runs, best per level, best per day) and
 * mirrors each entry in one file: a JSON header line followed by the raw replay bytes. At
 * construction the folder is listed and each file that decodes goes on the shelf its name gives,
 * without its replay. keep checks the run first, then the right to write, then puts it on each
 * shelf that wants it, trims, and calls the committed hook. Readers pick an entry from the headers
 * in memory and read its file again only when the replay is wanted. The in-memory store follows
 * the same path with the disk steps left out.
 */
#include "platform/store/RunStore.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "platform/store/AtomicFile.h"
#include "platform/store/VersionedFile.h"

namespace vr {
namespace {

namespace fs = std::filesystem;

// encode writes this number and decode hands it to the parser, so both ends of the format change
// together.
constexpr int kRunFileVersion = 1;
// keyInName counts this as 4 characters, so a longer or shorter extension needs that number
// changed too.
constexpr const char* kRunExtension = ".run";

// The words must stay those readHeader accepts. Any kind but Daily becomes "play", which is why
// keep turns other kinds away before anything is encoded.
const char* kindName(RunKind kind) {
    return kind == RunKind::Daily ? "daily" : "play";
}

// A whole number from the text, nothing when it is not one (or does not fit).
std::optional<int64_t> wholeNumber(std::string_view text) {
    // Eighteen digits at most stay below 10^18, well inside int64_t, so the sum below cannot
    // overflow. Signs and spaces are refused as non-digits.
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The key a file's name gives on its shelf ("last-12.run" gives 12 on the last runs' shelf).
std::optional<int64_t> keyInName(const std::string& name, std::string_view prefix, bool isDate) {
    const std::string_view n(name);
    // The 4 is the length of ".run", and the size test demands at least one character between
    // prefix and extension: "last-.run" gives nothing. A file set aside as
    // "last-12.run.damaged-..." does not end in the extension and so is not taken for a run.
    if (n.size() <= prefix.size() + 4 || n.substr(0, prefix.size()) != prefix ||
        n.substr(n.size() - 4) != kRunExtension)
        return std::nullopt;
    const std::string_view middle = n.substr(prefix.size(), n.size() - prefix.size() - 4);
    return isDate ? dayNumber(middle) : wholeNumber(middle);
}

// Orders daily results of different days: the higher level reached first, then betterResult.
bool betterDaily(const RunResult& a, const RunResult& b) {
    // A run that reached level 5 with 3 destroyed beats one of level 4 with 40.
    if (a.level != b.level) return a.level > b.level;
    return betterResult(a, b);
}

// Returns the first problem found, or "" when all fields are good. Fields are written into run as
// they are read, so after a problem it is half filled; decode passes a scratch run for that
// reason.
std::string readHeader(const nlohmann::json& doc, KeptRun& run, int64_t& replayBytes) {
    const auto number = [&](const char* key, double& out) -> std::string {
        const auto it = doc.find(key);
        if (it == doc.end() || !it->is_number() || !std::isfinite(it->get<double>()))
            return std::string("\"") + key + "\" is not a number";
        out = it->get<double>();
        return "";
    };
    // A number written with a fraction, such as 3.0, is refused. An unsigned value too big for
    // int64_t turns negative in the conversion and fails the lower bound, which is 0 or 1 here.
    const auto integer = [&](const char* key, int64_t lo, int64_t hi, int64_t& out) {
        const auto it = doc.find(key);
        if (it == doc.end() || !it->is_number_integer() || it->get<int64_t>() < lo ||
            it->get<int64_t>() > hi)
            return std::string("\"") + key + "\" is not a whole number from " + std::to_string(lo) +
                   " to " + std::to_string(hi);
        out = it->get<int64_t>();
        return std::string();
    };
    const auto kind = doc.find("kind");
    if (kind == doc.end() || !kind->is_string() || (*kind != "play" && *kind != "daily"))
        return "\"kind\" is not \"play\" or \"daily\"";
    run.kind = *kind == "daily" ? RunKind::Daily : RunKind::Play;
    const auto date = doc.find("date");
    if (date == doc.end() || !date->is_string()) return "\"date\" is not a text";
    run.date = date->get<std::string>();
    // A daily run needs a real calendar date and a play run an empty one, the same rule keep
    // applies before writing.
    if (run.kind == RunKind::Daily ? !dayNumber(run.date) : !run.date.empty())
        return "\"date\" does not fit the kind of run";
    const auto won = doc.find("won");
    if (won == doc.end() || !won->is_boolean()) return "\"won\" is not true or false";
    run.result.won = won->get<bool>();
    int64_t level = 0, destroyed = 0;
    // The whole list is evaluated before the loop looks at it, so all five fields are read and the
    // first problem in list order is returned. The INT32_MAX limits make the casts to int below
    // lossless.
    for (std::string problem :
         {integer("level", 1, INT32_MAX, level), integer("destroyed", 0, INT32_MAX, destroyed),
          number("gameTime", run.result.gameTime), number("distance", run.result.distance),
          integer("replayBytes", 0, int64_t(RunStore::kMaxReplayBytes), replayBytes)})
        if (!problem.empty()) return problem;
    run.result.level = int(level);
    run.result.destroyed = int(destroyed);
    return "";
}

}  // namespace

// Strict: results equal in all four fields are not better either way, so a tie leaves the run
// already kept in place. A lost run with 12 destroyed beats a won one with 11.
bool betterResult(const RunResult& a, const RunResult& b) {
    if (a.destroyed != b.destroyed) return a.destroyed > b.destroyed;
    if (a.won != b.won) return a.won;
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.gameTime < b.gameTime;
}

std::optional<int64_t> dayNumber(std::string_view date) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
    // wholeNumber takes digits only, so "2024-+1-05" is refused although its length and dashes
    // fit.
    const auto y = wholeNumber(date.substr(0, 4)), m = wholeNumber(date.substr(5, 2)),
               d = wholeNumber(date.substr(8, 2));
    if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1) return std::nullopt;
    // 2000 and 2024 are leap years, 1900 is not.
    const bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*d > kDays[*m - 1] + (*m == 2 && leap ? 1 : 0)) return std::nullopt;
    // Days from the civil date, counting years from March so that the leap day comes last.
    const int64_t year = *y - (*m <= 2 ? 1 : 0);
    const int64_t era = year / 400;
    const int64_t yearOfEra = year - era * 400;
    // Months count from March as 0 to February as 11, and (153 * month + 2) / 5 is the number of
    // days before that month: 0 for March, 31 for April, 61 for May.
    const int64_t dayOfYear = (153 * (*m + (*m > 2 ? -3 : 9)) + 2) / 5 + *d - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years hold 146097 days, and 719468 moves the zero to 1970-01-01. That date counts as
    // year 1969: era 4, year 369 of it, day 306, so 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// Reading needs no lock, so a store that may not write still shows the runs. A missing folder is
// not created here but in canWrite, at the first keep.
RunStore::RunStore(std::filesystem::path folder, std::shared_ptr<FolderLock> lock, Reports* reports)
    : folder(std::move(folder)), lock(std::move(lock)), reports(reports), onDisk(true) {
    load();
}

// onDisk stays false, so entries hold their replays themselves and no path is used.
RunStore::RunStore() = default;
RunStore::~RunStore() = default;

// dump writes no line breaks and escapes those inside texts, so the first newline always ends the
// header, whatever bytes the replay holds. The replay's size goes into the header so that decode
// can tell a cut or lengthened file.
std::string RunStore::encode(const KeptRun& run) {
    const nlohmann::json header = {{"version", kRunFileVersion},
                                   {"kind", kindName(run.kind)},
                                   {"date", run.date},
                                   {"won", run.result.won},
                                   {"level", run.result.level},
                                   {"destroyed", run.result.destroyed},
                                   {"gameTime", run.result.gameTime},
                                   {"distance", run.result.distance},
                                   {"replayBytes", run.replay.size()}};
    std::string out = header.dump() + "\n";
    out.append(reinterpret_cast<const char*>(run.replay.data()), run.replay.size());
    return out;
}

// run is replaced only when everything fits; after any problem it is as the caller left it.
std::string RunStore::decode(std::string_view bytes, KeptRun& run) {
    // The newline must lie within the first kMaxHeaderBytes bytes, so a large file of another kind
    // is not searched through to its end.
    const size_t end = bytes.substr(0, kMaxHeaderBytes).find('\n');
    if (end == std::string_view::npos) return "no header line";
    nlohmann::json doc;
    if (std::string problem =
            VersionedFile::parse(std::string(bytes.substr(0, end)), kRunFileVersion, doc);
        !problem.empty())
        return "header " + problem;
    KeptRun got;
    int64_t replayBytes = 0;
    if (std::string problem = readHeader(doc, got, replayBytes); !problem.empty()) return problem;
    const std::string_view replay = bytes.substr(end + 1);
    // A file whose header says 20480 but which was cut to 20000 replay bytes is refused here, and
    // so is one with bytes added.
    if (int64_t(replay.size()) != replayBytes)
        return "holds " + std::to_string(replay.size()) + " replay bytes, not the " +
               std::to_string(replayBytes) + " its header says";
    got.replay.assign(replay.begin(), replay.end());
    run = std::move(got);
    return "";
}

// Nothing is trimmed while loading; a folder over the limits is brought back within them by later
// keeps.
void RunStore::load() {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    // Without the lock, a temporary file may be one that another copy of the game is still
    // writing, so it must not be removed.
    const bool ours = lock && lock->held() && lock->moved().empty();
    // The names are gathered before any file is touched, because removing or renaming files during
    // a listing leaves it unspecified whether the iterator still meets them.
    std::vector<fs::path> found;
    // Stepped with an error code: a folder that fails to list mid-way ends the listing, and the
    // game goes on with the runs it found.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        found.push_back(it->path());
    for (const fs::path& file : found) {
        const std::string name = file.filename().string();
        // Left by a write that died before its rename; never committed, so never wanted.
        if (ours && name.find(std::string(kRunExtension) + ".tmp-") != std::string::npos)
            fs::remove(file, ec);
        else
            loadFile(file);
    }
}

void RunStore::loadFile(const fs::path& file) {
    const std::string name = file.filename().string();
    std::map<int64_t, Entry>* onShelf = nullptr;
    std::optional<int64_t> key;
    // The test is whether the name gave a key, not whether the key is nonzero, so "last-0.run"
    // counts as a run too.
    if ((key = keyInName(name, "last-", false)))
        onShelf = &last;
    else if ((key = keyInName(name, "level-", false)))
        onShelf = &levels;
    else if ((key = keyInName(name, "daily-", true)))
        onShelf = &dailies;
    else
        return;  // not a kept run (a file set aside earlier, or someone else's)

    // The limit is the largest header plus the largest replay, so an oversized file is not taken
    // into memory whole.
    const SmallFile read = readSmallFile(file, kMaxHeaderBytes + kMaxReplayBytes);
    // The file can vanish between the listing and this read, which is no damage and is not
    // reported.
    if (read.status == SmallFile::Status::Missing) return;
    std::string why = read.why;
    Entry entry;
    if (read.status == SmallFile::Status::Ok) {
        const std::string problem = decode(read.bytes, entry.run);
        if (!problem.empty())
            why = "is damaged (" + problem + ")";
        else if (onShelf == &levels && entry.run.result.level != *key)
            why =
                "is damaged (holds a run of level " + std::to_string(entry.run.result.level) + ")";
        else if (onShelf == &dailies &&
                 (entry.run.kind != RunKind::Daily || dayNumber(entry.run.date) != key))
            why = "is damaged (holds no daily run of its date)";
    }
    if (!why.empty()) {
        const bool ours = lock && lock->held() && lock->moved().empty();
        const SetAside aside = setDamagedFileAside(file, ours);
        say(file.string() + " " + why +
            (aside.moved() ? "; kept as " + aside.keptAs.string() : std::string("; left alone")) +
            ", going on without it");
        return;
    }
    entry.file = file;
    // The size of the whole file, header included, which is what totalBytes adds up.
    entry.bytes = read.bytes.size();
    entry.run.replay.clear();  // read again when asked for, so memory holds the headers only
    (*onShelf)[*key] = std::move(entry);
}

// Nothing is returned when the file no longer gives the expected run. The entry stays on its
// shelf, so later calls try again and report again.
std::optional<KeptRun> RunStore::withReplay(const Entry& entry, Bytes bytes) const {
    if (bytes == Bytes::Without) {
        KeptRun run = entry.run;
        run.replay.clear();
        return run;
    }
    // In memory the entry still holds its replay, since put clears it only for a store on disk.
    if (!onDisk) return entry.run;
    const SmallFile read = readSmallFile(entry.file, kMaxHeaderBytes + kMaxReplayBytes);
    KeptRun run;
    std::string problem = read.status == SmallFile::Status::Ok        ? decode(read.bytes, run)
                          : read.status == SmallFile::Status::Missing ? "is gone"
                                                                      : read.why;
    // The file may have changed since it was loaded. A different run of the same kind, level and
    // date passes, and the results returned are then the file's, so they match the replay beside
    // them.
    if (problem.empty() &&
        (run.kind != entry.run.kind || run.result.level != entry.run.result.level ||
         run.date != entry.run.date))
        problem = "holds another run than it did";
    if (!problem.empty()) {
        say(entry.file.string() + " " + problem + "; its run cannot be shown");
        return std::nullopt;
    }
    return run;
}

std::map<int64_t, RunStore::Entry>& RunStore::shelf(Shelf s) {
    return s == Shelf::Last ? last : s == Shelf::Level ? levels : dailies;
}

// All checks on the run come before the first write, so a refused run leaves shelves and files
// unchanged. Past them, a failed write on one shelf does not stop the others; it only makes the
// result false.
bool RunStore::keep(const KeptRun& run) {
    if (run.kind != RunKind::Play && run.kind != RunKind::Daily) {
        say("a play-back is not kept");
        return false;
    }
    if (run.replay.size() > kMaxReplayBytes) {
        say("a recording of " + std::to_string(run.replay.size()) + " bytes is over the " +
            std::to_string(kMaxReplayBytes) + " kept; the run is not kept");
        return false;
    }
    // Empty for a play run, whose date is ""; only the daily branches use the value.
    const std::optional<int64_t> day = dayNumber(run.date);
    if (run.kind == RunKind::Daily && !day) {
        say("a daily run of \"" + run.date + "\", not a date; the run is not kept");
        return false;
    }
    if (run.kind == RunKind::Play && !run.date.empty()) {
        say("a run that is not a daily run has a date; the run is not kept");
        return false;
    }
    // readHeader accepts levels from 1, so a lower one would write a file that the next start
    // calls damaged.
    if (run.result.level < 1) {
        say("a run of level " + std::to_string(run.result.level) + "; the run is not kept");
        return false;
    }
    if (onDisk && !canWrite()) return false;

    bool ok = true;
    // One past the highest number held, so the newest run always has the highest key. With 3 to 12
    // held, the new run becomes 13 and 3 is dropped.
    const int64_t next = last.empty() ? 1 : last.rbegin()->first + 1;
    const std::string lastName = "last-" + std::to_string(next) + kRunExtension;
    // put stands left of && so that it runs even when ok is already false. The trimming follows
    // the write: when the write fails the shelf has not grown and no older run is lost.
    ok = put(Shelf::Last, next, run, lastName) && ok;
    while (last.size() > kLastRuns) drop(Shelf::Last, last.begin()->first);

    const int level = run.result.level;
    const auto best = levels.find(level);
    // On a full shelf, a new level below the lowest one held would be written only to be dropped
    // at once. With levels 5 to 54 held, a run of level 4 is passed over, while one of level 55
    // goes in and pushes out 5.
    const bool roomForLevel = levels.size() < kBestLevels || levels.find(level) != levels.end() ||
                              level > levels.begin()->first;
    if (roomForLevel &&
        (best == levels.end() || betterResult(run.result, best->second.run.result))) {
        ok = put(Shelf::Level, level, run, "level-" + std::to_string(level) + kRunExtension) && ok;
        while (levels.size() > kBestLevels) drop(Shelf::Level, levels.begin()->first);
    }

    if (run.kind == RunKind::Daily) {
        const auto was = dailies.find(*day);
        // The window ends at the newest day known, this run's included, not at today's date. With
        // newest 20000 it covers days 19994 to 20000, and a run of day 19993 is not kept on this
        // shelf.
        const int64_t newest = dailies.empty() ? *day : std::max(*day, dailies.rbegin()->first);
        const bool inWindow = *day > newest - int64_t(kDailyDays);
        if (inWindow && (was == dailies.end() || betterDaily(run.result, was->second.run.result)))
            ok = put(Shelf::Daily, *day, run, "daily-" + run.date + kRunExtension) && ok;
        while (!dailies.empty() && dailies.begin()->first <= newest - int64_t(kDailyDays))
            drop(Shelf::Daily, dailies.begin()->first);
    }
    keepWithinTotal();
    // Called even when a put failed, since another shelf may have written or removed files. An
    // empty std::function throws when called, hence the test.
    if (onDisk && committed) committed();
    return ok;
}

// The file is written before the shelf changes, so after a failure the shelf still describes the
// entry it had. Level and daily names repeat for the same key, so a better run replaces the old
// file.
bool RunStore::put(Shelf s, int64_t key, const KeptRun& run, const std::string& name) {
    Entry entry;
    entry.run = run;
    if (onDisk) {
        const std::string bytes = encode(run);
        entry.file = folder / name;
        entry.bytes = bytes.size();
        entry.run.replay.clear();
        std::string error;
        if (!writeFileAtomically(entry.file, bytes, &error)) return failSave(error);
        if (const std::string after = saveFailures.succeeded(); !after.empty()) say(after);
    } else {
        // Encoded only for its size, so that the total limit trims an in-memory store as it would
        // one on disk.
        entry.bytes = encode(run).size();
    }
    shelf(s)[key] = std::move(entry);
    return true;
}

// key is taken by value because callers pass the first key of the very entry erased here.
void RunStore::drop(Shelf s, int64_t key) {
    auto& on = shelf(s);
    const auto it = on.find(key);
    if (it == on.end()) return;
    if (onDisk) {
        std::error_code ec;
        // Removing a file that is already gone sets no error. When removal fails the entry still
        // leaves the shelf, and a file left behind is loaded again at the next start.
        fs::remove(it->second.file, ec);
        if (ec) say("cannot remove " + it->second.file.string() + ": " + ec.message());
    }
    on.erase(it);
}

// Stopping at one entry per shelf still ends under the limit: three files of about 4 MiB each make
// some 12 MiB against 24.
void RunStore::keepWithinTotal() {
    // The least wanted first; each shelf keeps its newest or highest, and the run just kept
    // stays among the last runs.
    const auto over = [&] { return totalBytes() > kMaxTotalBytes; };
    while (over() && last.size() > 1) drop(Shelf::Last, last.begin()->first);
    while (over() && levels.size() > 1) drop(Shelf::Level, levels.begin()->first);
    while (over() && dailies.size() > 1) drop(Shelf::Daily, dailies.begin()->first);
}

size_t RunStore::totalBytes() const {
    size_t total = 0;
    for (const auto* on : {&last, &levels, &dailies})
        for (const auto& [key, entry] : *on) total += entry.bytes;
    return total;
}

// Asked at each keep rather than once, so a copy refused the lock earlier can begin to write when
// acquire succeeds.
bool RunStore::canWrite() {
    if (!lock) return failSave("not kept: " + folder.string() + " is not this copy's to write");
    if (const std::string moved = lock->moved(); !moved.empty())
        return failSave("not kept: the data folder " + moved);
    if (!lock->acquire()) return failSave("not kept: the data folder " + lock->why());
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return failSave("cannot create folder " + folder.string() + ": " + ec.message());
    return true;
}

// Always returns false, so callers can report and fail in one statement. The cause is said only
// when saveFailures gives a line for it.
bool RunStore::failSave(const std::string& cause) {
    if (const std::string line = saveFailures.failed(cause); !line.empty()) say(line);
    return false;
}

void RunStore::say(const std::string& what) const {
    if (reports) reports->notice("run store: " + what);
}

// A run whose file no longer reads is left out, so the list can be shorter than the shelf.
std::vector<KeptRun> RunStore::lastRuns(Bytes bytes) const {
    std::vector<KeptRun> out;
    for (auto it = last.rbegin(); it != last.rend(); ++it)
        if (std::optional<KeptRun> run = withReplay(it->second, bytes))
            out.push_back(std::move(*run));
    return out;
}

std::optional<KeptRun> RunStore::bestOfLevel(int level, Bytes bytes) const {
    const auto it = levels.find(level);
    if (it == levels.end()) return std::nullopt;
    return withReplay(it->second, bytes);
}

// Goes down from the highest level until a run can be read: when the file of level 9 is gone, the
// best of the next lower level held is returned.
std::optional<KeptRun> RunStore::bestRun(Bytes bytes) const {
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        if (std::optional<KeptRun> run = withReplay(it->second, bytes)) return run;
    return std::nullopt;
}

std::optional<KeptRun> RunStore::dailyBest(const std::string& date, Bytes bytes) const {
    const std::optional<int64_t> day = dayNumber(date);
    if (!day) return std::nullopt;
    const auto it = dailies.find(*day);
    if (it == dailies.end()) return std::nullopt;
    return withReplay(it->second, bytes);
}

// The winner is chosen from the headers in memory, so at most one file is read. When that file
// fails to read, nothing is returned rather than the second best.
std::optional<KeptRun> RunStore::dailyBestOfWeek(const std::string& date, Bytes bytes) const {
    const std::optional<int64_t> day = dayNumber(date);
    if (!day) return std::nullopt;
    const Entry* best = nullptr;
    // Starts six days before the date: for day 20000 the range is 19994 to 20000, both included.
    // On a tie the earlier day stays, as betterDaily is strict.
    for (auto it = dailies.lower_bound(*day - int64_t(kDailyDays) + 1);
         it != dailies.end() && it->first <= *day; ++it)
        if (!best || betterDaily(it->second.run.result, best->run.result)) best = &it->second;
    if (!best) return std::nullopt;
    return withReplay(*best, bytes);
}

}  // namespace vr
