// The content loader: a scene, a template and an asset document (the input split at its first
// two NUL bytes, each part optional but the scene) through the real loader, next to the game's
// own templates and assets; every asset the document defines is made, and the scene, when it
// loads, runs a few frames headless.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/FuzzFolder.h"
#include "platform/app/Runtime.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/JsonReader.h"
#include "platform/input/Input.h"

namespace {

namespace fs = std::filesystem;
using vr::fuzzing::FuzzFolder;

// Two content folders: "game" has the game's assets, "own" only the fuzzed asset document
// (the game's would clash with the names in a seed taken from them).
struct Folders {
    FuzzFolder folder{"content"};
    fs::path game = folder.root / "game", own = folder.root / "own";
    Folders() {
        const fs::path content = fs::path(VR_SOURCE_DIR) / "content";
        for (const fs::path& root : {game, own}) {
            fs::create_directories(root / "assets");
            fs::copy(content / "templates", root / "templates", fs::copy_options::recursive);
            for (const char* file : {"project.json", "input.json"})
                fs::copy_file(content / file, root / file);
        }
        fs::copy(content / "assets", game / "assets", fs::copy_options::recursive);
    }
};

void tryMake(const std::function<void()>& make) {
    try {
        make();
    } catch (const vr::ContentError&) {
    }
}

// Makes every asset `doc` defines, section by section.
void makeAll(vr::ContentLibrary& library, const std::string& doc) {
    const vr::Json assets = vr::Json::parse(doc, nullptr, false);
    if (!assets.is_object()) return;
    for (auto section = assets.begin(); section != assets.end(); ++section) {
        if (!section->is_object()) continue;
        for (auto a = section->begin(); a != section->end(); ++a) {
            const std::string& name = a.key();
            const std::string& kind = section.key();
            tryMake([&] {
                if (kind == "meshes") library.findMesh(name);
                if (kind == "textures") library.findTexture(name);
                if (kind == "materials") library.findMaterial(name);
                if (kind == "clips") library.findClip(name);
                if (kind == "curves") library.findCurve(name);
                if (kind == "animations") library.findAnimation(name);
            });
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folders folders;
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && parts.size() < 3)
            parts.emplace_back();
        else
            parts.back() += char(data[i]);
    }
    const bool ownAssets = parts.size() > 2;
    const fs::path root = ownAssets ? folders.own : folders.game;
    FuzzFolder::writeFile(root / "scenes" / "F.json", parts[0]);
    std::error_code ec;
    if (parts.size() > 1)
        FuzzFolder::writeFile(root / "templates" / "F.json", parts[1]);
    else
        fs::remove(root / "templates" / "F.json", ec);
    if (ownAssets) FuzzFolder::writeFile(root / "assets" / "fuzz.json", parts[2]);

    vr::Runtime rt;
    rt.reports().setQuiet(true);
    rt.clock().setFixedFrameTime(0.02);
    rt.content().setRoot(root);
    try {
        rt.content().loadProject(rt.settings);
        rt.applySettings();
        rt.input().loadDefinitions((root / "input.json").string());
    } catch (const vr::ContentError&) {
        return 0;  // the game's own files always load; nothing fuzzed here
    }
    if (parts.size() > 1) tryMake([&] { rt.content().findTemplate("F"); });
    if (ownAssets) makeAll(rt.content(), parts[2]);
    if (rt.loadSceneNow("F"))
        for (int frame = 0; frame < 3; ++frame) rt.step(0);
    return 0;
}
