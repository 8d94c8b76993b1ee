/*
 * Gives run tests a headless runtime whose scene is wired by hand instead of loaded from content.
 * SetUp() leaves an empty scene; a test then calls buildScene(), adds what it needs with
 * plainBullet() or controlsAndGround(), adjusts the public fields of `run`, and only then calls
 * startScene() and steps time with frames(). Until buildScene() has run, `run`, `player` and the
 * camera pointers are null. The raw pointers refer to objects held by the runtime, while the
 * templates belong to the fixture.
 */
#pragma once
// A small run scene built in code: the player with its mover, body, run behaviour and three
// characters; the tagged texts, camera rig and sounds; and one-object templates for every list
// the run reads. The random stream is scripted, the frame time fixed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/AudioClip.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/TextureData.h"
#include "platform/input/Input.h"
#include "platform/loader/SceneLoader.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/AnimationController.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/OnScreenControls.h"
#include "run/PlayerScriptPlatformer.h"
#include "tests/support/Headless.h"

namespace vr::testing {

// Makes a silent clip. The length is cut to whole sample frames before the channels are multiplied
// in, so the sample count is always a multiple of the channel count.
inline std::shared_ptr<AudioClip> makeClip(const std::string& name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples.assign(size_t(seconds * AudioClip::kSampleRate) * AudioClip::kChannels, 0);
    return c;
}

// A controller with one state per tag; flags move it, clip ends bring it back to RUN.
inline void addStates(AnimationController& a) {
    for (const char* tag : {"RUN", "JUMP", "ATTACK", "HURT", "DEATH"}) {
        AnimationState s;
        s.name = tag;
        s.tag = tag;
        auto clip = std::make_shared<AnimationClip>();
        // Half a second is five frames at the fixture's 0.1 s frame time.
        clip->length = 0.5f;
        clip->loop = std::string(tag) == "RUN" || std::string(tag) == "DEATH";
        s.clip = clip;
        // JUMP, ATTACK and HURT play once and return to RUN with no condition but the clip's end.
        // RUN and DEATH loop and get no such transition, so DEATH lasts until a flag moves it on.
        if (s.name != "RUN" && s.name != "DEATH") s.transitions.push_back({"RUN", {}, true});
        a.states.push_back(s);
    }
    // Each flag leads to the state of the same name from whichever state is current, without
    // waiting for the clip to end.
    for (const char* flag : {"DEATH", "HURT", "ATTACK", "JUMP"})
        a.fromAny.push_back({flag, {{flag, true}}, false});
}

class RunFixture : public ::testing::Test {
protected:
    Runtime rt;
    // Owned by `rt`; tests use it to script the random values.
    ScriptedRandom* rnd = nullptr;
    Scene* scene = nullptr;
    SceneObject* player = nullptr;
    SceneObject* cameraRig = nullptr;
    SceneObject* camera = nullptr;
    SceneObject* lookAt = nullptr;
    PlayerScriptPlatformer* run = nullptr;
    // Held by pointer so that a template keeps its address when the vector grows; the run's lists
    // keep references to these.
    std::vector<std::unique_ptr<Template>> templates;
    // Read by buildScene(), so a test that wants another number must set it before that call.
    int characterCount = 3;

    // May run twice in one test: RecordsTest::start() calls it again after the framework has. Each
    // call therefore sets `rnd` and `scene` afresh.
    void SetUp() override {
        auto r = std::make_unique<ScriptedRandom>();
        // Taken before the move, which leaves `r` empty.
        rnd = r.get();
        rt.setRandom(std::move(r));
        // At 0.1 s a frame, a 3 s wait takes about 30 frames; tests that wait one out step a few
        // more, such as 35.
        testing_support::setUpHeadless(rt, {.frameTime = 0.1, .emptyScene = "SampleScene"});
        scene = &rt.scene();
    }

    // A template whose root is built by `build` in the prototype scene.
    TemplateRef makeTemplate(const std::string& name,
                             const std::function<void(SceneObject&)>& build = {}) {
        Scene& protos = rt.content().prototypes();
        SceneObject& root = protos.create(name);
        // liveSegments() counts objects by this name.
        root.setTemplateName(name);
        // The default `build` is an empty function, and calling that would throw.
        if (build) build(root);
        auto t = std::make_unique<Template>();
        t->name = name;
        t->root = root.ref();
        templates.push_back(std::move(t));
        return templates.back().get();
    }

    SceneObject& tagged(const std::string& name, const std::string& tag,
                        SceneObject* parent = nullptr) {
        SceneObject& o = scene->create(name, parent);
        o.setTag(tag);
        return o;
    }

