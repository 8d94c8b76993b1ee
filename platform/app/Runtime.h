#pragma once
// The runtime owns the services and the active scene, and runs the simulation part of a frame
// per step(). Subsystems get the services they use when they are made; behaviours and
// components reach the rest through their scene (Scene::service<T>()); nothing here is global.
//
// One frame, in order. This list is the one place the order is written; everything else refers
// to it ("step N of the frame order") and tests/scene/FrameOrderTest.cpp checks it.
//
//  0. Runs (see "Runs" below): the frame's input, frame time, focus and drawable size are
//     recorded while a run is recorded, or replaced by the recorded ones while one is played
//     back.
//  1. Input: enabled cameras take the screen's aspect (the window backend wrote its size); the
//     backend's events of the frame (polled by Application::frame before step()) become this
//     frame's keys, buttons, axes and pointers (a press made while the game is paused, a card
//     is up or menu buttons are live is claimed: its release is never seen, see
//     Input::claimPresses); then the UI layer moves focus, follows pointers
//     on the on-screen controls and menu buttons, and queues the calls by name they make (not
//     while an advert card is up: its presses are the card's); then, in a paused frame only,
//     "before the first frame tick" for the behaviours with a menu tick created since the last
//     frame and still alive (the menus a scene loaded under a pause needs to lift it; step 3
//     starts the others); then every started behaviour's menu tick (Behaviour::menuTick), paused
//     or not, on the real frame time.
//  2. Physics, as many fixed steps as the frame time owes (the project's physicsStep): every
//     active behaviour's physics tick, one world step, then the trigger entered/left reports the
//     step found, told to the behaviours of both objects.
//  3. "Before the first frame tick" for behaviours created since the last frame and still alive
//     (those with a menu tick that a paused frame has started in step 1 have had theirs).
//  4. Frame ticks of every active behaviour, in creation order; then the trigger reports that
//     character movers' moves in those ticks caused.
//  5. Scheduled calls that have fallen due on the game clock, in due order.
//  6. Per-frame routines, each resumed once.
//  7. Animation controllers advance (their events are calls by name); then the queued calls by
//     name run: buttons', animation events', scripted input's, in the order they were made.
//  8. Effects advance: particles and trails, on the game clock; flashing lights are calmed.
//  9. End of frame: objects destroyed "now" and those whose delay has run out go (with their
//     children and pending scheduled calls); a finished load replaces the scene; the flight
//     recorder writes its frame line (after its memory line, once a second of game time); then
//     the ads service finishes the loads due and moves its card, which a close press closes only
//     after every behaviour's turn.
// 10. Render and present (Application::frame; skipped headless). The renderer only reads.
//
// Leaving: when a scene load is accepted or the game quits, every live behaviour of the active
// scene is told once (Behaviour::whenLeaving), at once, before anything is freed, so that
// whatever way the player leaves, a decided outcome is stored.
//
// While the game is paused (the window lost focus, a menu or an advert card is up) the game
// clock stands and steps 2-6 and 8, and the animation of step 7, are skipped; input, the UI
// layer, the menus' start and ticks (step 1) and the queued calls by name (step 7) go on, so a
// paused game's buttons and menus still work, even in a scene that has not run a frame yet.
// The game's sounds stand too and go on from where they were; the menus' sounds play on (see
// SoundClock in platform/audio/AudioSource.h).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/HouseAds.h"
#include "platform/content/ProjectSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/RandomStream.h"
#include "platform/core/Reports.h"
#include "platform/core/Screen.h"
#include "platform/core/Services.h"
#include "platform/core/Trace.h"
#include "platform/input/Replay.h"
#include "platform/loader/SceneLoads.h"
#include "platform/physics/TriggerTracker.h"
#include "platform/render/Effects.h"
#include "platform/render/FlashCalmer.h"
#include "platform/render/RenderScaleControl.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameHost.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/RunPlays.h"
#include "platform/scene/Scene.h"

namespace vr {

class Input;
class AudioBackend;
class OptionsFile;
struct AudioMix;
struct UiFeedback;
class PhysicsWorld;
class SettingsStore;
class ContentLibrary;
class Renderer;
class RunStore;
struct KeptRun;

// The game's host (GameHost), the scene loader's (SceneLoads), the ads service's (AdsHost) and
// the runs' (RunPlays): it offers GameHost, SceneLoads and RunPlays in the service table, never
// itself, so the game needs nothing here.
//
// Runs (platform/app/RuntimeRuns.cpp). Each load of the project's run scene is a run: the random
// stream is reseeded with the run's seed (the launch's seed when the launch loads the run scene
// first, a daily run's given seed, else one drawn from the stream), the state it inherits is
// written into a replay's start, and from its first frame on every frame's input (the events
// pushed into Input before step), frame time, focus and drawable size are recorded. When the run
// scene is left (a load is accepted, or the game quits) the recording ends; the game says how
// the run ended (runEnded), and the recording goes to the run store with the result. A play-back
// loads the run scene from a replay's start, with the progress and options in memory only, and
// feeds the recorded frames instead of the live ones.
class Runtime final : public SceneLoads, public AdsHost, public GameHost, public RunPlays {
public:
    Runtime();
    ~Runtime() override;
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    ProjectSettings settings;

