// The run scene's real content: everything the run, the track and the dressing rely on.
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/JsonReader.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/AnimationController.h"
#include "platform/scene/Scene.h"

namespace vr::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> assetNames(const std::string& section) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(VR_CONTENT_DIR) / "assets")) {
        std::ifstream in(e.path());
        const Json doc = Json::parse(in);
        if (doc.contains(section))
            for (auto it = doc[section].begin(); it != doc[section].end(); ++it) names.push_back(it.key());
    }
    return names;
}

TEST(SampleSceneContent, EveryAssetBuilds) {
    Runtime rt;
    ContentLibrary& lib = rt.content();
    auto each = [&](const char* section, auto&& find) {
        for (const std::string& n : assetNames(section)) {
            try {
                find(n);
            } catch (const ContentError& e) {
                ADD_FAILURE() << e.what();
            }
        }
    };
    each("meshes", [&](const std::string& n) { lib.findMesh(n); });
    each("textures", [&](const std::string& n) { lib.findTexture(n); });
    each("materials", [&](const std::string& n) { lib.findMaterial(n); });
    each("clips", [&](const std::string& n) { lib.findClip(n); });
}

// The runners are the player object's children 0 to 98, in index order, all inactive as authored,
// each with a controller that follows the run's flags.
TEST(SampleSceneContent, NinetyNineRunnersInOrder) {
    Runtime rt;
    const SceneObject& runner = *rt.content().findTemplate("Runner")->root.get();
    ASSERT_GE(runner.childCount(), 99);
    std::set<std::string> looks;
    for (int i = 0; i < 99; ++i) {
        const SceneObject& c = runner.child(i);
        char name[32];
        std::snprintf(name, sizeof name, "Character%02d", i);
        EXPECT_EQ(c.name(), name);
        EXPECT_FALSE(c.activeSelf()) << name;
        const AnimationController* a = c.find<AnimationController>();
        ASSERT_NE(a, nullptr) << name;
        std::set<std::string> tags;
        for (const AnimationState& s : a->states) tags.insert(s.tag);
        for (const char* tag : {"RUN", "JUMP", "ATTACK", "HURT", "DEATH"}) EXPECT_TRUE(tags.count(tag)) << name << " " << tag;
        int chosen = 0;
        std::string look;
        std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
            chosen += o.tag() == "TheChosenPlayer";
            if (const MeshRenderer* m = o.find<MeshRenderer>()) {
                const Color k = m->currentMaterial().color;
                look += o.name() + std::to_string(int(k.x * 50)) + std::to_string(int(k.y * 50)) + std::to_string(int(k.z * 50));
            }
            for (const SceneObject* ch : o.children()) walk(*ch);
        };
        walk(c);
        EXPECT_GE(chosen, 1) << name;
        looks.insert(look);
    }
    // Every index is a character of its own.
    EXPECT_EQ(looks.size(), 99u);
}

struct FlagCase {
    const char* flag;
    const char* tag;        // the tag of the state the flag leads to
    bool backToRun;         // the run clears the flag there; the state must end by itself
};

// Drives a runner's controller the way the run does: a flag goes on, the tick that sees the
// state's tag clears JUMP, ATTACK and HURT, and the clip's end brings the runner back.
TEST(SampleSceneContent, RunnerStatesFollowTheFlags) {
    const FlagCase cases[] = {{"JUMP", "JUMP", true},   {"ATTACK", "ATTACK", true}, {"HURT", "HURT", true},
                              {"DEATH", "DEATH", false}, {"PLAYERWON", "RUN", false}};
    Runtime rt;
    const SceneObject& runner = *rt.content().findTemplate("Runner")->root.get();
    for (int index : {0, 41, 98}) {
        AnimationController& a = *runner.child(index).find<AnimationController>();
        const AnimationController pristine = a;
        for (const FlagCase& c : cases) {
            a = pristine;
            const std::string run = a.currentStateName();
            ASSERT_EQ(a.currentTag(), "RUN");
            a.update(0.1f);
            a.setFlag(c.flag, true);
            a.update(1 / 60.0f);
            EXPECT_EQ(a.currentTag(), c.tag) << index << " " << c.flag;
            const std::string entered = a.currentStateName();
            EXPECT_NE(entered, run) << index << " " << c.flag;
            if (c.backToRun) a.setFlag(c.flag, false);
            for (int f = 0; f < 180; ++f) a.update(1 / 60.0f);
            if (c.backToRun) {
                EXPECT_EQ(a.currentStateName(), run) << index << " " << c.flag;
            } else {
                EXPECT_NE(a.currentStateName(), run) << index << " " << c.flag;
                EXPECT_EQ(a.currentTag() == "DEATH", std::string(c.flag) == "DEATH") << index << " " << c.flag;
            }
        }
        a = pristine;
    }
}

}  // namespace
}  // namespace vr::testing
