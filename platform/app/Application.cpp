#include "platform/app/Application.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <limits>
#include <thread>
#include <type_traits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/app/CommandLine.h"
#include "platform/app/DataFolder.h"
#include "platform/app/Runtime.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/input/Input.h"
#include "platform/input/Replay.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Schema.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/OptionsFile.h"
#include "platform/store/RunStore.h"
#include "platform/store/SettingsStore.h"

namespace vr {

namespace {

// The checks each say what is wrong; stricter than a bare conversion, which would let an
// overflowing number through as some other number, and a NaN through every range check.
CommandLine::Check wholeNumber(unsigned long long lo, unsigned long long hi) {
    const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
    return [lo, hi, range](const std::string& v) {
        const bool digits =
            !v.empty() && v.size() <= 20 && v.find_first_not_of("0123456789") == std::string::npos;
        // Twenty digits may already be more than 64 bits hold.
        const bool fits = digits && (v.size() < 20 || v <= "18446744073709551615");
        const unsigned long long n = fits ? std::strtoull(v.c_str(), nullptr, 10) : 0;
        if (fits && n >= lo && n <= hi) return std::string();
        return "expected a whole number from " + range + ", got \"" + v + "\"";
    };
}

CommandLine::Check secondsBetween(double lo, double hi) {
    return [lo, hi](const std::string& v) {
        char* end = nullptr;
        const double d = std::strtod(v.c_str(), &end);
        if (!v.empty() && end && *end == '\0' && d >= lo && d <= hi) return std::string();
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", lo, hi);
        return std::string("expected seconds from ") + range + ", got \"" + v + "\"";
    };
}

std::string nonEmpty(const std::string& v) {
    return v.empty() ? "must not be empty" : "";
}

// What a path names, as the options that want a file or a folder tell it.
std::string existingFile(const std::string& v) {
    std::error_code ec;
    const auto status = std::filesystem::status(v, ec);
    if (ec || !std::filesystem::exists(status)) return "File does not exist: " + v;
    if (std::filesystem::is_directory(status)) return "File is actually a directory: " + v;
    return "";
}

std::string existingDirectory(const std::string& v) {
    std::error_code ec;
    const auto status = std::filesystem::status(v, ec);
    if (ec || !std::filesystem::exists(status)) return "Directory does not exist: " + v;
    if (!std::filesystem::is_directory(status)) return "Directory is actually a file: " + v;
    return "";
}

// Whole numbers in C's notation (010 is eight, 0x10 sixteen), the whole text taken.
template <typename T>
bool storeWhole(const std::string& text, T& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    if constexpr (std::is_signed_v<T>) {
        const long long n = std::strtoll(text.c_str(), &end, 0);
        out = T(n);
        return *end == '\0' && static_cast<long long>(out) == n;
    } else {
        const unsigned long long n = std::strtoull(text.c_str(), &end, 0);
        out = T(n);
        return *end == '\0' && static_cast<unsigned long long>(out) == n;
    }
}

CommandLine::Store flag(bool& out) {
    return [&out](const std::vector<std::string>& v) { return CommandLine::flagValue(v[0], out); };
}

CommandLine::Store text(std::string& out) {
    return [&out](const std::vector<std::string>& v) {
        out = v[0];
        return true;
    };
}

// Text in a one-line message: control characters shown as escapes.
std::string oneLine(const std::string& v) {
    std::string out;
    for (const char ch : v) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
        } else {
            out += ch;
        }
    }
    return out;
}

// A value echoed in a message: quoted, on one line, cut when long.
std::string shown(const std::string& v) {
    constexpr size_t kMaxShown = 40;
    return "\"" + oneLine(v.substr(0, kMaxShown)) + (v.size() > kMaxShown ? "...\"" : "\"");
}

// One side of a window size: decimal digits only, no sign or spaces, within the limits.
std::optional<int> windowSide(const std::string& text) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int n = std::stoi(text);
    if (n < kMinWindowSide || n > kMaxWindowSide) return std::nullopt;
    return n;
}

}  // namespace