    Clock& clock() { return clockService; }
    RandomStream& random() { return *randomService; }
    void setRandom(std::unique_ptr<RandomStream> r);
    Reports& reports() { return reportService; }
    Trace& trace() { return traceService; }
    Screen& screen() override { return screenService; }
    const Screen& screen() const { return screenService; }
    Input& input() { return *inputService; }
    const Input& input() const { return *inputService; }
    AudioBackend& audio() { return *audioService; }
    void setAudio(std::unique_ptr<AudioBackend> a);
    PhysicsWorld& physics() { return *physicsService; }
    SettingsStore& store() { return *storeService; }
    void setStore(std::unique_ptr<SettingsStore> s);
    ContentLibrary& content() { return *contentService; }
    // The player's options (OptionsFile in the service table), in memory until a file is set.
    OptionsFile& options() override { return *optionsService; }
    void setOptions(std::unique_ptr<OptionsFile> o);
    // Puts the options in force: sound volumes, full screen (when it changed), the on-screen
    // controls' showing, size and side, the comfort of the picture and the render scale.
    // Called at each scene load and by whoever changes the options.
    void applyPlayerOptions() override;
    // Set by the window backend: switches the window into or out of full screen.
    std::function<void(bool)> fullScreenSwitch;
    // The renderer, or nullptr when headless.
    Renderer* renderer() { return rendererService.get(); }
    void setRenderer(std::unique_ptr<Renderer> r);
    // What the renderer reads of this frame (step 10 of the frame order).
    RenderFrame renderFrame();
    // One frame drawn for a display of `budget` seconds a frame took `seconds` of real time,
    // ending at `now`: the automatic render scale's measure. Nothing drawn, nothing told.
    void frameDrawn(double now, double seconds, double budget);
    const RenderScaleControl& renderScale() const { return renderScaleControl; }
    // The house-ads service, the one ads service of the game (AdsService in the service table).
    HouseAds& ads() { return adsService; }
    ObjectTable& objects() { return objectTable; }
    // What a scene made by this runtime uses of it.
    SceneServices sceneServices();

    // Rebuilds the physics world from the project settings (after they were loaded).
    void applySettings();

    void pauseForAdvert() override { pause(PauseReason::Advert); }
    void resumeAfterAdvert() override { resume(PauseReason::Advert); }

    // The active scene. There is always one (an empty one before the first load).
    Scene& scene() { return *activeScene; }
    // A new empty live scene on this runtime's services (tests build scenes in code).
    std::unique_ptr<Scene> makeScene(std::string name);
    // Makes `scene` the active scene; the one it replaces is freed, and with it the pause its
    // menus held.
    Scene& replaceScene(std::unique_ptr<Scene> scene);
    // Loads a scene now, replacing the active one; false (reported) when it cannot be loaded, in
    // which case the active scene stays as it was. Never call it from inside a frame: game code
    // goes through requestSceneLoad.
    bool loadSceneNow(const std::string& name);
    // The name of the last scene that could not be loaded; "" while every load has worked.
    const std::string& failedSceneLoad() const { return failedScene; }
    // A load request: returns at once; the current scene keeps running until the new one
    // replaces it at the end of a frame. A request made while a load is under way is ignored.
    bool requestSceneLoad(const std::string& name) override;
    bool loadUnderway() const override { return !pendingScene.empty(); }
    // 0..1 while a load is under way, rising with the game clock over the loading screen's
    // time; 1 otherwise.
    float loadProgress() const override { return loadUnderway() ? loadFraction : 1.0f; }
    const std::string& pendingSceneName() const { return pendingScene; }

    // Steps 1-9 of the frame order above. `realSeconds` is the real time since the last frame.
    void step(double realSeconds);
    uint64_t frameNumber() const { return frame; }

    // Tells the behaviours the trigger reports physics has found so far (as steps 2 and 4 do).
    void reportTriggers();

    // Pause mode (see the frame order): paused while any reason holds.
    void pause(PauseReason reason) override;
    void resume(PauseReason reason) override;
    bool paused() const override { return pauseReasons != 0; }
    bool pausedFor(PauseReason reason) const override {
        return (pauseReasons & unsigned(reason)) != 0;
    }
    unsigned timesAway() const override { return awayCount; }

    // RunPlays.
    RunKind runKind() const override { return kind; }
    std::string dailyDate() const override;
    bool startDailyRun(const std::string& date, uint64_t seed) override;
    bool startPlayback(const std::vector<uint8_t>& replay, RunKind kind) override;
    void runEnded(const RunResult& result) override;
    const RunStore& keptRuns() const override;

