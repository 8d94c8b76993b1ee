// The run scene's real content: everything the run, the track and the dressing rely on. The
// behaviours are read through their schema, so these checks name fields as the content does.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/JsonReader.h"
#include "platform/content/Material.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/AnimationController.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Schema.h"
#include "tests/support/Headless.h"
#include "tests/support/SceneWalk.h"

namespace vr::testing {
namespace {

namespace fs = std::filesystem;

// Gives the first behaviour whose schema type has this name, or null when the object carries none.
// Components of other kinds fail the dynamic_cast and are passed over, so callers may ask this of
// an arbitrary object but have to test the result before using it.
Behaviour* behaviourOf(const SceneObject& o, const std::string& type) {
    for (const auto& c : o.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->type().name == type) return b;
    return nullptr;
}

// Throws on an unknown field name instead of returning null, so a field renamed in the schema
// fails the test with the type and field in the message. valueOf and elementOf go through here and
// so need no check of their own on the name.
const FieldDecl& fieldOf(const Behaviour& b, const std::string& name) {
    const FieldDecl* f = b.type().field(name);
    if (!f) throw std::runtime_error(b.type().name + " has no field " + name);
    return *f;
}

// The schema hands out an untyped place in the behaviour, and the cast to T is not checked at run
// time. T has to be exactly the type the field was declared with. The result refers to the live
// field, so writing to it changes the shared scene.
template <class T>
T& valueOf(Behaviour& b, const std::string& name) {
    return *static_cast<T*>(fieldOf(b, name).address(b));
}

// Same rule for T as in valueOf, here for one entry of a list field. The index is passed on as it
// is, so callers keep it below the field's size(), as the loops in this suite do.
template <class T>
T& elementOf(Behaviour& b, const std::string& name, size_t i) {
    return *static_cast<T*>(fieldOf(b, name).element(b, i));
}

using testing_support::hasTrigger;
using testing_support::walk;

// A directory is listed in no fixed order, so the names are sorted to keep the order of checks and
// failure messages the same from run to run. Entries without the .json extension are left out, and
// the stem, such as "Runner" for Runner.json, is the name the library is asked for.
std::vector<std::string> templateNames() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(VR_CONTENT_DIR) / "templates"))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One run scene for the whole suite: loading it builds every template the run names.
class SampleSceneContent : public ::testing::Test {
protected:
    // Runs once before the first test. The load result is kept in a static rather than checked
    // here, so that SetUp can fail each test with a clear message when the scene is not there.
    static void SetUpTestSuite() {
        rt = std::make_unique<Runtime>();
        loaded = testing_support::setUpHeadless(*rt, {.project = true, .scene = "SampleScene"});
    }
    // Destroys the runtime while the suite ends instead of leaving it to static destruction at
    // process exit.
    static void TearDownTestSuite() { rt.reset(); }

    // Finds the player and its run behaviour afresh for each test, because GoogleTest makes a new
    // fixture object per test. The fatal checks stop a test before its body could use a null
    // pointer. The scene itself is shared, so a test that changes something has to put it back.
    void SetUp() override {
        ASSERT_TRUE(loaded) << "SampleScene did not load";
        player = rt->scene().findWithTag("Player").get();
        ASSERT_NE(player, nullptr);
        run = behaviourOf(*player, "PlayerScriptPlatformer");
        ASSERT_NE(run, nullptr);
    }

    // Refers to the library's own template, not to a copy or to an instance in the scene. Changes
    // made through it would be seen by later tests.
    const SceneObject& templateRoot(const std::string& name) {
        return *rt->content().findTemplate(name)->root.get();
    }
    // Collects the roots of a template list on the run behaviour, in list order. The pointers are
    // borrowed from the templates and own nothing.
    std::vector<const SceneObject*> listed(const std::string& field) {
        std::vector<const SceneObject*> roots;
        for (size_t i = 0; i < fieldOf(*run, field).size(*run); ++i)
            roots.push_back(elementOf<TemplateRef>(*run, field, i)->root.get());
        return roots;
    }

    static std::unique_ptr<Runtime> rt;
    static bool loaded;
    SceneObject* player = nullptr;
    Behaviour* run = nullptr;
};
std::unique_ptr<Runtime> SampleSceneContent::rt;
bool SampleSceneContent::loaded = false;