std::optional<std::pair<int, int>> parseWindowSize(const std::string& text) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    const auto w = windowSide(text.substr(0, x)), h = windowSide(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

std::optional<int> parseCommandLine(int argc, char** argv, AppOptions& o, std::FILE* out,
                                    std::FILE* err) {
    using Arity = CommandLine::Arity;
    CommandLine cli("Volley Run: run, steer, jump and throw volleys along an endless track.");
    bool noVsync = false;
    std::string ads = "on", size;
    std::vector<std::string> every;
    const auto flagOption = [&](const char* name, bool& to, const char* help) {
        return cli.add({.name = name, .help = help, .arity = Arity::Flag, .store = flag(to)});
    };
    const auto textOption = [&](const char* name, const char* type, std::string& to,
                                const char* help, CommandLine::Check check) {
        return cli.add({.name = name,
                        .typeName = type,
                        .help = help,
                        .checks = {std::move(check)},
                        .store = text(to)});
    };
    cli.setHelpFlag(cli.add({.name = "--help",
                             .shortName = "-h",
                             .help = "Print this help message and exit",
                             .arity = Arity::Flag}));
    cli.setVersionFlag(cli.add({.name = "--version",
                                .help = "Display program version information and exit",
                                .arity = Arity::Flag}));
    flagOption("--headless", o.headless, "Run without a window, sound or real time");
    const size_t frames = cli.add(
        {.name = "--frames",
         .typeName = "INT:N",
         .help = "Stop after N frames",
         .checks = {wholeNumber(1, std::numeric_limits<long long>::max())},
         .store = [&o](const std::vector<std::string>& v) { return storeWhole(v[0], o.frames); }});
    cli.add({.name = "--frame-time",
             .typeName = "FLOAT:S",
             .help = "Fixed frame time in seconds",
             .checks = {secondsBetween(0.0001, 1.0)},
             .store = [&o](const std::vector<std::string>& v) {
                 char* end = nullptr;
                 o.frameTime = double(std::strtold(v[0].c_str(), &end));
                 return !v[0].empty() && *end == '\0';
             }});
    // Without the check a negative seed would wrap around to a huge one without a word.
    const size_t seed =
        cli.add({.name = "--seed",
                 .typeName = "UINT:N",
                 .help = "Seed of the random stream",
                 .checks = {wholeNumber(0, std::numeric_limits<unsigned long long>::max())},
                 .store = [&o](const std::vector<std::string>& v) {
                     uint64_t n = 0;
                     if (!storeWhole(v[0], n)) return false;
                     o.seed = n;
                     return true;
                 }});
    // An empty value would read as "not given" and quietly do something else.
    const size_t scene = textOption("--scene", "TEXT", o.scene,
                                    "Scene to start instead of the launch scene", nonEmpty);
    textOption("--data-dir", "TEXT", o.dataDir, "Folder for the progress store", nonEmpty);
    textOption("--content-dir", "TEXT:DIR", o.contentDir, "Folder of the game's content",
               existingDirectory);
    const size_t trace =
        textOption("--trace", "TEXT", o.trace, "Write the flight recorder to FILE", nonEmpty);
    // A misspelt class would only give empty lists, so names are checked against the registry.
    const size_t traceWatch =
        cli.add({.name = "--trace-watch",
                 .typeName = "TEXT:CLASS",
                 .help = "List objects with this behaviour class on every frame line (repeatable)",
                 .arity = Arity::EachOne,
                 .checks = {[](const std::string& name) {
                     return BehaviourRegistry::global().find(name)
                                ? std::string()
                                : "no behaviour class named \"" + name + "\"";
                 }},
                 .store = [&o](const std::vector<std::string>& v) {
                     o.traceWatch = v;
                     return true;
                 }});
    cli.need(traceWatch, trace);
    const size_t adsOption = textOption(
        "--ads", "TEXT:{on,off}", ads, "Full-screen adverts: on or off", [](const std::string& v) {
            return v == "on" || v == "off" ? std::string() : v + " not in {on,off}";
        });
    const size_t input =
        textOption("--input", "TEXT:FILE", o.input, "Scripted input file", existingFile);
    const size_t autoplay = flagOption("--autoplay", o.autoplay, "Let the game play itself");
    const size_t record = textOption("--record", "TEXT", o.record,
                                     "Write each run as a replay FILE (the last run)", nonEmpty);
    const size_t replay =
        textOption("--replay", "TEXT:FILE", o.replay, "Play the replay FILE", existingFile);
    const size_t verify = textOption(
        "--verify", "TEXT:FILE", o.verify,
        "Play the replay FILE headless at full speed and print its outcome", existingFile);
    // A replay brings its own seed, scene and input, and records nothing.
    for (size_t playing : {replay, verify})
        for (size_t other : {frames, seed, scene, adsOption, input, autoplay, record})
            cli.exclude(playing, other);
    cli.exclude(verify, replay);
    textOption("--size", "TEXT", size, "Window size WxH", nonEmpty);
    flagOption("--fullscreen", o.fullscreen, "Start in full screen");
    flagOption("--no-vsync", noVsync, "Do not wait for the display's refresh");
    flagOption("--mute", o.mute, "No sound");
    flagOption("--no-browser", o.noBrowser, "Record web addresses instead of opening them");
    textOption("--screenshot", "TEXT", o.screenshot, "Write the last frame as PNG to FILE",
               nonEmpty);
    cli.add({.name = "--screenshot-every",
             .typeName = "TEXT",
             .help = "Write every Nth frame as PNG into DIR",
             .arity = Arity::Two,
             .store = [&every](const std::vector<std::string>& v) {
                 every = v;
                 return true;
             }});
    switch (cli.parse(argc, argv)) {
        case CommandLine::Outcome::Help:
            std::fprintf(out, "%s", cli.help().c_str());
            return 0;
        case CommandLine::Outcome::Version:
            std::fprintf(out, "volley-run %s\n", VR_VERSION);
            return 0;
        case CommandLine::Outcome::Error:
            std::fprintf(err, "volley-run: %s (see --help)\n", oneLine(cli.error()).c_str());
            return 2;
        case CommandLine::Outcome::Parsed:
            break;
    }
    o.vsync = !noVsync;
    o.ads = ads == "on";
    if (!size.empty()) {
        const auto parsed = parseWindowSize(size);
        if (!parsed) {
            std::fprintf(err, "volley-run: --size: expected WxH from %dx%d to %dx%d, got %s\n",
                         kMinWindowSide, kMinWindowSide, kMaxWindowSide, kMaxWindowSide,
                         shown(size).c_str());
            return 2;
        }
        o.width = parsed->first;
        o.height = parsed->second;
    }
    if (!every.empty()) {
        const std::string& n = every[0];
        const bool digits =
            !n.empty() && n.size() <= 6 && n.find_first_not_of("0123456789") == std::string::npos;
        o.screenshotEvery = digits ? std::stoi(n) : 0;
        if (o.screenshotEvery < 1 || every[1].empty()) {
            std::fprintf(err, "volley-run: --screenshot-every: expected N DIR with N >= 1\n");
            return 2;
        }
        o.screenshotDir = every[1];
    }
    // A headless run draws nothing, so there would be no picture to write.
    if (o.headless && (!o.screenshot.empty() || o.screenshotEvery > 0)) {
        std::fprintf(err,
                     "volley-run: --screenshot and --screenshot-every need a window; "
                     "they cannot be used with --headless\n");
        return 2;
    }
    if (!o.verify.empty()) {
        o.headless = true;
        o.mute = true;
    }
    if (o.headless && o.frameTime == 0) o.frameTime = 1.0 / 60.0;
    return std::nullopt;
}

namespace {
// Finished runs are kept in the run store, next to the progress and under its lock.
void keepRunsIn(Runtime& rt, const std::filesystem::path& dataDir) {
    auto runs = std::make_shared<RunStore>(dataDir / RunStore::kFolderName, rt.store().folderLock(),
                                           &rt.reports());
    rt.setRunStore(runs);
    rt.keepRun = [runs](const KeptRun& run) { runs->keep(run); };
}

std::optional<int> playReplayFile(Runtime& rt, const std::string& file) {
    std::vector<uint8_t> bytes;
    std::string why;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        why = ec.message();
    } else if (size > Replay::kMaxBytes) {
        why = "damaged: " + std::to_string(size) + " bytes, more than a replay may hold";
    } else {
        std::FILE* in = std::fopen(file.c_str(), "rb");
        if (!in) {
            why = "cannot be read";
        } else {
            unsigned char chunk[65536];
            size_t got = 0;
            while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
                bytes.insert(bytes.end(), chunk, chunk + got);
            if (std::ferror(in)) why = "cannot be read";
            std::fclose(in);
        }
    }
    if (why.empty()) {
        why = rt.playReplayNow(bytes);
        if (why.empty()) return std::nullopt;
    }
    std::fprintf(stderr, "volley-run: %s: %s\n", shown(file).c_str(), oneLine(why).c_str());
    return 2;
}
}  // namespace

