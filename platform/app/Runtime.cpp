#include "platform/app/Runtime.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/scene/AnimationController.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/input/Input.h"
#include "platform/input/OnScreenControls.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Schema.h"
#include "platform/store/SettingsStore.h"

namespace vr {

Runtime::Runtime()
    : randomService(std::make_unique<SeededRandom>(1)),
      inputService(std::make_unique<Input>()),
      audioService(std::make_unique<NullAudio>(clockService)),
      storeService(std::make_unique<SettingsStore>()),
      contentService(std::make_unique<ContentLibrary>(*this, VR_CONTENT_DIR)),
      activeScene(std::make_unique<Scene>(this, "", true)) {
    applySettings();
}

Runtime::~Runtime() {
    // Scenes go first: their components let go of physics, audio and the renderer.
    activeScene.reset();
    retiredScenes.clear();
    contentService.reset();
    physicsService.reset();
}

void Runtime::setAudio(std::unique_ptr<AudioBackend> a) { audioService = std::move(a); }
void Runtime::setStore(std::unique_ptr<SettingsStore> s) { storeService = std::move(s); }
void Runtime::setRenderer(std::unique_ptr<Renderer> r) { rendererService = std::move(r); }

void Runtime::applySettings() {
    clockService.setMaxFrameTime(settings.maxFrameTime);
    // Objects register with the world when enabled, so the world is rebuilt only while the
    // active scene is empty (at start-up, before the first load).
    if (!physicsService || activeScene->objectCount() == 0) {
        physicsService.reset();
        physicsService = std::make_unique<PhysicsWorld>(
            *this, PhysicsSettings{settings.physicsStep, settings.gravity});
    }
}

Scene& Runtime::replaceScene(std::unique_ptr<Scene> scene) {
    schedulerService.clear();
    routineService.clear();
    if (activeScene) {
        activeScene->retire();
        retiredScenes.push_back(std::move(activeScene));
    }
    activeScene = std::move(scene);
    return *activeScene;
}

bool Runtime::loadSceneNow(const std::string& name) {
    // Build first, so a scene that cannot be loaded leaves the running one untouched. Building
    // runs no game code; the old scene goes before the new one starts, so the new scene's
    // creation code sees only its own objects.
    auto fresh = std::make_unique<Scene>(this, name, true);
    const Graphics before = graphicsService;
    graphicsService.resetForScene();
    std::vector<ObjectRef> roots;
    try {
        roots = contentService->buildSceneObjects(*fresh, name);
    } catch (const ContentError& e) {
        graphicsService = before;
        failedScene = name;
        reportService.notice(std::string("cannot load scene \"") + name + "\": " + e.what());
        return false;
    }
    Scene& scene = replaceScene(std::move(fresh));
    if (traceService.on()) traceService.event("scene_loaded", {{"name", name}});
    for (const ObjectRef& ref : roots)
        if (SceneObject* o = ref.get()) scene.start(*o);
    return true;
}

bool Runtime::requestSceneLoad(const std::string& name) {
    if (!pendingScene.empty()) return false;
    pendingScene = name;
    loadFraction = 0;
    loadShown = 0;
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

void Runtime::step(double realSeconds) {
    ++frame;
    clockService.advance(realSeconds);
    traceService.setFrame(frame, clockService.timePrecise());
    const float dt = clockService.frameTime();
    inputService->update(dt);
    updateOnScreenControls(*this);
    Scene& scene = *activeScene;

    // Physics ticks, as many fixed steps as the frame time owes.
    const double stepSeconds = physicsService->fixedStep();
    physicsDebt += dt;
    int steps = 0;
    while (physicsDebt >= stepSeconds - 1e-9 && steps < 16) {
        physicsDebt -= stepSeconds;
        ++steps;
        scene.runPhysicsTicks();
        physicsService->step();
        physicsService->sendTriggerReports();
    }
    if (steps == 16) physicsDebt = 0;  // far behind: drop the debt rather than spiral

    scene.runBeforeFirstTicks();
    scene.runFrameTicks();
    // Mover moves in frame ticks may have started or ended overlaps; report them now.
    physicsService->sendTriggerReports();

    schedulerService.runDue(clockService.timePrecise(), [&](const Scheduler::Entry& e) {
        Behaviour& b = *e.behaviour;
        if (traceService.on())
            traceService.event("call", {{"id", b.object().id()},
                                        {"class", b.typeName()},
                                        {"operation", e.operation},
                                        {"by", "schedule"}});
        scene.guarded(b, e.operation.c_str(), e.call);
    });
    routineService.resumeAll([&](Behaviour& b, const std::function<bool()>& stepFn) {
        bool more = false;
        scene.guarded(b, "routine", [&] { more = stepFn(); });
        return more;
    });
    // Animation after the code that sets its flags; a copy, since events may change the list.
    const std::vector<AnimationController*> animating = liveAnimators;
    for (AnimationController* a : animating)
        if (std::find(liveAnimators.begin(), liveAnimators.end(), a) != liveAnimators.end())
            a->update(dt);
    // On-screen controls and scripted input call operations by name on the behaviours that
    // offer them.
    for (const std::string& op : inputService->calls()) {
        std::vector<Behaviour*> targets;
        scene.forEachObject([&](SceneObject& o) {
            if (!o.activeInHierarchy()) return;
            for (auto& c : o.components())
                if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->type().operation(op))
                    targets.push_back(b);
        });
        for (Behaviour* b : targets) b->callOperation(op);
    }

    endOfFrame();
    if (afterFrame) afterFrame(*this);
}

void Runtime::endOfFrame() {
    activeScene->endOfFrame(clockService.timePrecise());
    if (!pendingScene.empty()) finishLoad();
    // The frame line describes the world as the next frame will find it.
    if (traceService.on()) traceFrame();
}

namespace {
nlohmann::json fieldValue(const FieldDecl& f, Behaviour& b) {
    void* p = f.address(b);
    switch (f.type) {
        case FieldType::Int: return *static_cast<int*>(p);
        case FieldType::Enum: return *static_cast<int*>(p);
        case FieldType::Real: return *static_cast<float*>(p);
        case FieldType::Bool: return *static_cast<bool*>(p);
        case FieldType::Text: return *static_cast<std::string*>(p);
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
        default: return nullptr;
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
                auto* b = dynamic_cast<Behaviour*>(c.get());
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
}

bool Runtime::openUrl(const std::string& url) {
    if (url.rfind("https://", 0) != 0) {
        reportService.notice("refused to open a web address that is not https: " + url);
        return false;
    }
    if (traceService.on()) traceService.event("open_url", {{"url", url}});
    return urlOpener ? urlOpener(url) : true;
}

}  // namespace vr
