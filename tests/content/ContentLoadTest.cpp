// Scenes and templates from JSON, checked against the behaviours' declarations.
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/content/AudioClip.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/Material.h"
#include "platform/content/MeshData.h"
#include "platform/content/TextureData.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/AnimationController.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Schema.h"
#include "tests/content/TempContent.h"
#include "tests/support/Headless.h"

namespace vr::testing_support {
namespace {

// The name lists in the schema below are in this same order, so that "Big" in a file becomes
// ProbeKind::Big.
enum class ProbeKind { Small, Big };

// One field of every kind content can set.
class ContentProbe : public BehaviourOf<ContentProbe> {
public:
    // The name content gives as a behaviour's "type" to get this class.
    static constexpr const char* kTypeName = "ContentProbe";
    static const BehaviourType* registeredType;
    // The defaults are unlike what the first test's scene sets, so a field that was not read shows
    // up. The placed template sets no count and has to keep this 7.
    int count = 7;
    float speed = 1.5f;
    bool on = false;
    std::string label = "none";
    Vec2 v2{0};
    Vec3 v3{0};
    Vec4 v4{0};
    Color tint{1, 1, 1, 1};
    ProbeKind kind = ProbeKind::Small;
    ObjectRef target;
    ComponentRef<Light> light;
    TemplateRef spawn = nullptr;
    MaterialRef material;
    TextureRef texture;
    AudioClipRef clip;
    ResponseCurve curve;
    std::vector<int> counts;
    std::vector<ObjectRef> targets;
    std::vector<ProbeKind> kinds;
    std::vector<Color> tints;
    std::vector<TemplateRef> spawns;
    // Declared as internal in the schema: content that names it is refused, with a different
    // message from that for an unknown field.
    int hidden = 0;
    bool createdWithTarget = false;
    // Notes whether the reference already led to an object when the behaviour was created.
    // Checking target after the load could not tell, as it would be filled in by then either way.
    void whenCreated() override { createdWithTarget = target.isValid(); }
};
// Ties each JSON key to a member. Colours and enumerations have calls of their own: a colour can
// also be written as a hex string, and an enumeration needs its list of names.
VR_BEHAVIOUR(ContentProbe, s) {
    s.field("count", &ContentProbe::count)
        .field("speed", &ContentProbe::speed)
        .field("on", &ContentProbe::on)
        .field("label", &ContentProbe::label)
        .field("v2", &ContentProbe::v2)
        .field("v3", &ContentProbe::v3)
        .field("v4", &ContentProbe::v4)
        .color("tint", &ContentProbe::tint)
        .enumeration("kind", &ContentProbe::kind, {"Small", "Big"})
        .field("target", &ContentProbe::target)
        .field("light", &ContentProbe::light)
        .field("spawn", &ContentProbe::spawn)
        .field("material", &ContentProbe::material)
        .field("texture", &ContentProbe::texture)
        .field("clip", &ContentProbe::clip)
        .field("curve", &ContentProbe::curve)
        .field("counts", &ContentProbe::counts)
        .field("targets", &ContentProbe::targets)
        .enumerations("kinds", &ContentProbe::kinds, {"Small", "Big"})
        .colors("tints", &ContentProbe::tints)
        .field("spawns", &ContentProbe::spawns)
        .internal("hidden", &ContentProbe::hidden);
}

const char* kProject = R"({"launchScene": "Main"})";
// One asset of each kind that the probe's fields name. The tests look for these values again: the
// red colour, the width of 4 and the length of 0.5 s.
const char* kAssets = R"({"materials": {"Red": {"color": [1, 0, 0]}},
  "textures": {"Plain": {"kind": "solid", "color": [0, 0, 1], "width": 4, "height": 2}},
  "clips": {"Beep": {"kind": "tone", "duration": 0.5}}})";
// The probe sits on the child while its target is ".", so the test can tell the template's root
// from the object that holds the behaviour.
const char* kTemplate = R"({"name": "Ball", "tag": "Ball",
  "children": [{"name": "Core", "behaviours": [{"type": "ContentProbe", "fields": {"target": "."}}]}]})";