std::optional<int> prepareRuntime(Runtime& rt, const AppOptions& o) {
    if (!o.contentDir.empty()) rt.content().setRoot(o.contentDir);
    try {
        rt.content().loadProject(rt.settings);
        rt.applySettings();
        const auto inputFile = rt.content().root() / "input.json";
        if (std::filesystem::exists(inputFile)) rt.input().loadDefinitions(inputFile.string());
    } catch (const ContentError& e) {
        std::fprintf(stderr, "volley-run: %s\n", e.what());
        return 3;
    }
    // The run the launch loads first plays on this seed; headless runs without one take the
    // stream's own, 1.
    const uint64_t seed =
        o.seed       ? *o.seed
        : o.headless ? 1
                     : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    static_cast<SeededRandom&>(rt.random()).reseed(seed);
    rt.setLaunchSeed(seed);
    if (o.frameTime > 0) rt.clock().setFixedFrameTime(o.frameTime);
    // Nobody is there to close an advert card in a headless run.
    constexpr float kHeadlessAdSeconds = 3;
    rt.ads().settings.enabled = o.ads;
    if (o.headless) rt.ads().settings.autoCloseSeconds = kHeadlessAdSeconds;

    const std::string replayFile = !o.verify.empty() ? o.verify : o.replay;
    // A replay plays with its own progress and options, in memory: the player's files are
    // neither read nor written, nor locked against the player's own game.
    if (replayFile.empty()) {
        std::filesystem::path dataDir =
            o.dataDir.empty() ? defaultDataFolder(&rt.reports()) : std::filesystem::path(o.dataDir);
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        rt.setStore(
            std::make_unique<SettingsStore>(dataDir / SettingsStore::kFileName, &rt.reports()));
        // The player's options share the store's folder and its lock. --mute and --fullscreen
        // hold for this launch only and are never saved; a saved full screen is put in force
        // with the first scene.
        auto playerOptions = std::make_unique<OptionsFile>(dataDir / OptionsFile::kFileName,
                                                           &rt.reports(), rt.store().folderLock());
        playerOptions->muteThisLaunch = o.mute;
        playerOptions->fullScreenThisLaunch = o.fullscreen;
        rt.setOptions(std::move(playerOptions));
        keepRunsIn(rt, dataDir);
    } else {
        rt.options().muteThisLaunch = o.mute;
        rt.options().fullScreenThisLaunch = o.fullscreen;
    }
    if (!o.record.empty())
        rt.recordingDone = [&rt, file = o.record](const std::vector<uint8_t>& bytes) {
            std::string error;
            if (!writeFileAtomically(
                    file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, &error))
                rt.reports().notice("--record: " + error);
        };
    if (!o.trace.empty()) {
        if (!rt.trace().open(o.trace)) {
            std::fprintf(stderr, "volley-run: --trace: cannot write %s: %s\n", o.trace.c_str(),
                         rt.trace().failure().c_str());
            return 2;
        }
        for (auto& c : o.traceWatch) rt.trace().watched.insert(c);
        rt.reports().listener = [&rt](const std::string& kind, const std::string& line) {
            rt.trace().event(kind.c_str(), {{"text", line}});
        };
        // The draws' order is part of the game's rules; the record shows every one of them.
        if (auto* seeded = dynamic_cast<SeededRandom*>(&rt.random()))
            seeded->observer = [&rt](const RandomDraw& d) {
                rt.trace().event(
                    "random", {{"kind", d.kind}, {"lo", d.lo}, {"hi", d.hi}, {"value", d.value}});
            };
        rt.store().observer = [&rt](const char* ev, const std::string& key, int value) {
            if (std::string(ev) == "store_set")
                rt.trace().event(ev, {{"key", key}, {"value", value}});
            else
                rt.trace().event(ev);
        };
    }
    if (!replayFile.empty()) return playReplayFile(rt, replayFile);
    const std::string scene = o.scene.empty() ? rt.settings.launchScene : o.scene;
    if (!rt.loadSceneNow(scene)) {
        std::fprintf(stderr, "volley-run: scene \"%s\" cannot be loaded\n", scene.c_str());
        return 3;
    }
    return std::nullopt;
}

