// Damaged content through the real loader: whatever is in the content folder, loading ends in a
// ContentError that names the file, the JSON path and the problem, never in a crash or a hang.
#include <functional>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/JsonReader.h"
#include "platform/content/ProjectSettings.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "tests/content/TempContent.h"
#include "tests/support/Headless.h"

namespace vr::testing_support {
namespace {

// A count of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// An object with `levels` levels of single children below it, the last one holding `innermost`.
std::string nested(int levels, const std::string& innermost = R"({"name": "leaf"})") {
    // nested(2) is an object whose child has a child, so the innermost object sits at
    // /children/0/children/0 under the outer one.
    return repeat(R"({"children": [)", levels) + innermost + repeat("]}", levels);
}

std::string sceneOf(const std::string& objects) {
    return R"({"objects": [)" + objects + "]}";
}

// Templates T0 ... T(n-1), each one's root placing the next; the last is empty.
void templateChain(const TempContent& c, int n) {
    for (int i = 0; i < n; ++i)
        c.write("templates/T" + std::to_string(i) + ".json",
                i + 1 < n ? R"({"template": "T)" + std::to_string(i + 1) + R"("})" : "{}");
}

// Selects the call that has to fail. The three asset loads look up fixed names, Red, Big and Deep,
// so a case that damages a texture or a clip has to define it under that name.
enum class Load { Scene, Project, Input, Material, Texture, Clip };

// One kind of damage and the error it must end in. `file` and `path` have to match exactly, while
// `problem` need only occur somewhere in the error's problem text.
struct Damage {
    const char* what;
    std::function<void(const TempContent&)> make;  // on top of a folder with a project
    Load load;
    const char* file;  // the file named, by its name alone
    std::string path;  // the JSON path named ("/" for the whole document)
    const char* problem;
};

class DamagedContent : public ::testing::Test {
protected:
    DamagedContent() { setUpHeadless(rt, {}); }
    Runtime rt;
};

TEST_F(DamagedContent, EachDamageIsAContentErrorNamingFilePathAndProblem) {
    auto scene = [](const std::string& text) {
        return [text](const TempContent& c) { c.write("scenes/Main.json", text); };
    };
    // The starter file is removed first because a directory cannot be created where a regular file
    // stands. Removing a path that does not exist, as with assets/more.json, is no error.
    auto mkdir = [](const char* path) {
        return [path](const TempContent& c) {
            std::filesystem::remove(c.root / path);
            std::filesystem::create_directories(c.root / path);
        };
    };
    // The path of the first object past the limit. /objects/0 is level 1, so 32 steps down lead to
    // level 33. nested(32) puts its leaf exactly there.
    const std::string deepPath = "/objects/0" + repeat("/children/0", kMaxObjectDepth);
    std::string layers = R"({"kind": "tone", "duration": 0.1})";
    std::string layersPath = "/clips/Deep";
    // Wraps the tone in nine "layers" documents. The outermost is /clips/Deep itself at level 1,
    // and the path gains a step for i = 0 to 7, so its eight steps lead to the ninth one, the
    // first past the limit of 8.
    for (int i = 0; i < 9; ++i) {
        layers = R"({"kind": "layers", "layers": [)" + layers + "]}";
        if (i < 8) layersPath += "/layers/0";
    }
    const Damage cases[] = {
        // What should be a file is a folder, or a pipe that would block the first read.
        {"scene is a folder", mkdir("scenes/Main.json"), Load::Scene, "Main.json", "/",
         "is a folder, not a file"},
        {"project is a folder", mkdir("project.json"), Load::Project, "project.json", "/",
         "is a folder, not a file"},
        {"template is a folder",
         [](const TempContent& c) {
             // The scene has to place T, since that is what makes the load open T.json.
             c.write("scenes/Main.json", sceneOf(R"({"template": "T"})"));
             std::filesystem::remove(c.root / "templates/T.json");
             std::filesystem::create_directories(c.root / "templates/T.json");
         },
         Load::Scene, "T.json", "/", "is a folder, not a file"},
        {"asset file is a folder", mkdir("assets/more.json"), Load::Material, "more.json", "/",
         "is a folder, not a file"},
        {"input definitions are a folder", mkdir("input.json"), Load::Input, "input.json", "/",
         "is a folder, not a file"},
        {"scene is a pipe",
         [](const TempContent& c) {
             // mkfifo fails if the path exists, so the starter scene has to go first.
             std::filesystem::remove(c.root / "scenes/Main.json");
             ASSERT_EQ(::mkfifo((c.root / "scenes/Main.json").c_str(), 0600), 0);
         },
         Load::Scene, "Main.json", "/", "is not a regular file"},
        // Structures that refer to themselves or nest without end.
        {"templates that contain each other",
         [](const TempContent& c) {
             // The scene places A, A holds B, and B places A again. The circle closes while B is
             // being read, so the error names B.json and the field there that asks for A.
             c.write("scenes/Main.json", sceneOf(R"({"template": "A"})"));
             c.write("templates/A.json", R"({"children": [{"template": "B"}]})");
             c.write("templates/B.json", R"({"children": [{"template": "A"}]})");
         },
         Load::Scene, "B.json", "/children/0/template", "template \"A\" contains itself"},
        {"children too deep", scene(sceneOf(nested(kMaxObjectDepth))), Load::Scene, "Main.json",
         deepPath, "objects nest deeper than 32 levels"},
        {"a document 20,000 levels deep",
         [](const TempContent& c) {
             // Each level of nested() costs an object and a list, so this passes the limit of 128
             // JSON levels long before its end, and the whole document is refused at "/". The case
             // before it needs only 67 JSON levels for its 33 objects, so there the object limit
             // is the one that is met.
             c.write("scenes/Main.json", sceneOf(R"({"template": "Deep"})"));
             c.write("templates/Deep.json", nested(20000));
         },
         Load::Scene, "Deep.json", "/", "lists and objects nest deeper than 128 levels"},
        {"templates placing templates too deep",
         [](const TempContent& c) {
             // No object here has children: placing a template counts as a level by itself. With
             // the scene's object as level 1, T0 is level 2 and T31 is level 33, the first past
             // the limit, so the rest of the 40 are never reached.
             c.write("scenes/Main.json", sceneOf(R"({"template": "T0"})"));
             templateChain(c, 40);
         },
         Load::Scene, "T31.json", "/", "objects nest deeper than 32 levels"},
        {"a deep template placed deep",
         [](const TempContent& c) {
             // Deep has 20 levels, its root and 19 below, so the first placement fits. The second
             // sits 14 children down, and 14 + 20 is already over 32. The error must name the
             // scene's placement, as Deep.json is within the limit by itself.
             c.write("templates/Deep.json", nested(19));
             c.write("scenes/Main.json",
                     sceneOf(R"({"template": "Deep"}, )" + nested(14, R"({"template": "Deep"})")));
         },
         Load::Scene, "Main.json", "/objects/1" + repeat("/children/0", 14) + "/template",
         "objects nest deeper than 32 levels"},
        {"layers in layers too deep",
         [layers](const TempContent& c) {
             c.write("assets/more.json", R"({"clips": {"Deep": )" + layers + "}}");
         },
         Load::Clip, "more.json", layersPath, "layers nest deeper than 8 levels"},
        // Wrong types and numbers no type holds.
        {"children not a list", scene(sceneOf(R"({"children": 3})")), Load::Scene, "Main.json",
         "/objects/0/children", "wrong type: expected a list"},
        {"object not an object", scene(sceneOf("[1]")), Load::Scene, "Main.json", "/objects/0",
         "expected an object"},
        {"a number past any double", scene(sceneOf(R"({"position": [1e999, 0, 0]})")), Load::Scene,
         "Main.json", "/", "is not valid JSON"},
        {"an integer past 32 bits",
         scene(sceneOf(R"({"generate": {"kind": "characters", "count": 3000000000}})")),
         Load::Scene, "Main.json", "/objects/0/generate/count", "integer out of 32-bit range"},
        {"a character state playing no known motion",
         scene(sceneOf(
             R"({"generate": {"kind": "characters", "count": 1, "states": [{"name": "A", "motion": "fly"}]}})")),
         Load::Scene, "Main.json", "/objects/0/generate/states/0/motion", "expected one of"},
        {"a character state without a motion",
         scene(sceneOf(
             R"({"generate": {"kind": "characters", "count": 1, "states": [{"name": "A"}]}})")),
         Load::Scene, "Main.json", "/objects/0/generate/states/0/motion", "missing field"},
        {"a part tag that is no name",
         scene(sceneOf(
             R"({"generate": {"kind": "characters", "count": 1, "partTags": {"Torso": 3}}})")),
         Load::Scene, "Main.json", "/objects/0/generate/partTags", "is not a name"},
        // Huge counts meet their limits before anything is made.
        {"huge character count",
         scene(sceneOf(R"({"generate": {"kind": "characters", "count": 100000}})")), Load::Scene,
         "Main.json", "/objects/0/generate/count", "must be from 1 to"},
        {"huge texture",
         [](const TempContent& c) {
             // The height is left out, so the width is the one value out of range.
             c.write("assets/more.json",
                     R"({"textures": {"Big": {"kind": "solid", "width": 1000000}}})");
         },
         Load::Texture, "more.json", "/textures/Big/width", "must be from"},
        {"huge clip",
         [](const TempContent& c) {
             // 1e9 is a valid number, so it is the limit on seconds that must refuse it, not the
             // JSON parser.
             c.write("assets/more.json",
                     R"({"clips": {"Deep": {"kind": "tone", "duration": 1e9}}})");
         },
         Load::Clip, "more.json", "/clips/Deep/duration", "must be above 0 and at most 60 s"},
        // Names that would become paths outside their folder.
        {"template name climbing out", scene(sceneOf(R"({"template": "../project"})")), Load::Scene,
         "Main.json", "/objects/0/template", "missing asset: no template named \"../project\""},
        {"template name with a NUL", scene(sceneOf(R"({"template": "T\u0000.json"})")), Load::Scene,
         "Main.json", "/objects/0/template", "missing asset: no template named"},
    };
    // Every case starts from a fresh folder in which all the files are well formed, so an error
    // can come from nothing but the damage made on top.
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        // Red is defined in assets/main.json, yet the case that loads it expects an error about
        // assets/more.json: one bad asset file is reported even when the material asked for lives
        // in another.
        TempContent content({{"project.json", R"({"launchScene": "Main"})"},
                             {"scenes/Main.json", R"({"objects": []})"},
                             {"templates/T.json", "{}"},
                             {"assets/main.json", R"({"materials": {"Red": {}}})"},
                             {"input.json", "{}"}});
        // Runs after the starter files are written, so a case can overwrite or remove them, and
        // before the library is made, so the library sees the damaged folder from the start.
        c.make(content);
        // Built outside the try block: an exception from here would fail the test and not count as
        // the expected error. The error has to come from the load itself.
        ContentLibrary library(rt.sceneServices(), content.root);
        Scene s(rt.sceneServices(), "Main");
        ProjectSettings settings;
        Input input;
        try {
            switch (c.load) {
                case Load::Scene:
                    library.buildScene(s, "Main");
                    break;
                case Load::Project:
                    library.loadProject(settings);
                    break;
                case Load::Input:
                    input.loadDefinitions((content.root / "input.json").string());
                    break;
                case Load::Material:
                    library.findMaterial("Red");
                    break;
                case Load::Texture:
                    library.findTexture("Big");
                    break;
                case Load::Clip:
                    library.findClip("Deep");
                    break;
            }
            // Reached when the load returned normally. An exception of another type is not caught
            // below and fails the test as well.
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            // The folder differs for each case and each run, so the bare file name is compared.
            EXPECT_EQ(std::filesystem::path(e.file).filename(), c.file) << e.what();
            // An empty path means the whole document, which the table writes as "/".
            EXPECT_EQ(e.jsonPath.empty() ? "/" : e.jsonPath, c.path) << e.what();
            EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.what();
        }
    }
}

TEST_F(DamagedContent, NamesThatWouldLeaveTheScenesFolderAreNoScenes) {
    TempContent content({{"project.json", R"({"launchScene": "Main"})"},
                         {"scenes/Main.json", R"({"objects": []})"}});
    ContentLibrary library(rt.sceneServices(), content.root);
    // Shows that the library does find scenes in this folder, so the refusals below are about the
    // names.
    EXPECT_TRUE(library.hasScene("Main"));
    // "../project" would lead to the real project.json. The name with a NUL is built with its
    // length of 6, because a plain C string would end at "Main", which does exist. 5000 letters
    // are more than common file systems accept as a file name.
    const std::string names[] = {
        "../project", "..", "", "Main\n", std::string("Main\0x", 6), std::string(5000, 'a')};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(library.hasScene(name));
        Scene s(rt.sceneServices(), "Main");
        // A caller that skips hasScene() must get a ContentError as well, not an error from the
        // file system.
        EXPECT_THROW(library.buildScene(s, name), ContentError);
    }
}

TEST(ContentFile, ADocumentAsDeepAsTheLimitAllowsStillLoads) {
    const std::string ok = repeat("[", kMaxJsonDepth) + repeat("]", kMaxJsonDepth);
    // The object around the lists is a level too, so one pair of brackets is cut off: 1 + 127
    // levels make exactly 128. The size of 1 is the object's single member "a".
    EXPECT_EQ(parseContentJson("{\"a\": " + ok.substr(1, ok.size() - 2) + "}", "f").size(), 1u);
    // With all 128 lists inside the object the document is 129 levels deep, one too many.
    EXPECT_THROW(parseContentJson("{\"a\": " + ok + "}", "f"), ContentError);
}

}  // namespace
}  // namespace vr::testing_support