    // The seed the launch gave the random stream: the run the launch loads first plays on it.
    void setLaunchSeed(uint64_t seed) { launchSeed = seed; }
    // Plays `replay` now (replacing the active scene, as loadSceneNow does): the command line's
    // --replay and --verify. "" when it plays, else why it cannot be played here (made with
    // other content, a newer format, damaged). Such a play-back never stops for live input; it
    // is over at its last frame (playbackOver).
    std::string playReplayNow(const std::vector<uint8_t>& replay);
    bool playbackOver() const;
    // The frames played back so far.
    uint64_t playedBackFrames() const;
    // The game time the play-back has run since its start.
    double playedBackTime() const;
    // The identity of the content folder, hashed once.
    uint64_t contentId();
    // The last run's replay file and the last result the game reported (for a play-back too).
    const std::vector<uint8_t>& lastRecording() const { return recorded; }
    const std::optional<RunResult>& lastResult() const { return reported; }
    // Where each finished run's recording goes, once the run has ended: the run store (set by
    // prepareRuntime) and the command line's --record. Neither hears of a play-back.
    std::function<void(const KeptRun&)> keepRun;
    std::function<void(const std::vector<uint8_t>&)> recordingDone;
    // The run store, offered in the service table (nullptr: none).
    void setRunStore(std::shared_ptr<RunStore> store);
    RunStore* runs() { return runStore.get(); }

    void quit() override;
    bool quitRequested() const override { return quitting; }
    // Hands an https:// address to the system (recorded in the flight recorder).
    bool openUrl(const std::string& url);
    void openConfiguredUrl(const std::string& key) override;
    std::function<bool(const std::string&)> urlOpener;  // set by the window backend

private:
    void provideServices();
    // Tells the audio backend which pauses hold the game now.
    void pauseSounds();
    void runPhysics(float dt);
    void tellTriggerReports(const std::vector<TriggerEvent>& events);
    void endOfFrame();
    void traceFrame();
    // Once a second of game time: the live scene objects and the process's resident memory,
    // what a soak watches for growth.
    void traceMemory();
    // Moves the loading screen on by one frame and swaps the scenes when it is done.
    void finishLoad();
    // The flight recorder's lines of a frame's end and the ads service's turn (step 9's end).
    void closeFrame();

    // Runs (RuntimeRuns.cpp).
    struct Recording;
    struct Playback;
    // At each scene load, before the scene is built: a run scene starts a recording (or, for a
    // play-back's own load, nothing); another scene ends the play-back.
    void beforeLoad(const std::string& name);
    ReplayStart runStart(const std::string& scene, uint64_t seed);
    void restoreStart(const ReplayStart& start);
    // At the start of step: records this frame's input, or feeds the recorded one; returns the
    // frame time to advance by.
    double runFrame(double realSeconds);
    // The run scene is being left: the recording ends (once), with the result if the game told.
    void endRecording();
    // A play-back is over (its end, or the player's press): the title comes back.
    void leavePlayback();
    // Swaps the player's progress and options back in after a play-back.
    void restorePlayerFiles();
    void applyAway(bool away);

    // The object table goes last: every scene's objects leave it as their scene is freed.
    ObjectTable objectTable;
    ServiceTable serviceTable;
    Clock clockService;
    std::unique_ptr<RandomStream> randomService;
    Reports reportService;
    Trace traceService;
    Screen screenService;
    std::unique_ptr<Input> inputService;
    std::unique_ptr<AudioBackend> audioService;
    std::unique_ptr<PhysicsWorld> physicsService;
    std::unique_ptr<SettingsStore> storeService;
    std::unique_ptr<ContentLibrary> contentService;
    std::unique_ptr<OptionsFile> optionsService;
    std::unique_ptr<AudioMix> audioMix;
    std::unique_ptr<UiFeedback> uiFeedback;
    Comfort comfort;
    int appliedFullScreen = -1;  // -1 before the first apply
    std::unique_ptr<Renderer> rendererService;
    // Before the scene, so that the scene's advert handles let go of it first.
    HouseAds adsService{*this, traceService};
    std::unique_ptr<Scene> activeScene;
    std::string pendingScene;
    std::string failedScene;
    float loadFraction = 0;
    double loadShown = 0;
    uint64_t frame = 0;
    double physicsDebt = 0;
    double nextMemoryLine = 0;
    UiDrawList uiDrawList;
    // Particle spawns draw from a stream of their own, so that effects leave the order of the
    // game's draws alone; it runs on across scene loads.
    EffectRandom effectRandom;
    // What flashing lights show while flashes are calmed (step 8).
    FlashCalmer flashCalmer;
    RenderScaleControl renderScaleControl;
    unsigned pauseReasons = 0;
    unsigned awayCount = 0;
    bool quitting = false;

    // Runs.
    RunKind kind = RunKind::Play;
    std::string daily;
    std::optional<uint64_t> launchSeed;
    std::optional<uint64_t> nextRunSeed;  // a daily run's, for its load
    std::optional<RunKind> nextRunKind;
    bool sceneLoadedBefore = false;
    std::optional<uint64_t> contentHash;
    std::unique_ptr<Recording> recording;
    std::unique_ptr<Playback> playback;
    std::vector<uint8_t> recorded;
    std::optional<RunResult> reported;
    std::shared_ptr<RunStore> runStore;
    bool liveAway = false;  // the window's focus while a play-back holds the recorded one
};

}  // namespace vr