namespace {
class HeadlessBackend final : public AppBackend {
public:
    bool poll(Runtime&) override { return true; }
    double elapsed() override {
        const auto now = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(now - last).count();
        last = now;
        return s;
    }
    void present(Runtime&, long long, bool) override {}

private:
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};
}  // namespace

Application::Application(AppOptions o, std::unique_ptr<AppBackend> b)
    : options(std::move(o)), rt(std::make_unique<Runtime>()), backend(std::move(b)) {}

Application::~Application() {
    // The backend (window, renderer) goes while the runtime it draws is still there.
    backend.reset();
}

std::optional<int> Application::start() {
    if (!backend && options.headless) {
        backend = std::make_unique<HeadlessBackend>();
    } else if (!backend) {
        std::string error;
        backend = makeWindowBackend(*rt, options, error);
        if (!backend) {
            std::fprintf(stderr,
                         "volley-run: %s. Run it under a desktop session, under xvfb-run, or with "
                         "--headless.\n",
                         error.c_str());
            return 1;
        }
    }
    if (auto failed = prepareInParallel()) return failed;
    if (!options.input.empty()) {
        try {
            // A misspelt operation would do nothing at all, so names are checked against what the
            // behaviour classes offer.
            const auto offered = [](const std::string& operation) {
                const BehaviourRegistry& registry = BehaviourRegistry::global();
                for (const std::string& name : registry.names())
                    if (registry.find(name)->operation(operation)) return true;
                return false;
            };
            addInputSource(
                [script = ScriptedInput::fromFile(options.input, offered),
                 frame = uint64_t(0)](Runtime& rt) mutable { script.feed(++frame, rt.input()); });
        } catch (const std::exception& e) {
            std::fprintf(stderr, "volley-run: --input: %s\n", e.what());
            return 2;
        }
    }
    backend->elapsed();
    return std::nullopt;
}