TEST_F(SampleSceneContent, LoadsWithoutContentFailures) {
    // Loading may succeed as a whole and still have reported a piece of content that failed, so
    // the reports are searched as well as the load result.
    for (const std::string& m : rt->reports().messages())
        EXPECT_EQ(m.find("content failure"), std::string::npos) << m;
    for (const std::string& name : templateNames()) {
        // The try block sits inside the loop so that one broken template is recorded and the
        // remaining ones are still checked.
        try {
            rt->content().findTemplate(name);
        } catch (const ContentError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST_F(SampleSceneContent, EveryAssetBuilds) {
    ContentLibrary& lib = rt->content();
    // Each entry of the folder is parsed, with no filter on the extension, so the folder has to
    // hold JSON documents and nothing else.
    for (const auto& file : fs::directory_iterator(fs::path(VR_CONTENT_DIR) / "assets")) {
        std::ifstream in(file.path());
        const Json doc = Json::parse(in);
        // A document maps section names to objects, whose keys are the asset names. The section
        // name decides which finder builds the asset. A section not named below is passed over
        // without a failure, so a new kind of asset needs its own branch here.
        for (auto section = doc.begin(); section != doc.end(); ++section) {
            for (auto it = section->begin(); it != section->end(); ++it) {
                const std::string& n = it.key();
                try {
                    if (section.key() == "meshes")
                        lib.findMesh(n);
                    else if (section.key() == "textures")
                        lib.findTexture(n);
                    else if (section.key() == "materials")
                        lib.findMaterial(n);
                    else if (section.key() == "clips")
                        lib.findClip(n);
                    else if (section.key() == "curves")
                        lib.findCurve(n);
                    else if (section.key() == "animations")
                        lib.findAnimation(n);
                } catch (const ContentError& e) {
                    // Non-fatal, so the loop goes on and a single run lists all the assets that do
                    // not build.
                    ADD_FAILURE() << e.what();
                }
            }
        }
    }
}

// The runners are the player object's children 0 to 98, in index order, inactive as authored
// (set-up has shown the chosen one since), each with a controller carrying the run's tags.
TEST_F(SampleSceneContent, NinetyNineRunnersInOrder) {
    // Two sources are compared: the template shows what was authored, the player's children show
    // what set-up made of it. The active flag is read from the template, since one live runner has
    // been switched on. Both child counts are asserted first because child(i) is used without
    // further checks.
    const SceneObject& authored = templateRoot("Runner");
    ASSERT_GE(authored.childCount(), 99);
    ASSERT_GE(player->childCount(), 99);
    std::set<std::string> looks;
    int shown = 0;
    for (int i = 0; i < 99; ++i) {
        const SceneObject& c = player->child(i);
        // Two digits with a leading zero: index 7 gives "Character07" and index 98 gives
        // "Character98".
        char name[32];
        std::snprintf(name, sizeof name, "Character%02d", i);
        EXPECT_EQ(c.name(), name);
        EXPECT_FALSE(authored.child(i).activeSelf()) << name;
        // Adds 1 for an active runner and 0 for an inactive one; the total is checked after the
        // loop.
        shown += c.activeSelf();
        const AnimationController* a = c.find<AnimationController>();
        ASSERT_NE(a, nullptr) << name;
        // A set, so the order of the states does not matter and several states may share a tag.
        std::set<std::string> tags;
        for (const AnimationState& s : a->states) tags.insert(s.tag);
        for (const char* tag : {"RUN", "JUMP", "ATTACK", "HURT", "DEATH"})
            EXPECT_TRUE(tags.count(tag)) << name << " " << tag;
        int chosenParts = 0;
        // A text fingerprint of the runner: the name of each visited object with a renderer,
        // followed by its colour. Two runners built from the same parts in the same colours give
        // the same text, and the set of looks then ends up smaller than 99.
        std::string look;
        walk(c, [&](const SceneObject& o) {
            chosenParts += o.tag() == "TheChosenPlayer";
            if (const MeshRenderer* m = o.find<MeshRenderer>()) {
                // Colours are cut to steps of 1/64 before they are compared. A channel of 0.50
                // gives 32 and one of 0.51 gives 32.64, cut to 32, so a difference this small does
                // not count as another look.
                const Color k = m->currentMaterial().color;
                look += o.name() + ":" + std::to_string(int(k.x * 64)) + "," +
                        std::to_string(int(k.y * 64)) + "," + std::to_string(int(k.z * 64)) + ";";
            }
        });
        EXPECT_GE(chosenParts, 1) << name;
        looks.insert(look);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(looks.size(), 99u) << "two indices give the same runner";
}

struct FlagCase {
    const char* flag;
    const char* tag;  // the tag of the state the flag leads to
    bool backToRun;   // the run clears the flag there, so the state has to end by itself
};

// Drives runners' controllers the way the run does: a flag goes on, the tick that sees the state's
// tag clears JUMP, ATTACK and HURT, and the clip's end brings the runner back to its run.
TEST_F(SampleSceneContent, RunnerStatesFollowTheFlags) {
    // PLAYERWON leads to a state that is also tagged RUN, so its tag alone cannot show that the
    // controller moved. That is why the state names are compared too.
    const FlagCase cases[] = {{"JUMP", "JUMP", true},
                              {"ATTACK", "ATTACK", true},
                              {"HURT", "HURT", true},
                              {"DEATH", "DEATH", false},
                              {"PLAYERWON", "RUN", false}};
    const SceneObject& runner = templateRoot("Runner");
    // The first and last runner and one in between stand for the 99.
    for (int index : {0, 41, 98}) {
        AnimationController& a = *runner.child(index).find<AnimationController>();
        // The controller belongs to the shared template, so its whole state is copied here. The
        // copy is put back before each case, to keep flags and clip time from leaking into the
        // next one, and once more after the last case for the tests that follow.
        const AnimationController pristine = a;
        for (const FlagCase& c : cases) {
            a = pristine;
            const std::string running = a.currentStateName();
            ASSERT_EQ(a.currentTag(), "RUN");
            // Lets the run clip advance a little, so the flag arrives in the middle of a run and
            // not at its very start.
            a.update(0.1f);
            a.setFlag(c.flag, true);
            // One tick of 1/60 s must be enough for the flag to take effect.
            a.update(1 / 60.0f);
            EXPECT_EQ(a.currentTag(), c.tag) << index << " " << c.flag;
            EXPECT_NE(a.currentStateName(), running) << index << " " << c.flag;
            // Left on, the flag could start the same state again when its clip ends. DEATH and
            // PLAYERWON stay set, as their states are meant to last.
            if (c.backToRun) a.setFlag(c.flag, false);
            // 180 ticks of 1/60 s make 3 s, the time a jump, attack or hurt has to finish and
            // return.
            for (int f = 0; f < 180; ++f) a.update(1 / 60.0f);
            // Checks both directions: the first three cases must be back in the state they started
            // from, and the last two must not be.
            EXPECT_EQ(a.currentStateName() == running, c.backToRun) << index << " " << c.flag;
            EXPECT_EQ(a.currentTag() == "DEATH", std::string(c.flag) == "DEATH")
                << index << " " << c.flag;
        }
        a = pristine;
    }
}

// What set-up, the tick and the outcome take from the scene without testing it.
TEST_F(SampleSceneContent, RunRecordHasItsSceneValues) {
    // Each list with the fewest entries it may have. ListAudioClips needs four, the others just
    // have to be non-empty.
    const std::pair<const char*, size_t> lists[] = {
        {"ListAudioClips", 4}, {"MusicAudioClips", 1},     {"textureLists", 1},  {"BigFire", 1},
        {"Trees", 1},          {"Projectiles", 1},         {"Skybox", 1},        {"TreeMat", 1},
        {"DiffuseMat", 1},     {"PlayerCameraVectors", 1}, {"newPlatformer", 1}, {"Obstacles", 1},
        {"GroundObjects", 1},  {"RandomObjects", 1},       {"Flowers", 1},       {"Environment", 1},
        {"Clouds", 1}};
    for (const auto& [field, minimum] : lists)
        EXPECT_GE(fieldOf(*run, field).size(*run), minimum) << field;
    for (const char* field : {"Platform", "Bullet", "HurtObject", "RunPuffObject"})
        EXPECT_NE(valueOf<TemplateRef>(*run, field), nullptr) << field;
    for (const char* field : {"YouWin", "YouLose", "HurtLight", "LookAtTarget", "BigAd",
                              "SceneLoader", "DirectionalLight"})
        EXPECT_TRUE(valueOf<ObjectRef>(*run, field).isValid()) << field;
    EXPECT_NE(valueOf<ObjectRef>(*run, "HurtLight")->find<Light>(), nullptr);
    EXPECT_TRUE(valueOf<ObjectRef>(*run, "onScreenStick").isValid());
    // Each camera offset is checked, not just the first, because a list may hold several.
    for (size_t i = 0; i < fieldOf(*run, "PlayerCameraVectors").size(*run); ++i)
        EXPECT_LT(elementOf<Vec3>(*run, "PlayerCameraVectors", i).z, 0.0f)
            << "the camera rides behind the runner";
    // Each palette material shows one tile of its 5 x 5 atlas at a time.
    for (size_t i = 0; i < fieldOf(*run, "DiffuseMat").size(*run); ++i)
        EXPECT_EQ(elementOf<MaterialRef>(*run, "DiffuseMat", i)->textureScale(Material::kMainTex),
                  Vec2(0.2f))
            << i;

    const PhysicsBody* body = player->find<PhysicsBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic) << "the character mover drives the player";
}

TEST_F(SampleSceneContent, TaggedObjectsExist) {
    // The null checks on tagged objects are fatal because the lines after them use the pointer.
    Scene& s = rt->scene();
    for (const char* tag : {"LifeText", "PointsText", "LevelText"}) {
        const SceneObject* o = s.findWithTag(tag).get();
        ASSERT_NE(o, nullptr) << tag;
        EXPECT_NE(o->find<TextDisplay>(), nullptr) << tag;
    }
    const SceneObject* camera = s.findWithTag("MainCamera").get();
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(camera->find<Camera>(), nullptr);
    EXPECT_NE(camera->find<LensDistortion>(), nullptr);
    bool ridesWithPlayer = false;
    // Climbs from the camera's parent to the root. The player may sit at any height above the
    // camera, so objects can be put between them without breaking this check.
    for (const SceneObject* p = camera->parent(); p; p = p->parent())
        ridesWithPlayer |= p == player;
    EXPECT_TRUE(ridesWithPlayer);
    const SceneObject* sounds = s.findWithTag("Sounds").get();
    ASSERT_NE(sounds, nullptr);
    // Children 0 to 3 are read below by index, so their order matters: the fourth one has to be
    // the looping source.
    ASSERT_GE(sounds->childCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_NE(sounds->child(i).find<AudioSource>(), nullptr) << i;
    EXPECT_TRUE(sounds->child(3).find<AudioSource>()->loop) << "the music repeats";
}

// Dressing pickers need their children, all switched off, and changers need a renderer.
TEST_F(SampleSceneContent, DressingHasWhatItPicksFrom) {
    // An index into the children of ChooseChild objects, so those need one child more than its
    // value: a value of 4 needs children 0 to 4, which makes five.
    const int chosenFruit = valueOf<int>(*run, "ChosenFruit");
    // Gathers the behaviour types met in all templates. It is compared with the expected names
    // after the loop, so a type passes when at least one template uses it.
    std::set<std::string> used;
    for (const std::string& name : templateNames()) {
        walk(templateRoot(name), [&](const SceneObject& o) {
            for (const auto& c : o.components()) {
                auto* b = dynamic_cast<Behaviour*>(c.get());
                if (!b) continue;
                const std::string& type = b->type().name;
                used.insert(type);
                // The fewest children this behaviour can pick from. Zero means it is no picker,
                // and then neither the number of children nor their active flags are checked.
                int minimum = 0;
                if (type == "ChooseClimate") minimum = 5;
                if (type == "SingleFood") minimum = 9;
                if (type == "SinglePoint") minimum = 15;
                if (type == "ChooseChild") minimum = chosenFruit + 1;
                // The larger of two needs: FloorNumber 2 with PlaneFloor set gives max(2, 3) = 3,
                // FloorNumber 6 gives 6 either way, and FloorNumber 0 without PlaneFloor gives 0,
                // which skips the child checks.
                if (type == "ChooseFloor")
                    minimum = std::max(valueOf<int>(*b, "FloorNumber"),
                                       valueOf<bool>(*b, "PlaneFloor") ? 3 : 0);
                if (minimum > 0) {
                    EXPECT_GE(o.childCount(), minimum) << name << "/" << o.name() << " " << type;
                    for (const SceneObject* child : o.children())
                        EXPECT_FALSE(child->activeSelf())
                            << name << "/" << o.name() << "/" << child->name();
                }
                // Searching backwards from position 0 can match only at the start, so this is a
                // prefix test: "ChangeOneMat" passes and "ChooseFloor" does not.
                if (type.rfind("Change", 0) == 0) {
                    const MeshRenderer* m = o.find<MeshRenderer>();
                    // A fatal failure returns from the lambda alone, so it ends the checks for
                    // this object while the walk goes on to the next.
                    ASSERT_NE(m, nullptr) << name << "/" << o.name();
                    EXPECT_NE(m->sharedMaterial(), nullptr) << name << "/" << o.name();
                }
                if (type == "ChangeRandomMat") {
                    EXPECT_GE(fieldOf(*b, "Materials").size(*b), 1u) << name;
                }
            }
        });
    }
    for (const char* type : {"Platformer", "ChooseChild", "ChooseClimate", "ChooseFloor",
                             "SingleFood", "SinglePoint", "ChangeOneMat", "ChangeTwoMat",
                             "ChangeThreeMat", "ChangeFourMat", "ChangeFiveMat", "ChangeRandomMat"})
        EXPECT_TRUE(used.count(type)) << type << " dresses nothing";
}

// The pieces population and the toss handle the way they handle them.
TEST_F(SampleSceneContent, ItemTemplatesFitTheirUse) {
    const SceneObject& segment = *valueOf<TemplateRef>(*run, "Platform")->root.get();
    EXPECT_NE(behaviourOf(segment, "Platformer"), nullptr);
    // One fitting collider anywhere in the segment is enough; the others may have whatever shape
    // they need.
    bool floor = false;
    walk(segment, [&](const SceneObject& o) {
        for (const Collider* c : o.findAll<Collider>()) {
            // Triggers do not hold anything up, and the size test below is meant for boxes.
            if (c->isTrigger || c->shape != ColliderShape::Box) continue;
            // Solid, 100 long so consecutive segments join, its top at the segment's height.
            floor |= c->size.z >= 100.0f && c->size.x >= 60.0f &&
                     std::abs(o.localPosition().y + c->center.y + c->size.y * 0.5f) < 1e-4f;
        }
    });
    EXPECT_TRUE(floor);

    for (const SceneObject* t : listed("Trees"))
        EXPECT_NE(t->find<MeshRenderer>(), nullptr) << t->name();
    for (const SceneObject* t : listed("Obstacles")) {
        EXPECT_EQ(t->tag(), "Obstacle") << t->name();
        EXPECT_TRUE(hasTrigger(*t)) << t->name();
    }
    // Collected over both lists together, so a tag may come from either one. An object counts when
    // it has a trigger itself, since its own tag is the one recorded.
    std::set<std::string> pickups;
    for (const char* list : {"GroundObjects", "RandomObjects"})
        for (const SceneObject* t : listed(list))
            walk(*t, [&](const SceneObject& o) {
                if (hasTrigger(o)) pickups.insert(o.tag());
            });
    for (const char* tag : {"Food", "FoodGreen", "Points", "PointsTwo"})
        EXPECT_TRUE(pickups.count(tag)) << tag;

    const SceneObject& bullet = *valueOf<TemplateRef>(*run, "Bullet")->root.get();
    const PhysicsBody* body = bullet.find<PhysicsBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematic) << "the toss pushes it with a force";
    EXPECT_TRUE(hasTrigger(bullet));
    // Guards the access to child(1) below: the trail has to be on the second child.
    ASSERT_GE(bullet.childCount(), 2);
    EXPECT_NE(bullet.child(1).find<Trail>(), nullptr);
}

}  // namespace
}  // namespace vr::testing
