#include "platform/app/Runtime.h"

#include "platform/app/RuntimeRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>  // the resident size, from /proc
#include <optional>

#include <unistd.h>  // sysconf, for the page size

#include "platform/audio/AudioSource.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/WebAddress.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Effects.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/AnimationController.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Schema.h"
#include "platform/store/OptionsFile.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/OnScreenControls.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLayer.h"

namespace vr {

Runtime::Runtime()
    : randomService(std::make_unique<SeededRandom>(1)),
      inputService(std::make_unique<Input>()),
      audioService(std::make_unique<NullAudio>(clockService)),
      storeService(std::make_unique<SettingsStore>()),
      optionsService(std::make_unique<OptionsFile>()),
      audioMix(std::make_unique<AudioMix>()),
      uiFeedback(std::make_unique<UiFeedback>()) {
    provideServices();
    contentService = std::make_unique<ContentLibrary>(sceneServices(), VR_CONTENT_DIR);
    serviceTable.provide<ContentLibrary>(contentService.get());
    activeScene = makeScene("");
    applySettings();
}

Runtime::~Runtime() {
    // Scenes go first: their components let go of physics, audio and the renderer.
    activeScene.reset();
    contentService.reset();
    physicsService.reset();
}

void Runtime::provideServices() {
    serviceTable.provide<GameHost>(this);
    serviceTable.provide<SceneLoads>(this);
    serviceTable.provide<RunPlays>(this);
    serviceTable.provide<Clock>(&clockService);
    serviceTable.provide<RandomStream>(randomService.get());
    serviceTable.provide<Reports>(&reportService);
    serviceTable.provide<Trace>(&traceService);
    serviceTable.provide<Screen>(&screenService);
    serviceTable.provide<Input>(inputService.get());
    serviceTable.provide<AudioBackend>(audioService.get());
    serviceTable.provide<PhysicsWorld>(physicsService.get());
    serviceTable.provide<SettingsStore>(storeService.get());
    serviceTable.provide<ContentLibrary>(contentService.get());
    serviceTable.provide<AdsService>(&adsService);
    serviceTable.provide<OptionsFile>(optionsService.get());
    serviceTable.provide<AudioMix>(audioMix.get());
    serviceTable.provide<UiFeedback>(uiFeedback.get());
}

SceneServices Runtime::sceneServices() {
    return SceneServices{objectTable, clockService, reportService, traceService, serviceTable};
}

void Runtime::setRandom(std::unique_ptr<RandomStream> r) {
    randomService = std::move(r);
    serviceTable.provide<RandomStream>(randomService.get());
}
void Runtime::setAudio(std::unique_ptr<AudioBackend> a) {
    audioService = std::move(a);
    serviceTable.provide<AudioBackend>(audioService.get());
    contentService->synthesizeClipsAtLoad(audioService->hearsSamples());
    pauseSounds();
}
void Runtime::setStore(std::unique_ptr<SettingsStore> s) {
    storeService = std::move(s);
    serviceTable.provide<SettingsStore>(storeService.get());
}
void Runtime::setOptions(std::unique_ptr<OptionsFile> o) {
    optionsService = std::move(o);
    serviceTable.provide<OptionsFile>(optionsService.get());
}

void Runtime::applyPlayerOptions() {
    const OptionsFile& o = *optionsService;
    const PlayerOptions& v = o.values;
    *audioMix = AudioMix{o.musicVolume(), o.effectsVolume()};
    activeScene->forEachLive<AudioSource>([](AudioSource& s) { s.applyMix(); });
    // Only a change goes to the window, so that F11 keeps its say between changes.
    const int full = o.fullScreen() ? 1 : 0;
    if (full != appliedFullScreen && fullScreenSwitch) fullScreenSwitch(full == 1);
    appliedFullScreen = full;
    inputService->setPointerModeChoice(
        v.touchControls == TouchControls::Auto
            ? std::nullopt
            : std::optional<bool>(v.touchControls == TouchControls::Always));
    // Put-away controls too, so that they come back as chosen.
    activeScene->forEachObject([&](SceneObject& obj) {
        for (auto& c : obj.components())
            if (auto* control = dynamic_cast<OnScreenControl*>(c.get())) {
                control->scale = v.controlsScale;
                control->leftHanded = v.leftHanded;
            }
    });
    constexpr float kReducedMotion = 0.25f;
    comfort.lensScale = v.reducedMotion ? kReducedMotion : 1.0f;
    comfort.rollScale = v.reducedMotion ? kReducedMotion : 1.0f;
    comfort.calmFlashes = v.reducedFlashing;
    renderScaleControl.choose(v.renderScale);
    screenService.renderScale = renderScaleControl.scale();
}

void Runtime::frameDrawn(double now, double seconds, double budget) {
    renderScaleControl.setBudget(budget);
    if (!renderScaleControl.frame(now, seconds)) return;
    screenService.renderScale = renderScaleControl.scale();
    if (traceService.on())
        traceService.event("render_scale", {{"scale", screenService.renderScale}});
}

void Runtime::setRenderer(std::unique_ptr<Renderer> r) {
    rendererService = std::move(r);
}

RenderFrame Runtime::renderFrame() {
    buildUiDrawList(*activeScene, *inputService, screenService, uiDrawList);
    adsService.appendCard(screenService, uiDrawList);
    return RenderFrame{*activeScene, screenService,  *inputService,  clockService,
                       uiDrawList,   loadUnderway(), loadProgress(), comfort};
}

void Runtime::applySettings() {
    clockService.setMaxFrameTime(settings.maxFrameTime);
    adsService.settings.adUnitId = settings.adUnitId;
    adsService.settings.loadSeconds = settings.adLoadSeconds;
    adsService.settings.cards = settings.adCards;
    // Objects register with the world when enabled, so the world is rebuilt only while the
    // active scene is empty (at start-up, before the first load).
    if (!physicsService || activeScene->objectCount() == 0) {
        physicsService.reset();
        physicsService =
            std::make_unique<PhysicsWorld>(PhysicsSettings{settings.physicsStep, settings.gravity});
        serviceTable.provide<PhysicsWorld>(physicsService.get());
    }
}

std::unique_ptr<Scene> Runtime::makeScene(std::string name) {
    return std::make_unique<Scene>(sceneServices(), std::move(name), true);
}

Scene& Runtime::replaceScene(std::unique_ptr<Scene> scene) {
    // The old scene goes first, with everything that was its own: its objects, scheduled calls,
    // routines, queued calls and look. Handles into it read as gone from now on.
    activeScene.reset();
    activeScene = std::move(scene);
    resume(PauseReason::Menu);
    return *activeScene;
}

bool Runtime::loadSceneNow(const std::string& name) {
    // Build first, so a scene that cannot be loaded leaves the running one untouched. Building
    // runs no game code; the old scene goes before the new one starts, so the new scene's
    // creation code sees only its own objects.
    beforeLoad(name);
    auto fresh = makeScene(name);
    std::vector<ObjectRef> roots;
    try {
        roots = contentService->buildSceneObjects(*fresh, name);
    } catch (const ContentError& e) {
        failedScene = name;
        reportService.notice(std::string("cannot load scene \"") + name + "\": " + e.what());
        recording.reset();
        return false;
    }
    Scene& scene = replaceScene(std::move(fresh));
    if (traceService.on()) traceService.event("scene_loaded", {{"name", name}});
    applyPlayerOptions();
    for (const ObjectRef& ref : roots)
        if (SceneObject* o = ref.get()) scene.start(*o);
    return true;
}

bool Runtime::requestSceneLoad(const std::string& name) {
    if (!pendingScene.empty()) return false;
    // A play-back the game started shows only its run: whatever the run asks for next, the
    // title comes back.
    pendingScene = playback && !playback->quitsAtEnd ? settings.launchScene : name;
    loadFraction = 0;
    loadShown = 0;
    activeScene->tellLeaving();
    endRecording();
    return true;
}

void Runtime::finishLoad() {
    // A paused clock still lets the loading screen finish.
    constexpr double kPausedFrame = 1.0 / 60.0;
    const double dt = clockService.frameTime() > 0 ? clockService.frameTime() : kPausedFrame;
    loadShown += dt;
    const double span = settings.loadingScreenSeconds;
    loadFraction = span > 0 ? float(std::min(1.0, loadShown / span)) : 1.0f;
    if (loadFraction < 1.0f) return;
    const std::string name = pendingScene;
    pendingScene.clear();
    loadSceneNow(name);
}

void Runtime::pause(PauseReason reason) {
    // A play-back keeps the recorded focus; the window's own waits for its end.
    if (reason == PauseReason::Away && playback && !playback->applyingAway) {
        liveAway = true;
        return;
    }
    const bool was = paused();
    if (reason == PauseReason::Away && !pausedFor(PauseReason::Away)) ++awayCount;
    pauseReasons |= unsigned(reason);
    clockService.setPaused(true);
    pauseSounds();
    if (!was && traceService.on()) traceService.event("pause");
}

void Runtime::resume(PauseReason reason) {
    if (reason == PauseReason::Away && playback && !playback->applyingAway) {
        liveAway = false;
        return;
    }
    const bool was = paused();
    pauseReasons &= ~unsigned(reason);
    clockService.setPaused(paused());
    pauseSounds();
    if (was && !paused() && traceService.on()) traceService.event("resume");
}

void Runtime::pauseSounds() {
    // The game's sounds stand with the game clock and carry on from where they were.
    audioService->setGamePause(
        {pausedFor(PauseReason::Menu), (pauseReasons & ~unsigned(PauseReason::Menu)) != 0});
}

void Runtime::step(double realSeconds) {
    // Step numbers are those of the frame order in Runtime.h.
    // A real frame time is kept to whole microseconds: nobody can tell, and a recording then
    // writes it in a few bytes.
    if (clockService.fixed() <= 0 && realSeconds >= 0 && realSeconds < 1e6)
        realSeconds = microsecondsToSeconds(std::llround(realSeconds * 1e6));
    const double seconds = runFrame(realSeconds);
    ++frame;
    if (playback && !playback->pending) {
        // The recorded frame time, whatever the launch fixed (until the play-back's load is
        // done, the frames are the launch's own).
        const double fixed = clockService.fixed();
        clockService.setFixedFrameTime(0);
        clockService.advance(seconds);
        clockService.setFixedFrameTime(fixed);
    } else {
        clockService.advance(seconds);
    }
    traceService.setFrame(frame, clockService.timePrecise());
    const float dt = clockService.frameTime();
    const bool running = !paused();
    Scene& scene = *activeScene;

    // 1. Input and the UI layer.
    scene.forEachLive<Camera>([&](Camera& c) { c.aspect = screenService.aspect(); });
    inputService->update(dt);
    // A press made while a card, a menu or a pause has the keys is theirs, release included.
    if (!running || adsService.cardShown() || scene.liveCount<UiButton>() > 0)
        inputService->claimPresses();
    // An advert card covers the screen and takes the presses meant for it.
    if (!adsService.cardShown())
        updateUiLayer(scene, *inputService, screenService, clockService.realFrameTime());
    // A paused frame starts the menus made since the last frame, so that they answer now.
    if (!running) scene.runBeforeFirstMenuTicks();
    scene.runMenuTicks(clockService.realFrameTime());
    // Scripted "call" lines reach every behaviour that offers the operation.
    for (const std::string& op : inputService->calls())
        scene.callByName({}, op, CallReach::Everywhere, "scripted input");

    if (running) {
        runPhysics(dt);               // 2.
        scene.runBeforeFirstTicks();  // 3.
        scene.runFrameTicks();        // 4.
        reportTriggers();
        scene.runScheduledCalls();  // 5.
        scene.runRoutines();        // 6.
        scene.forEachLive<AnimationController>([&](AnimationController& a) { a.update(dt); });
    }
    scene.runQueuedCalls();                                                     // 7.
    if (running) advanceEffects(scene, clockService.time(), dt, effectRandom);  // 8.
    // Through a pause too, as the menus may turn calming on.
    flashCalmer.step(scene, clockService.timePrecise(), comfort.calmFlashes);
    endOfFrame();  // 9.
}

void Runtime::runPhysics(float dt) {
    const double stepSeconds = physicsService->fixedStep();
    physicsDebt += dt;
    int steps = 0;
    while (physicsDebt >= stepSeconds - 1e-9 && steps < 16) {
        physicsDebt -= stepSeconds;
        ++steps;
        activeScene->runPhysicsTicks();
        physicsService->step();
        reportTriggers();
    }
    if (steps == 16) physicsDebt = 0;  // far behind: drop the debt rather than spiral
}

namespace {
// Tells the live behaviours of `o` that `other` entered or left.
void tell(SceneObject& o, Collider& other, bool entered) {
    const ObjectRef self = o.ref();
    const ObjectRef otherRef = other.object().ref();
    std::vector<Behaviour*> listeners;
    for (auto& c : o.components())
        if (Behaviour* b = asBehaviour(c.get()); b && b->isLive()) listeners.push_back(b);
    const char* step = entered ? "trigger entered" : "trigger left";
    for (Behaviour* b : listeners) {
        // A report may deactivate either side; what is no longer there hears nothing.
        if (!self.get() || !otherRef.get()) return;
        if (!b->isLive()) continue;
        o.scene().guardedCall(*b, step, [&] {
            if (entered)
                b->triggerEntered(other);
            else
                b->triggerLeft(other);
        });
    }
}
}  // namespace

void Runtime::reportTriggers() {
    tellTriggerReports(physicsService->takeTriggerReports());
}

void Runtime::tellTriggerReports(const std::vector<TriggerEvent>& events) {
    for (const TriggerEvent& e : events) {
        SceneObject* a = e.a.object.get();
        SceneObject* b = e.b.object.get();
        if (!a || !b) continue;
        if (traceService.on())
            traceService.event(
                e.entered ? "trigger_enter" : "trigger_exit",
                {{"a", a->id()}, {"tagA", a->tag()}, {"b", b->id()}, {"tagB", b->tag()}});
        tell(*a, *e.b.collider, e.entered);
        if (!e.a.object.get() || !e.b.object.get()) continue;
        tell(*b, *e.a.collider, e.entered);
    }
}

void Runtime::endOfFrame() {
    activeScene->endOfFrame();
    if (!pendingScene.empty()) finishLoad();
    closeFrame();
}

void Runtime::closeFrame() {
    // The frame line describes the world as the next frame will find it.
    if (traceService.on()) {
        if (clockService.timePrecise() >= nextMemoryLine) traceMemory();
        traceFrame();
    }
    // After the frame's ticks, so that the press that closes a card reaches no behaviour.
    adsService.update(*inputService, screenService, clockService.frameTime(),
                      clockService.realFrameTime());
}

namespace {
// The process's resident memory in kilobytes, 0 where the system does not tell.
long residentKilobytes() {
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        long size = 0;
        if (std::fscanf(f, "%ld %ld", &size, &pages) != 2) pages = 0;
        std::fclose(f);
    }
    return pages * (sysconf(_SC_PAGESIZE) / 1024);
}
}  // namespace