std::optional<int> Application::prepareInParallel() {
    // The window belongs to this thread: a switch asked for while the content loads waits.
    auto fullScreenSwitch = std::move(rt->fullScreenSwitch);
    std::optional<bool> fullScreenAsked;
    if (fullScreenSwitch)
        rt->fullScreenSwitch = [&fullScreenAsked](bool on) { fullScreenAsked = on; };
    std::optional<int> failed;
    std::exception_ptr thrown;
    const auto load = [&] {
        try {
            failed = prepareRuntime(*rt, options);
        } catch (...) {
            thrown = std::current_exception();
        }
#if defined(__GLIBC__)
        // The content's documents die with the load, in this thread's own heap, which the
        // renderer's work on the other thread cannot reuse: given back now rather than at the
        // first frame's trim, their pages do not add to the start-up's peak.
        malloc_trim(0);
#endif
    };
    std::string error;
#if defined(__EMSCRIPTEN__)
    // A page without shared memory has no second thread.
    load();
    const bool prepared = backend->prepare(error);
#else
    std::thread loader(load);
    const bool prepared = backend->prepare(error);
    loader.join();
#endif
    rt->fullScreenSwitch = std::move(fullScreenSwitch);
    if (thrown) std::rethrow_exception(thrown);
    if (!prepared) {
        std::fprintf(stderr, "volley-run: cannot start the renderer: %s\n", error.c_str());
        return 1;
    }
    if (failed) return failed;
    if (fullScreenAsked && rt->fullScreenSwitch) rt->fullScreenSwitch(*fullScreenAsked);
    backend->attach(*rt);
    return std::nullopt;
}

