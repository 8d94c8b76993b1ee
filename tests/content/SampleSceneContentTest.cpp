// The run scene's real content: everything the run, the track and the dressing rely on.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/JsonReader.h"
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

}  // namespace
}  // namespace vr::testing