    // Everything the run's set-up needs. `segment` builds the Platform template's root.
    void buildScene(const std::function<void(SceneObject&)>& segment = {}) {
        for (const char* t : {"LifeText", "PointsText", "LevelText"})
            tagged(t, t).add<TextDisplay>();
        SceneObject& sounds = tagged("Sounds", "Sounds");
        for (int i = 0; i < 4; ++i)
            scene->create("Source" + std::to_string(i), &sounds).add<AudioSource>();
        for (const char* n : {"YouWin", "YouLose", "HurtLight", "BigAd", "SceneLoader"})
            scene->create(n);

        player = &tagged("Player", "Player");
        player->add<CharacterMover>();
        player->add<PhysicsBody>().isKinematic = true;
        // Characters are created inactive, so which of them shows is left to the run.
        for (int i = 0; i < characterCount; ++i) {
            SceneObject& c = scene->create("Character" + std::to_string(i), player);
            addStates(c.add<AnimationController>());
            SceneObject& part = tagged("Body", "TheChosenPlayer", &c);
            part.add<MeshRenderer>().setSharedMaterial(std::make_shared<Material>());
            c.setActive(false);
        }
        cameraRig = &scene->create("CameraRig", player);
        camera = &tagged("MainCamera", "MainCamera", cameraRig);
        camera->add<Camera>();
        camera->add<LensDistortion>();
        lookAt = &scene->create("LookAtTarget", player);
        lookAt->setLocalPosition({0, 1, 6});
        SceneObject& stick = scene->create("Stick");
        stick.add<OnScreenJoystick>();

        // Added once the texts, sounds and characters exist; its fields are filled below, before
        // startScene() lets it run.
        auto& r = player->add<PlayerScriptPlatformer>();
        run = &r;
        TemplateRef item = makeTemplate("Item");
        TemplateRef tree = makeTemplate("Tree", [](SceneObject& o) { o.add<MeshRenderer>(); });
        // Lists of one item leave a random pick only one possible result.
        r.templates.Obstacles = r.templates.GroundObjects = r.templates.RandomObjects =
            r.templates.Flowers = r.templates.Environment = r.templates.Clouds = {item};
        r.templates.Trees = {tree, tree};
        r.templates.Projectiles = {item};
        r.templates.newPlatformer = {item};
        r.templates.BigFire = {item};
        // Capturing `segment` by reference is fine because makeTemplate() calls the builder before
        // it returns.
        r.templates.Platform = makeTemplate("Platform", [&](SceneObject& o) {
            if (segment) segment(o);
        });
        for (int i = 0; i < 4; ++i)
            r.ListAudioClips.push_back(makeClip("clip" + std::to_string(i), 0.5f));
        r.MusicAudioClips = {makeClip("music", 10)};
        r.dressing.textureLists = {std::make_shared<TextureData>(),
                                   std::make_shared<TextureData>()};
        r.dressing.Skybox = {std::make_shared<Material>()};
        r.dressing.TreeMat = {std::make_shared<Material>(), std::make_shared<Material>()};
        r.dressing.DiffuseMat = {std::make_shared<Material>(), std::make_shared<Material>()};
        r.camera.PlayerCameraVectors = {{0, 4, -8}, {2, 5, -9}};
        // These paths must match the names created above, since the results are dereferenced
        // without a null check.
        r.YouWin = scene->findByPath("YouWin")->ref();
        r.YouLose = scene->findByPath("YouLose")->ref();
        r.HurtLight = scene->findByPath("HurtLight")->ref();
        r.HurtLight->add<Light>();
        r.templates.HurtObject = makeTemplate("Hurt");
        r.templates.RunPuffObject = makeTemplate("Puff");
        r.BigAd = scene->findByPath("BigAd")->ref();
        r.SceneLoader = scene->findByPath("SceneLoader")->ref();
        r.SceneLoader->add<SceneLoader>();
        r.camera.LookAtTarget = lookAt->ref();
        r.motion.onScreenStick = ComponentRef<OnScreenJoystick>(stick.ref());
    }

    // The bullet the run throws: a body without gravity, carrying a ball and a trail.
    void plainBullet() {
        // Needs `run`, so call it after buildScene(); the run must have its bullet before it first
        // throws.
        run->templates.Bullet = makeTemplate("Bullet", [&](SceneObject& o) {
            o.add<PhysicsBody>().useGravity = false;
            rt.content().prototypes().create("Ball", &o);
            rt.content().prototypes().create("Trail", &o).add<Trail>();
        });
    }

    // The run's axes and jump button, and ground just under the runner's feet, so it neither
    // falls nor lands.
    void controlsAndGround() {
        Input& in = rt.input();
        for (const char* axis : {"Horizontal", "Vertical"}) in.defineAxis({.name = axis});
        in.defineButton({.name = "Jump"});
        SceneObject& ground = scene->create("Ground");
        ground.setLocalPosition({0, -1.58f, 0});
        // The long side lies along z, the way the run goes, so long tests still have ground
        // beneath them.
        ground.add<Collider>().size = {400, 1, 4000};
    }

    // Starts every top-level object in creation order: the run's set-up runs with the player.
    void startScene() {
        // Whatever the run looks up at its start must exist by now.
        for (SceneObject* root : scene->roots()) scene->start(*root);
    }

    void expectNoFailures() {
        // Every report counts, whatever its kind, so a test that expects one can't use this. The
        // failures don't stop the test, so all messages are listed.
        for (const std::string& m : rt.reports().messages()) ADD_FAILURE() << m;
    }

    void frames(int n) { testing_support::stepFrames(rt, n); }

    int liveSegments() const {
        int n = 0;
        // Looks only at the played scene; the Platform template's own root is in the prototype
        // scene and isn't counted.
        scene->forEachObject([&](SceneObject& o) { n += o.templateName() == "Platform"; });
        return n;
    }
};

}  // namespace vr::testing
