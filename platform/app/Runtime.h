#pragma once
// The runtime owns the services and the active scene, and runs one frame per step(). Behaviours
// reach the services through their scene object; nothing here is global.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/RandomStream.h"
#include "platform/core/Reports.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Trace.h"
#include "platform/render/Graphics.h"

namespace vr {

class Scene;
class Input;
class AudioBackend;
class PhysicsWorld;
class SettingsStore;
class ContentLibrary;
class Renderer;
class AnimationController;

struct ProjectSettings {
    std::string launchScene = "SampleScene";
    float physicsStep = 0.02f;
    Vec3 gravity{0, -9.81f, 0};
    float maxFrameTime = 1.0f / 3.0f;
    // How long the scene loader's loading screen stays up, in game seconds, before the loaded
    // scene takes over. Building a scene takes one frame; without this the screen would flicker.
    float loadingScreenSeconds = 0.25f;
    // Web addresses the game may hand to the system; only https:// ones are ever opened.
    std::map<std::string, std::string> urls;
    // The ad-unit identifier of the interstitial adverts.
    std::string adUnitId;
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    ProjectSettings settings;

    Clock& clock() { return clockService; }
    RandomStream& random() { return *randomService; }
    void setRandom(std::unique_ptr<RandomStream> r) { randomService = std::move(r); }
    Scheduler& scheduler() { return schedulerService; }
    Routines& routines() { return routineService; }
    Reports& reports() { return reportService; }
    Trace& trace() { return traceService; }
    Graphics& graphics() { return graphicsService; }
    const Graphics& graphics() const { return graphicsService; }
    Input& input() { return *inputService; }
    const Input& input() const { return *inputService; }
    AudioBackend& audio() { return *audioService; }
    void setAudio(std::unique_ptr<AudioBackend> a);
    PhysicsWorld& physics() { return *physicsService; }
    SettingsStore& store() { return *storeService; }
    void setStore(std::unique_ptr<SettingsStore> s);
    ContentLibrary& content() { return *contentService; }
    // The renderer, or nullptr when headless.
    Renderer* renderer() { return rendererService.get(); }
    void setRenderer(std::unique_ptr<Renderer> r);

    // Rebuilds the physics world from the project settings (after they were loaded).
    void applySettings();

    // The active scene. There is always one (an empty one before the first load).
    Scene& scene() { return *activeScene; }
    // Loads a scene now, replacing the active one; false (reported) when it cannot be loaded, in
    // which case the active scene stays as it was. Never call it from inside a frame: game code
    // goes through requestSceneLoad.
    bool loadSceneNow(const std::string& name);
    // The name of the last scene that could not be loaded; "" while every load has worked.
    const std::string& failedSceneLoad() const { return failedScene; }
    // Makes `scene` the active scene (tests build scenes in code).
    Scene& replaceScene(std::unique_ptr<Scene> scene);
    // A load request: returns at once; the current scene keeps running until the new one
    // replaces it at the end of a frame. A request made while a load is under way is ignored.
    bool requestSceneLoad(const std::string& name);
    bool loadUnderway() const { return !pendingScene.empty(); }
    // 0..1 while a load is under way, rising with the game clock over the loading screen's
    // time; 1 otherwise.
    float loadProgress() const { return loadUnderway() ? loadFraction : 1.0f; }
    const std::string& pendingSceneName() const { return pendingScene; }

    // One frame: input, physics, first ticks, frame ticks, scheduled calls, routines, end of
    // frame, render. `realSeconds` is the real time since the last frame.
    void step(double realSeconds);
    uint64_t frameNumber() const { return frame; }

    void quit();
    bool quitRequested() const { return quitting; }
    // Hands an https:// address to the system (recorded in the flight recorder).
    bool openUrl(const std::string& url);
    std::function<bool(const std::string&)> urlOpener;  // set by the window backend
    // Called after every frame; the window backend renders and presents here.
    std::function<void(Runtime&)> afterFrame;

    uint64_t nextObjectId() { return ++lastObjectId; }
    // The animation controllers of active objects, advanced once per frame.
    std::vector<AnimationController*>& animators() { return liveAnimators; }

private:
    void endOfFrame();
    void traceFrame();
    // Moves the loading screen on by one frame and swaps the scenes when it is done.
    void finishLoad();

    Clock clockService;
    std::unique_ptr<RandomStream> randomService;
    Scheduler schedulerService;
    Routines routineService;
    Reports reportService;
    Trace traceService;
    Graphics graphicsService;
    std::unique_ptr<Input> inputService;
    std::unique_ptr<AudioBackend> audioService;
    std::unique_ptr<PhysicsWorld> physicsService;
    std::unique_ptr<SettingsStore> storeService;
    std::unique_ptr<ContentLibrary> contentService;
    std::unique_ptr<Renderer> rendererService;
    std::unique_ptr<Scene> activeScene;
    // Replaced scenes, emptied: references into them stay safe to test (see Scene::retire).
    std::vector<std::unique_ptr<Scene>> retiredScenes;
    std::vector<AnimationController*> liveAnimators;
    std::string pendingScene;
    std::string failedScene;
    float loadFraction = 0;
    double loadShown = 0;
    uint64_t frame = 0;
    uint64_t lastObjectId = 0;
    double physicsDebt = 0;
    bool quitting = false;
};

}  // namespace vr