bool Application::frame() {
    resting.reset();
    if (over) return false;
    const auto began = std::chrono::steady_clock::now();
    if (!backend->poll(*rt)) rt->quit();
    if (rt->quitRequested()) return !(over = true);
    if (backend->hidden()) {
        // A quarter of a second between looks at the events keeps a hidden game near zero CPU
        // and still lets it quit or come back promptly (any event wakes it at once).
        constexpr double kHiddenWait = 0.25;
        backend->waitForEvents(kHiddenWait);
        // The time away is no frame's time.
        backend->elapsed();
        return true;
    }
    const long long f = ++frameCount;
    for (auto& source : sources) source(*rt);
    rt->step(backend->elapsed());
    reportTraceFailure();
    // Headless runs are checks: a scene that cannot be loaded ends them. A player's game reports
    // it and goes on in the scene it has.
    if (options.headless && !rt->failedSceneLoad().empty()) {
        std::fprintf(stderr, "volley-run: scene \"%s\" cannot be loaded\n",
                     rt->failedSceneLoad().c_str());
        status = 3;
        return !(over = true);
    }
    // A replay from the command line ends with its last recorded frame.
    const bool last = f == options.frames || rt->quitRequested() || rt->playbackOver();
    backend->present(*rt, f, last);
    if (const double budget = backend->frameBudget(); budget > 0) {
        // The frame's own work, not the rest after it: what a smaller picture could save.
        const auto done = std::chrono::steady_clock::now();
        rt->frameDrawn(std::chrono::duration<double>(done.time_since_epoch()).count(),
                       std::chrono::duration<double>(done - began).count(), budget);
    }
    sceneFrames = &rt->scene() == shownScene ? sceneFrames + 1 : 1;
    shownScene = &rt->scene();
#if defined(__GLIBC__)
    // A scene's load leaves temporaries behind (the content's documents, the scene it replaced,
    // the shader compiler's work), gone by the end of its first frame; the states its first
    // second draws for the first time leave more. The allocator would keep their pages; and
    // as the track builds and drops its pieces, the holes they leave between live blocks grow
    // to megabytes, so every ten seconds or so the free pages among them go back too.
    constexpr int kSettledFrames = 60, kTrimEvery = 600;
    if (sceneFrames == 1 || sceneFrames == kSettledFrames || sceneFrames % kTrimEvery == 0)
        malloc_trim(0);
#endif
    if (const std::string failed = backend->failure(); !failed.empty()) {
        std::fprintf(stderr, "volley-run: %s\n", failed.c_str());
        status = 2;
        return !(over = true);
    }
    if (last) over = true;
    // Nothing changes in a menu faster than the display shows it; without vsync it would spin a
    // core or more for nothing.
    const double period = backend->restingFramePeriod();
    const bool menus = rt->paused() || rt->scene().name() == rt->settings.launchScene;
    if (!over && period > 0 && menus)
        resting = began + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(period));
    return !over;
}

int Application::finish() {
    // The end of the frames asked for is a quit too, and a quit keeps the progress the run has
    // stored.
    rt->quit();
    rt->store().flush();
    // After the quit, which ended the run: the game has told how.
    if (!options.verify.empty()) std::printf("%s\n", verifyLine(*rt).c_str());
    // The quit's line and whatever was still buffered.
    rt->trace().flush();
    reportTraceFailure();
    if (traceFailureReported && status == 0) status = 2;
    return status;
}

void Application::reportTraceFailure() {
    if (traceFailureReported || rt->trace().failure().empty()) return;
    traceFailureReported = true;
    std::fprintf(stderr,
                 "volley-run: --trace: cannot write %s: %s; the flight recorder stops here\n",
                 options.trace.c_str(), rt->trace().failure().c_str());
}

std::string verifyLine(const Runtime& rt) {
    const std::optional<RunResult>& told = rt.lastResult();
    RunResult result = told.value_or(RunResult{});
    const uint64_t frames = rt.playedBackFrames();
    if (!told) {
        result.level = 0;
        result.gameTime = rt.playedBackTime();
    }
    nlohmann::ordered_json line;
    line["outcome"] = result.won ? "won" : result.lost ? "lost" : "undecided";
    line["level"] = result.level;
    line["destroyed"] = result.destroyed;
    line["game_time"] = result.gameTime;
    line["distance"] = result.distance;
    line["frames"] = frames;
    return line.dump();
}

int runApplication(int argc, char** argv) {
    AppOptions o;
    if (auto status = parseCommandLine(argc, argv, o)) return *status;
    Application app(std::move(o));
    if (auto status = app.start()) return *status;
    while (app.frame())
        if (const auto until = app.restUntil()) std::this_thread::sleep_until(*until);
    return app.finish();
}

}  // namespace vr
