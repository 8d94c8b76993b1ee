#pragma once
// The volley-run executable: command line, set-up of the runtime and its backends, the loop.
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vr {

class Runtime;
class Scene;

struct AppOptions {
    bool headless = false;
    long long frames = 0;  // 0: until quit
    double frameTime = 0;  // 0: real time (headless default 1/60)
    std::optional<unsigned long long> seed;
    std::string scene;  // "" : the project's launch scene
    std::string dataDir;
    std::string trace;
    std::vector<std::string> traceWatch;
    std::string input;
    bool autoplay = false;  // the game installs its autoplayer as an input source
    std::string contentDir;
    bool ads = true;  // --ads off: every advert load fails and the game goes on
    // Window backend.
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool mute = false;
    bool noBrowser = false;
    std::string screenshot;
    int screenshotEvery = 0;
    std::string screenshotDir;
    // Runs as replay files (docs/REPLAYS.md): --record writes each run's when it ends (the
    // file holds the last run); --replay plays one; --verify plays one headless as fast as it
    // goes and prints its outcome as one JSON line.
    std::string record;
    std::string replay;
    std::string verify;
};

// The loop's view of a backend: the headless one does nothing; the window one polls SDL
// events into the runtime's input, renders and presents.
class AppBackend {
public:
    virtual ~AppBackend() = default;
    // Events since the last frame; false when the window was closed.
    virtual bool poll(Runtime& runtime) = 0;
    // Seconds since the last call.
    virtual double elapsed() = 0;
    // Render and present the frame just run; `frame` counts from 1.
    virtual void present(Runtime& runtime, long long frame, bool last) = 0;
    // True while nobody can see the picture (the window is minimised or hidden): frames then
    // neither step nor draw, and sleep in waitForEvents instead.
    virtual bool hidden() const { return false; }
    // Start-up work that needs nothing of the runtime (a renderer's shaders and the warm-up
    // draws that compile them): start() runs it on its own thread while the content and the
    // first scene load on another. False with `error` set when it fails.
    virtual bool prepare(std::string& error) { return true; }
    // After both are done, on start()'s thread: hands the runtime what prepare() built.
    virtual void attach(Runtime& runtime) {}
    // Sleeps until an event comes or `seconds` have passed.
    virtual void waitForEvents(double seconds) {}
    // Frames rendered so far (a test hook).
    virtual long long framesDrawn() const { return 0; }
    // The display's refresh period where nothing holds the frames to it (no swap interval
    // could be set, or the swaps come back at once), for the desktop loop to rest by in menus;
    // 0 where the frames are held already or are to run free (--no-vsync, headless).
    virtual double restingFramePeriod() const { return 0; }
    // The display's time for one frame (1 / its refresh rate) where frames are drawn and shown;
    // 0 where nothing is (headless), so that no frame time is taken for a picture's cost.
    virtual double frameBudget() const { return 0; }
    // What the backend could not do that the command line asked for (a screenshot it could not
    // write); empty while all is well. It ends the run with status 2.
    virtual std::string failure() const { return {}; }
};

// Made by the window module; nullptr with `error` set when no display is available.
std::unique_ptr<AppBackend> makeWindowBackend(Runtime& runtime, const AppOptions& options,
                                              std::string& error);

// The window sizes --size accepts, per side.
constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 16384;
// "WxH" (or "WXH") with both sides whole numbers within those limits; nullopt otherwise.
std::optional<std::pair<int, int>> parseWindowSize(const std::string& text);

// Parses the command line; returns the exit status when the program should stop at once
// (help, version, bad option), otherwise nullopt. Help and version go to `out`, errors to `err`.
std::optional<int> parseCommandLine(int argc, char** argv, AppOptions& options,
                                    std::FILE* out = stdout, std::FILE* err = stderr);

// Sets up a runtime from the options (content, store, trace, random seed, scene, or the replay
// to play). Returns the exit status on failure: 2 for a replay that cannot be played here.
std::optional<int> prepareRuntime(Runtime& runtime, const AppOptions& options);

// Something that plays: called once a frame before the step, it pushes this frame's events into
// the runtime's input (a script, or a player the game provides).
using InputSource = std::function<void(Runtime&)>;

// One run of the game: the runtime, its backend and the options. frame() runs one whole frame
// (the backend's events, Runtime::step, render and present) and returns; it never blocks, so
// the desktop loop and a browser's animation callback can both drive it.
class Application {
public:
    // `backend` replaces the one the options pick (tests record frames with their own).
    explicit Application(AppOptions options, std::unique_ptr<AppBackend> backend = nullptr);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Opens the backend and prepares the runtime; the exit status when that fails. The content
    // loads on a second thread while the backend prepares (see AppBackend::prepare); a full
    // screen that the first scene asks for is put in force once both are done, on this thread.
    std::optional<int> start();
    // One frame; false when the game is over (quit, window closed, the frames asked for are
    // done, or a headless run met a scene that cannot be loaded). While the window is hidden a
    // frame only takes its events, waiting for them a little (the backend's waitForEvents; a
    // browser's does nothing, as it stops calling for frames of a hidden page anyway): no step,
    // no drawing, and it does not count.
    bool frame();
    // Ends the run (a quit keeps the progress the run stored) and gives the exit status: 2 when
    // the flight recorder could not write all of its lines, unless the run failed otherwise.
    int finish();
    // Until when the desktop loop lets the next frame wait, after a frame of a menu, the title
    // (the launch scene) or a paused game where the backend has a resting frame period: one
    // period from the start of the frame just run. None otherwise, so play and --no-vsync run
    // free. Only the loop between frames rests; a browser's page paces its frames itself.
    std::optional<std::chrono::steady_clock::time_point> restUntil() const { return resting; }

    Runtime& runtime() { return *rt; }
    // Frames the backend has rendered (a test hook).
    long long framesDrawn() const { return backend ? backend->framesDrawn() : 0; }
    const AppOptions& appOptions() const { return options; }
    // Sources feed in the order they were added; the --input script comes after them.
    void addInputSource(InputSource source) { sources.push_back(std::move(source)); }

private:
    std::optional<int> prepareInParallel();
    // Says once, on stderr, that the flight recorder lost lines.
    void reportTraceFailure();

    AppOptions options;
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<AppBackend> backend;
    std::vector<InputSource> sources;
    long long frameCount = 0;
    const Scene* shownScene = nullptr;  // the scene of the last frame, and its frame count
    int sceneFrames = 0;
    int status = 0;
    bool over = false;
    bool traceFailureReported = false;
    std::optional<std::chrono::steady_clock::time_point> resting;
};

// The line --verify prints for a played-back run: the result the game reported, else
// "undecided" with the frames and game time played.
std::string verifyLine(const Runtime& runtime);

int runApplication(int argc, char** argv);

}  // namespace vr