class ContentLoad : public ::testing::Test {
protected:
    // Set up without content, which is enough to give a ContentLibrary its scene services. Tests
    // that need a running scene call setUpHeadless() again with a content folder.
    ContentLoad() { setUpHeadless(rt, {}); }
    Runtime rt;
};

TEST_F(ContentLoad, EveryFieldKindIsReadAndReferencesResolveBeforeCreation) {
    TempContent c({{"project.json", kProject},
                   {"assets/main.json", kAssets},
                   {"templates/Ball.json", kTemplate},
                   {"scenes/Main.json", R"({"name": "Main", "objects": [
      {"name": "Lamp", "components": [{"type": "Light", "kind": "point"}]},
      {"name": "Holder", "tag": "Holder", "position": [1, 2, 3], "rotation": [0, 90, 0], "children": [
        {"name": "P", "behaviours": [{"type": "ContentProbe", "fields": {
          "count": 3, "speed": 2.5, "on": true, "label": "hi", "v2": [1, 2], "v3": [1, 2, 3],
          "v4": [1, 2, 3, 4], "tint": "#ff000080", "kind": "Big", "target": "Holder", "light": "Lamp",
          "spawn": "Ball", "material": "Red", "texture": "Plain", "clip": "Beep", "curve": [[0, 0], [1, 2]],
          "counts": [4, 5], "targets": ["Lamp", "Holder/P"], "kinds": ["Big", "Small"],
          "tints": [[0, 1, 0]], "spawns": ["Ball"]}}]}]},
      {"template": "Ball", "name": "PlacedBall", "position": [0, 0, 9]}]})"}});
    // The message after << is evaluated only when the assertion fails, so back() is not called on
    // the list after a good load.
    ASSERT_TRUE(setUpHeadless(rt, {.content = c.root, .scene = "Main"}))
        << rt.reports().messages().back();
    Scene& s = rt.scene();
    EXPECT_EQ(s.name(), "Main");
    // A path is made of object names from the top of the scene down, joined by slashes.
    const ContentProbe& p = s.findByPath("Holder/P")->get<ContentProbe>();
    EXPECT_EQ(p.count, 3);
    EXPECT_EQ(p.speed, 2.5f);
    EXPECT_TRUE(p.on);
    EXPECT_EQ(p.label, "hi");
    EXPECT_EQ(p.v2, Vec2(1, 2));
    EXPECT_EQ(p.v3, Vec3(1, 2, 3));
    EXPECT_EQ(p.v4, Vec4(1, 2, 3, 4));
    // The last two hex digits of "#ff000080" are the alpha: 0x80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(p.tint.w, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(p.kind, ProbeKind::Big);
    // The target is the probe's own parent, so a reference may point to an object that contains
    // the one being read.
    EXPECT_EQ(p.target.get(), s.findByPath("Holder"));
    // The file names only the object "Lamp"; the field's type picks the Light on it. Comparing
    // addresses shows it is that very component and not an equal one.
    EXPECT_EQ(&p.light.get(), &s.findByPath("Lamp")->get<Light>());
    ASSERT_NE(p.spawn, nullptr);
    EXPECT_EQ(p.spawn->name, "Ball");
    // The asset gives three numbers, and the alpha that is left out becomes 1.
    EXPECT_EQ(p.material->color, Color(1, 0, 0, 1));
    EXPECT_EQ(p.texture->width, 4);
    EXPECT_FLOAT_EQ(p.clip->length(), 0.5f);
    EXPECT_FLOAT_EQ(p.curve.evaluate(1), 2);
    EXPECT_EQ(p.counts, (std::vector<int>{4, 5}));
    // "Holder/P" is the object the probe itself is on.
    EXPECT_EQ(p.targets[1].get(), s.findByPath("Holder/P"));
    EXPECT_EQ(p.kinds, (std::vector<ProbeKind>{ProbeKind::Big, ProbeKind::Small}));
    EXPECT_EQ(p.tints[0], Color(0, 1, 0, 1));
    // The single field and the list both name "Ball" and get the same template, not two loads of
    // it.
    EXPECT_EQ(p.spawns[0], p.spawn);
    EXPECT_TRUE(p.createdWithTarget);
    EXPECT_EQ(p.hidden, 0);
    // Defaults stay where content says nothing; a placed template is a copy with its own refs.
    SceneObject& placed = *s.findByPath("PlacedBall");
    // The tag comes from the template, while the name and position come from the entry in the
    // scene.
    EXPECT_EQ(placed.tag(), "Ball");
    EXPECT_EQ(placed.position(), Vec3(0, 0, 9));
    const ContentProbe& core = placed.child(0).get<ContentProbe>();
    EXPECT_EQ(core.count, 7);
    EXPECT_EQ(core.target.get(), &placed);  // "." is the template's root
    // Rotations in content are in degrees, in the order x, y, z.
    EXPECT_EQ(s.findByPath("Holder")->eulerAngles().y, 90.0f);
}