void Runtime::traceMemory() {
    nextMemoryLine = std::floor(clockService.timePrecise()) + 1;
    traceService.event("memory", {{"objects", objectTable.liveCount()},
                                  {"scene_objects", activeScene->objectCount()},
                                  {"rss_kb", residentKilobytes()}});
}

namespace {
nlohmann::json fieldValue(const FieldDecl& f, Behaviour& b) {
    void* p = f.address(b);
    switch (f.type) {
        case FieldType::Int:
            return *static_cast<int*>(p);
        case FieldType::Enum:
            return *static_cast<int*>(p);
        case FieldType::Real:
            return *static_cast<float*>(p);
        case FieldType::Bool:
            return *static_cast<bool*>(p);
        case FieldType::Text:
            return *static_cast<std::string*>(p);
        case FieldType::Vec2: {
            auto v = *static_cast<Vec2*>(p);
            return {v.x, v.y};
        }
        case FieldType::Vec3: {
            auto v = *static_cast<Vec3*>(p);
            return {v.x, v.y, v.z};
        }
        case FieldType::Vec4:
        case FieldType::Color: {
            auto v = *static_cast<Vec4*>(p);
            return {v.x, v.y, v.z, v.w};
        }
        default:
            return nullptr;
    }
}
}  // namespace

