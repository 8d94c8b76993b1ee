#pragma once
// Everything content defines, parsed once: project settings, templates (as prototype trees),
// materials, textures, meshes, audio clips and response curves; and scene loading by name.
// Bad content gets a ContentError naming the file, the JSON path and the problem.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/ResponseCurve.h"
#include "platform/scene/Assets.h"

namespace vr {

struct SceneServices;
class Scene;
class SceneObject;
class Behaviour;
class ContentContext;
class JsonReader;
class GeneratedParts;
struct AnimationClip;
struct ProjectSettings;

// [[time, value], ...] (smooth) or {"keys": [{time, value, in, out}]}.
ResponseCurve parseCurve(const nlohmann::json& v, const std::string& file, const std::string& path);
std::shared_ptr<const AnimationClip> parseAnimationClip(const std::string& name,
                                                        const nlohmann::json& v,
                                                        const std::string& file,
                                                        const std::string& path);

// Scene objects nest at most this many levels deep in a scene or template, counting the
// levels of the templates placed in it; ours need about five.
constexpr int kMaxObjectDepth = 32;

class ContentLibrary {
public:
    // Templates are built into a prototype scene made with `services`.
    ContentLibrary(const SceneServices& services, std::filesystem::path root);
    ~ContentLibrary();

    const std::filesystem::path& root() const { return rootDir; }
    void setRoot(std::filesystem::path root) { rootDir = std::move(root); }

    // Reads project.json into `settings`; throws ContentError.
    void loadProject(ProjectSettings& settings);
    // Builds the named scene (content/scenes/NAME.json) into an empty live scene: every object
    // created, references resolved, then "when created" run. Throws ContentError.
    void buildScene(Scene& scene, const std::string& name);
    // The first half of buildScene: every object created and every reference resolved, but no
    // behaviour created yet; returns the top-level objects to start. Throws ContentError, in
    // which case nothing has run and the scene can simply be thrown away.
    std::vector<ObjectRef> buildSceneObjects(Scene& scene, const std::string& name);
    bool hasScene(const std::string& name) const;

    // Assets by name; loaded on first use. Throw ContentError for unknown or bad ones.
    TemplateRef findTemplate(const std::string& name);
    MaterialRef findMaterial(const std::string& name);
    TextureRef findTexture(const std::string& name);
    std::shared_ptr<const MeshData> findMesh(const std::string& name);
    AudioClipRef findClip(const std::string& name);
    // Whether clips found from now on are synthesised at once, for a game whose sound is heard,
    // or read and measured only, their samples made on first use (the default: silent games,
    // headless checks and tests hear nothing). Turned on, it makes those found so far too.
    void synthesizeClipsAtLoad(bool atLoad);
    const ResponseCurve& findCurve(const std::string& name);

    std::shared_ptr<const AnimationClip> findAnimation(const std::string& name);
    // The templates built so far. Building one gives its prototype objects ids, so a replay
    // builds those its run found built before it restores the object ids.
    std::vector<std::string> builtTemplates() const;

    // The scene that holds the template prototypes; it never runs.
    Scene& prototypes() { return *prototypeScene; }

    // Building blocks, used by component parsers and generators too.
    SceneObject& buildObject(const nlohmann::json& desc, Scene& scene, SceneObject* parent,
                             ContentContext& ctx, const std::string& path);
    std::unique_ptr<Behaviour> parseBehaviour(const nlohmann::json& desc, ContentContext& ctx,
                                              const std::string& path);

    struct Impl;

private:
    friend class GeneratedParts;
    void indexAssets();
    void resolveRefs(ContentContext& ctx, Scene& scene, SceneObject* templateRoot);
    // The components, behaviours, children and generated objects of `o`'s description.
    void buildParts(JsonReader& r, Scene& scene, SceneObject& o, ContentContext& ctx);
    // A generated object whose parts are made when it is first needed (see MadeObject).
    void buildHead(const nlohmann::json& head, uint64_t objects, int levels,
                   std::function<nlohmann::json()> parts, Scene& scene, SceneObject& parent,
                   ContentContext& ctx, const std::string& path);

    std::filesystem::path rootDir;
    std::unique_ptr<Scene> prototypeScene;
    std::unique_ptr<Impl> impl;
};

}  // namespace vr
