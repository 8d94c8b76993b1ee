#include "platform/app/Application.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>

#include <CLI/CLI.hpp>

#include "platform/app/DataFolder.h"
#include "platform/app/Runtime.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Schema.h"
#include "platform/store/SettingsStore.h"

namespace vr {

namespace {

// CLI11's own conversions let an overflowing number through as some other number, and a NaN
// through every range check; these say what is wrong instead.
CLI::Validator wholeNumber(unsigned long long lo, unsigned long long hi) {
    const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
    return CLI::Validator(
        [lo, hi, range](std::string& v) {
            const bool digits = !v.empty() && v.size() <= 20 &&
                                v.find_first_not_of("0123456789") == std::string::npos;
            // Twenty digits may already be more than 64 bits hold.
            const bool fits = digits && (v.size() < 20 || v <= "18446744073709551615");
            const unsigned long long n = fits ? std::stoull(v) : 0;
            if (fits && n >= lo && n <= hi) return std::string();
            return "expected a whole number from " + range + ", got \"" + v + "\"";
        },
        "N");
}

CLI::Validator secondsBetween(double lo, double hi) {
    return CLI::Validator(
        [lo, hi](std::string& v) {
            char* end = nullptr;
            const double d = std::strtod(v.c_str(), &end);
            if (!v.empty() && end && *end == '\0' && d >= lo && d <= hi) return std::string();
            std::ostringstream msg;
            msg << "expected seconds from " << lo << " to " << hi << ", got \"" << v << "\"";
            return msg.str();
        },
        "S");
}

}  // namespace

std::optional<int> parseCommandLine(int argc, char** argv, AppOptions& o) {
    CLI::App app{"Volley Run: run, steer, jump and throw volleys along an endless track."};
    app.set_version_flag("--version", std::string("volley-run ") + VR_VERSION);
    app.add_flag("--headless", o.headless, "Run without a window, sound or real time");
    app.add_option("--frames", o.frames, "Stop after N frames")
        ->check(wholeNumber(1, std::numeric_limits<long long>::max()));
    app.add_option("--frame-time", o.frameTime, "Fixed frame time in seconds")
        ->check(secondsBetween(0.0001, 1.0));
    // Without the check a negative seed would wrap around to a huge one without a word.
    app.add_option("--seed", o.seed, "Seed of the random stream")
        ->check(wholeNumber(0, std::numeric_limits<unsigned long long>::max()));
    app.add_option("--scene", o.scene, "Scene to start instead of the launch scene");
    app.add_option("--data-dir", o.dataDir, "Folder for the progress store");
    app.add_option("--content-dir", o.contentDir, "Folder of the game's content")
        ->check(CLI::ExistingDirectory);
    CLI::Option* trace = app.add_option("--trace", o.trace, "Write the flight recorder to FILE");
    // A misspelt class would only give empty lists, so names are checked against the registry.
    app.add_option("--trace-watch", o.traceWatch,
                   "List objects with this behaviour class on every frame line (repeatable)")
        ->allow_extra_args(false)
        ->needs(trace)
        ->check(CLI::Validator(
            [](std::string& name) {
                return BehaviourRegistry::global().find(name)
                           ? std::string()
                           : "no behaviour class named \"" + name + "\"";
            },
            "CLASS"));
    std::string ads = "on";
    app.add_option("--ads", ads, "Full-screen adverts: on or off")
        ->check(CLI::IsMember({"on", "off"}));
    app.add_option("--input", o.input, "Scripted input file")->check(CLI::ExistingFile);
    app.add_flag("--autoplay", o.autoplay, "Let the game play itself");
    std::string size;
    app.add_option("--size", size, "Window size WxH");
    app.add_flag("--fullscreen", o.fullscreen, "Start in full screen");
    bool noVsync = false;
    app.add_flag("--no-vsync", noVsync, "Do not wait for the display's refresh");
    app.add_flag("--mute", o.mute, "No sound");
    app.add_flag("--no-browser", o.noBrowser, "Record web addresses instead of opening them");
    app.add_option("--screenshot", o.screenshot, "Write the last frame as PNG to FILE");
    std::vector<std::string> every;
    app.add_option("--screenshot-every", every, "Write every Nth frame as PNG into DIR")
        ->expected(2);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        std::printf("%s", app.help().c_str());
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", app.version().c_str());
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "volley-run: %s (see --help)\n", e.what());
        return 2;
    }
    o.vsync = !noVsync;
    o.ads = ads == "on";
    if (!size.empty()) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 ||
            (x != 'x' && x != 'X') || w < 64 || h < 64 || w > 16384 || h > 16384) {
            std::fprintf(stderr, "volley-run: --size: expected WxH such as 1280x720, got \"%s\"\n",
                         size.c_str());
            return 2;
        }
        o.width = w;
        o.height = h;
    }
    if (!every.empty()) {
        try {
            o.screenshotEvery = std::stoi(every[0]);
        } catch (...) {
            o.screenshotEvery = 0;
        }
        if (o.screenshotEvery < 1) {
            std::fprintf(stderr, "volley-run: --screenshot-every: expected N DIR with N >= 1\n");
            return 2;
        }
        o.screenshotDir = every[1];
    }
    if (o.headless && o.frameTime == 0) o.frameTime = 1.0 / 60.0;
    return std::nullopt;
}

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
    if (o.seed)
        static_cast<SeededRandom&>(rt.random()).reseed(*o.seed);
    else if (!o.headless)
        static_cast<SeededRandom&>(rt.random())
            .reseed(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    if (o.frameTime > 0) rt.clock().setFixedFrameTime(o.frameTime);
    // Nobody is there to close an advert card in a headless run.
    constexpr float kHeadlessAdSeconds = 3;
    rt.ads().settings.enabled = o.ads;
    if (o.headless) rt.ads().settings.autoCloseSeconds = kHeadlessAdSeconds;

    std::filesystem::path dataDir =
        o.dataDir.empty() ? defaultDataFolder() : std::filesystem::path(o.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    rt.setStore(std::make_unique<SettingsStore>(dataDir / SettingsStore::kFileName, &rt.reports()));
    if (!o.trace.empty()) {
        if (!rt.trace().open(o.trace)) {
            std::fprintf(stderr, "volley-run: --trace: cannot write %s\n", o.trace.c_str());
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
    if (auto failed = prepareRuntime(*rt, options)) return failed;
    if (!options.input.empty()) {
        try {
            addInputSource([script = ScriptedInput::fromFile(options.input), frame = uint64_t(0)](
                               Runtime& rt) mutable { script.feed(++frame, rt.input()); });
        } catch (const std::exception& e) {
            std::fprintf(stderr, "volley-run: --input: %s\n", e.what());
            return 2;
        }
    }
    backend->elapsed();
    return std::nullopt;
}

bool Application::frame() {
    if (over) return false;
    const long long f = ++frameCount;
    if (!backend->poll(*rt)) rt->quit();
    if (rt->quitRequested()) return !(over = true);
    for (auto& source : sources) source(*rt);
    rt->step(backend->elapsed());
    // Headless runs are checks: a scene that cannot be loaded ends them. A player's game reports
    // it and goes on in the scene it has.
    if (options.headless && !rt->failedSceneLoad().empty()) {
        std::fprintf(stderr, "volley-run: scene \"%s\" cannot be loaded\n",
                     rt->failedSceneLoad().c_str());
        status = 3;
        return !(over = true);
    }
    const bool last = f == options.frames || rt->quitRequested();
    backend->present(*rt, f, last);
    if (last) over = true;
    return !over;
}

int Application::finish() {
    // The end of the frames asked for is a quit too, and a quit keeps the progress the run has
    // stored.
    rt->quit();
    rt->store().flush();
    return status;
}

int runApplication(int argc, char** argv) {
    AppOptions o;
    if (auto status = parseCommandLine(argc, argv, o)) return *status;
    Application app(std::move(o));
    if (auto status = app.start()) return *status;
    while (app.frame()) {
    }
    return app.finish();
}

}  // namespace vr