void Runtime::traceFrame() {
    nlohmann::json watch = nlohmann::json::object();
    for (const std::string& cls : traceService.watched) watch[cls] = nlohmann::json::array();
    if (!traceService.watched.empty()) {
        // In id order, so that two runs' lines compare line by line.
        std::vector<SceneObject*> objects;
        activeScene->forEachObject([&](SceneObject& o) { objects.push_back(&o); });
        std::sort(objects.begin(), objects.end(),
                  [](const SceneObject* a, const SceneObject* b) { return a->id() < b->id(); });
        for (SceneObject* o : objects) {
            for (auto& c : o->components()) {
                Behaviour* b = asBehaviour(c.get());
                if (!b || !traceService.watched.count(b->typeName())) continue;
                nlohmann::json fields = nlohmann::json::object();
                for (const FieldDecl& f : b->type().fields) {
                    if (f.list) continue;
                    nlohmann::json v = fieldValue(f, *b);
                    if (!v.is_null()) fields[f.name] = std::move(v);
                }
                const Vec3 p = o->position();
                watch[b->typeName()].push_back(
                    {{"id", o->id()}, {"pos", {p.x, p.y, p.z}}, {"fields", std::move(fields)}});
            }
        }
    }
    traceService.event("frame", {{"dt", clockService.frameTime()}, {"watch", std::move(watch)}});
}