// One faulty document and what the error has to say about it.
struct BadCase {
    const char* what;
    // Keys are paths within the content folder, values the text of each file.
    std::map<std::string, std::string> files;  // on top of a valid project
    const char* file;                          // the file the message names
    // "/" stands for the document as a whole, for which the error's own path is empty.
    const char* path;                          // the JSON path it names
    const char* problem;                       // part of the problem it states
};

// Puts the object under test second, so its path starts with /objects/1. The plain "A" before it
// also serves as a target that exists but has no Light.
std::string scene(const std::string& object) {
    return std::string(R"({"name": "Main", "objects": [{"name": "A"}, )") + object + "]}";
}
// The probe is the first behaviour of that second object, so its fields are found under
// /objects/1/behaviours/0/fields.
std::string probeWith(const std::string& fields) {
    return scene(R"({"name": "B", "behaviours": [{"type": "ContentProbe", "fields": )" + fields +
                 "}]}");
}

TEST_F(ContentLoad, BadDocumentsNameTheFileThePathAndTheProblem) {
    const std::string f = "/objects/1/behaviours/0/fields";
    const BadCase cases[] = {
        {"unknown object field",
         {{"scenes/Main.json", scene(R"({"name": "B", "colour": 3})")}},
         "Main.json",
         "/objects/1/colour",
         "unknown field"},
        {"wrong type",
         {{"scenes/Main.json", probeWith(R"({"count": "three"})")}},
         "Main.json",
         "/objects/1/behaviours/0/fields/count",
         "wrong type: expected an integer"},
        {"fraction for an integer",
         {{"scenes/Main.json", probeWith(R"({"count": 2.5})")}},
         "Main.json",
         "/objects/1/behaviours/0/fields/count",
         "wrong type: expected an integer"},
        {"short vector",
         {{"scenes/Main.json", probeWith(R"({"v3": [1, 2]})")}},
         "Main.json",
         "/objects/1/behaviours/0/fields/v3",
         "expected a list of 3 numbers"},
        {"list element",
         {{"scenes/Main.json", probeWith(R"({"counts": [1, true]})")}},
         "Main.json",
         "/objects/1/behaviours/0/fields/counts/1",
         "expected an integer"},
        {"unknown behaviour field",
         {{"scenes/Main.json", probeWith(R"({"nope": 1})")}},
         "Main.json",
         "/objects/1/behaviours/0/fields/nope",
         "unknown field of ContentProbe"},
        {"internal field set",
         {{"scenes/Main.json", probeWith(R"({"hidden": 1})")}},
         "Main.json",
         "/objects/1/behaviours/0/fields/hidden",
         "cannot be set by content"},
        {"enumeration",
         {{"scenes/Main.json", probeWith(R"({"kind": "Huge"})")}},
         "Main.json",
         "/objects/1/behaviours/0/fields/kind",
         "expected one of: Small, Big"},
        {"unknown behaviour",
         {{"scenes/Main.json", scene(R"({"name": "B", "behaviours": [{"type": "Nope"}]})")}},
         "Main.json",
         "/objects/1/behaviours/0/type",
         "unknown behaviour \"Nope\""},
        {"unknown component",
         {{"scenes/Main.json", scene(R"({"name": "B", "components": [{"type": "Nope"}]})")}},
         "Main.json",
         "/objects/1/components/0/type",
         "unknown component \"Nope\""},
        {"unknown component field",
         {{"scenes/Main.json",
           scene(R"({"name": "B", "components": [{"type": "Light", "brightness": 2}]})")}},
         "Main.json",
         "/objects/1/components/0/brightness",
         "unknown field"},
        {"missing template",
         {{"scenes/Main.json", probeWith(R"({"spawn": "Nope"})")}},
         "Main.json",
         "/objects/1/behaviours/0/fields/spawn",
         "missing asset: no template named \"Nope\""},
        {"missing material",
         {{"scenes/Main.json",
           scene(
               R"({"name": "B", "components": [{"type": "MeshRenderer", "material": "Nope"}]})")}},
         "Main.json",
         "/objects/1/components/0/material",
         "missing asset: no material named \"Nope\""},
        {"bad reference",
         {{"scenes/Main.json", probeWith(R"({"target": "A/Nowhere"})")}},
         "Main.json",
         "/objects/1/behaviours/0/fields/target",
         "bad reference: no object at \"A/Nowhere\""},
        {"reference without the component",
         {{"scenes/Main.json", probeWith(R"({"light": "A"})")}},
         "Main.json",
         "/objects/1/behaviours/0/fields/light",
         "bad reference: \"A\" has no Light"},
        {"error inside a template",
         {{"scenes/Main.json", scene(R"({"template": "T"})")},
          {"templates/T.json", R"({"name": "T", "children": [{"name": "c", "bogus": 1}]})"}},
         "T.json",
         "/children/0/bogus",
         "unknown field"},
        {"not JSON",
         {{"scenes/Main.json", "{\"objects\": ["}},
         "Main.json",
         "/",
         "is not valid JSON"},
        {"no objects", {{"scenes/Main.json", "{}"}}, "Main.json", "/objects", "missing field"},
        {"objects not a list",
         {{"scenes/Main.json", R"({"objects": 4})"}},
         "Main.json",
         "/objects",
         "wrong type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, with a good project and good assets, so that the case's own
        // files are the only thing wrong.
        TempContent content({{"project.json", kProject}, {"assets/main.json", kAssets}});
        for (const auto& [path, text] : c.files) content.write(path, text);
        // A library keeps what it has loaded, so each case gets its own and cannot meet assets or
        // templates from the case before.
        ContentLibrary library(rt.sceneServices(), content.root);
        Scene s(rt.sceneServices(), "Main");
        try {
            library.buildScene(s, "Main");
            // Reached only when the faulty document was accepted. Another type of exception is not
            // caught here and fails the test through the framework.
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            // The folder is a temporary one, so only the last part of the file's path can be known
            // in advance.
            EXPECT_EQ(std::filesystem::path(e.file).filename(), c.file) << e.what();
            EXPECT_EQ(e.jsonPath.empty() ? "/" : e.jsonPath, c.path) << e.what();
            // A part is enough here, so that a case can leave out details of the wording.
            // expectRefused() below compares the whole text.
            EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.what();
            const std::string line = e.what();
            EXPECT_NE(line.find(c.file), std::string::npos);
            // The message has to fit on one line of a log, even when the JSON parser's own words
            // are part of it.
            EXPECT_EQ(line.find('\n'), std::string::npos);
        }
    }
}

// `load` must throw a ContentError naming the file (by its name alone), the path and the problem.
void expectRefused(const std::function<void()>& load, const std::string& fileName,
                   const std::string& path, const std::string& problem) {
    try {
        load();
        // Records a failure without throwing, so the handler below does not see it.
        ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
        EXPECT_EQ(std::filesystem::path(e.file).filename(), fileName);
        EXPECT_EQ(e.jsonPath, path);
        EXPECT_EQ(e.problem, problem);
    }
}

TEST_F(ContentLoad, EachAssetIsMadeOnceAndAnUnknownNameSaysWhatIsMissing) {
    // The assets are spread over two files and looked up by name alone, whichever file they stand
    // in. No project file is needed, as the library is used directly.
    TempContent c({{"assets/main.json", kAssets},
                   {"assets/more.json", R"({"meshes": {"Slab": {"kind": "box", "size": [4, 1, 2]}},
                     "curves": {"Ramp": [[0, 0], [1, 3]]},
                     "animations": {"Spin": {"length": 2}}})"}});
    ContentLibrary library(rt.sceneServices(), c.root);
    // Compares the pointers themselves: a second lookup has to return the mesh already made, not
    // an equal copy.
    EXPECT_EQ(library.findMesh("Slab"), library.findMesh("Slab"));
    // A box is centred on its origin, so the size 4, 1, 2 reaches 2, 0.5 and 1 on the positive
    // side.
    EXPECT_EQ(library.findMesh("Slab")->boundsMax, Vec3(2, 0.5f, 1));
    EXPECT_EQ(library.findMesh("box"), library.findMesh("box"));  // built in, defined nowhere
    EXPECT_EQ(library.findTexture("Plain"), library.findTexture("Plain"));
    EXPECT_EQ(library.findMaterial("Red"), library.findMaterial("Red"));
    EXPECT_EQ(library.findClip("Beep"), library.findClip("Beep"));
    // Curves come back by reference, so their addresses are compared.
    EXPECT_EQ(&library.findCurve("Ramp"), &library.findCurve("Ramp"));
    EXPECT_FLOAT_EQ(library.findCurve("Ramp").evaluate(1), 3);
    EXPECT_EQ(library.findAnimation("Spin"), library.findAnimation("Spin"));
    EXPECT_FLOAT_EQ(library.findAnimation("Spin")->length, 2);

    // One lookup of each kind with its full message. The last names a file that exists,
    // assets/main.json as seen from the templates folder, and is still refused as a template name.
    const std::pair<std::function<void()>, const char*> unknown[] = {
        {[&] { library.findMesh("Nope"); }, "missing asset: no mesh named \"Nope\""},
        {[&] { library.findTexture("Nope"); }, "missing asset: no texture named \"Nope\""},
        {[&] { library.findMaterial("Nope"); }, "missing asset: no material named \"Nope\""},
        {[&] { library.findClip("Nope"); }, "missing asset: no audio clip named \"Nope\""},
        {[&] { library.findCurve("Nope"); }, "missing asset: no response curve named \"Nope\""},
        {[&] { library.findAnimation("Nope"); }, "missing asset: no animation clip named \"Nope\""},
        {[&] { library.findTemplate("Nope"); }, "missing asset: no template named \"Nope\""},
        {[&] { library.findTemplate("../assets/main"); },
         "missing asset: no template named \"../assets/main\""},
    };
    for (const auto& [find, problem] : unknown) {
        SCOPED_TRACE(problem);
        // No file: the reader of the name reports it where the name stands.
        expectRefused(find, "", "", problem);
    }
}

TEST_F(ContentLoad, AnAssetDefinedTwiceIsRefusedAtItsSecondDefinition) {
    TempContent c({{"assets/a.json", R"({"materials": {"Red": {"color": [1, 0, 0]}}})"},
                   {"assets/b.json", R"({"materials": {"Red": {"color": [0, 1, 0]}}})"}});
    // Built outside the checked call, so the constructor has to accept the folder. The clash comes
    // up at the first lookup.
    ContentLibrary library(rt.sceneServices(), c.root);
    // The definition in a.json counts as the first, so the error points at b.json, where the
    // second one stands.
    expectRefused([&] { library.findMaterial("Red"); }, "b.json", "/materials/Red",
                  "defined twice");
}

TEST_F(ContentLoad, ATemplateMayNameItselfButNotContainItself) {
    // Spawner only refers to itself, which needs one pointer. Loop has itself as a child, and
    // building that would never end.
    TempContent c(
        {{"templates/Spawner.json",
          R"({"name": "Spawner", "behaviours": [{"type": "ContentProbe", "fields": {"spawn": "Spawner"}}]})"},
         {"templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})"}});
    ContentLibrary library(rt.sceneServices(), c.root);
    const TemplateRef spawner = library.findTemplate("Spawner");
    // The field leads back to the very template that holds it, so the reference could be resolved
    // although the template was still being read.
    EXPECT_EQ(spawner->root->get<ContentProbe>().spawn, spawner);
    EXPECT_EQ(library.findTemplate("Spawner"), spawner);
    // Twice: a template that failed is not kept half made.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // The second attempt has to give the same error. A half-made Loop left behind by the first
        // would be found and returned instead.
        expectRefused([&] { library.findTemplate("Loop"); }, "Loop.json", "/children/0/template",
                      "template \"Loop\" contains itself");
    }
}

TEST_F(ContentLoad, ASceneThatCannotBeLoadedIsReportedAndTheRunningSceneStays) {
    // Main.json gives no name of its own, and the scene still ends up called "Main", the name it
    // was asked for by.
    TempContent c({{"project.json", kProject},
                   {"scenes/Main.json", R"({"objects": [{"name": "Here"}]})"},
                   {"scenes/Broken.json", probeWith(R"({"count": "x"})")}});
    ASSERT_TRUE(setUpHeadless(rt, {.content = c.root, .scene = "Main"}));
    // One scene has a bad field and the other has no file. Both make the load return false, and
    // neither throws out of loadSceneNow().
    EXPECT_FALSE(rt.loadSceneNow("Broken"));
    EXPECT_FALSE(rt.loadSceneNow("Missing"));
    EXPECT_EQ(rt.scene().name(), "Main");
    // The name alone could belong to an empty scene, so this checks that the object is still
    // there.
    EXPECT_NE(rt.scene().findByPath("Here"), nullptr);
    // The later failure replaces the earlier one.
    EXPECT_EQ(rt.failedSceneLoad(), "Missing");
    // One message for each failed load and none from setting up, so the first entry belongs to
    // "Broken".
    ASSERT_EQ(rt.reports().messages().size(), 2u);
    EXPECT_NE(rt.reports().messages()[0].find("Broken.json"), std::string::npos);
}

TEST_F(ContentLoad, AnAnimationControllerStartsWithTheFlagsContentSets) {
    // The transition needs JUMP to be true and HOP to be false, which is how the file sets them.
    // Nothing in the test sets a flag.
    TempContent c({{"project.json", kProject}, {"scenes/Main.json", R"({"name": "Main", "objects": [
      {"name": "Runner", "components": [{"type": "AnimationController",
        "states": [{"name": "Idle"}, {"name": "Jump"}],
        "fromAny": [{"to": "Jump", "when": {"JUMP": true, "HOP": false}}],
        "flags": {"HOP": false, "JUMP": true}}]}]})"}});
    ASSERT_TRUE(setUpHeadless(rt, {.content = c.root, .scene = "Main"}))
        << rt.reports().messages().back();
    AnimationController& a = rt.scene().findByPath("Runner")->get<AnimationController>();
    EXPECT_TRUE(a.flag("JUMP"));
    EXPECT_FALSE(a.flag("HOP"));
    // A single update is enough to take the transition, since its condition holds from the start.
    a.update(0.02f);
    EXPECT_EQ(a.currentStateName(), "Jump");
}

TEST_F(ContentLoad, ProjectSettingsAreCheckedToo) {
    struct Case {
        const char* project;
        // For a bad file this is a part of the whole message, in which the JSON path and the
        // problem are joined by a colon. That way one string can check both.
        const char* problem;  // "" when it loads
    } cases[] = {
        {R"({"launchScene": "X", "physicsStep": 0.01, "loadingScreenSeconds": 0})", ""},
        {R"({"physicsStep": 0})", "/physicsStep: must be above 0.0005 and at most 0.25 s, got 0"},
        {R"({"launchScene": 3})", "/launchScene: wrong type"},
        {R"({"launch": "X"})", "/launch: unknown field"},
        {R"({"urls": {"store": "http://example.com"}})", "only https://"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project);
        TempContent content;
        content.write("project.json", c.project);
        ContentLibrary library(rt.sceneServices(), content.root);
        // New for each case, so a value read from an earlier project cannot make a later check
        // pass.
        ProjectSettings settings;
        if (std::string(c.problem).empty()) {
            EXPECT_NO_THROW(library.loadProject(settings));
            EXPECT_EQ(settings.launchScene, "X");
            // An exact comparison works because 0.01 from the file, rounded to a float, is the
            // same number as the literal.
            EXPECT_EQ(settings.physicsStep, 0.01f);
        } else {
            try {
                library.loadProject(settings);
                ADD_FAILURE() << "loaded";
            } catch (const ContentError& e) {
                EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
            }
        }
    }
}

}  // namespace
}  // namespace vr::testing_support