void Runtime::quit() {
    if (quitting) return;
    quitting = true;
    if (traceService.on()) traceService.event("quit");
    activeScene->tellLeaving();
    endRecording();
}

namespace {
// An address as a report shows it: one line, control characters as escapes, cut when long.
std::string shownAddress(const std::string& url) {
    constexpr size_t kMaxShown = 200;
    std::string out;
    for (size_t i = 0; i < url.size() && i < kMaxShown; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c >= 0x20 && c != 0x7f) {
            out += char(c);
            continue;
        }
        static const char* kHex = "0123456789abcdef";
        out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    }
    return url.size() > kMaxShown ? out + "..." : out;
}
}  // namespace

bool Runtime::openUrl(const std::string& url) {
    // Only the hosts of the project's own addresses: the system's handler gets nothing else.
    const std::string host = httpsHost(url);
    bool configured = false;
    for (const auto& [key, address] : settings.urls)
        configured = configured || (!host.empty() && httpsHost(address) == host);
    if (!configured) {
        reportService.notice(
            "refused to open a web address that is not a well-formed https "
            "address of the project's hosts: " +
            shownAddress(url));
        return false;
    }
    if (traceService.on()) traceService.event("open_url", {{"url", url}});
    return urlOpener ? urlOpener(url) : true;
}

void Runtime::openConfiguredUrl(const std::string& key) {
    const auto it = settings.urls.find(key);
    if (it == settings.urls.end())
        failContent("project.json has no \"" + key + "\" address in \"urls\"");
    openUrl(it->second);
}

}  // namespace vr
