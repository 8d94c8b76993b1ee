#pragma once
// How content describes the things of every layer, and where each kind of parser lives:
//
// - A component's parser lives in the layer of its component, in the <Layer>Components.cpp of
//   that layer's folder (platform/render/RenderComponents.cpp, platform/audio/AudioComponents.cpp,
//   platform/physics/PhysicsComponents.cpp, platform/ui/UiComponents.cpp,
//   platform/loader/LoaderComponents.cpp), registered there with
//
//     VR_COMPONENT_PARSER(BoxCollider, r, ctx) { auto c = std::make_unique<Collider>(); ...; }
//
//   The scene layer sits below content and cannot register parsers, so its components (the
//   animation controller) are parsed in platform/content/CoreComponents.cpp.
// - A behaviour has no parser: its fields and operations are declared once with VR_BEHAVIOUR in
//   the behaviour's own .cpp, and the loader checks content against that declaration.
// - Generators live in content: those that make assets from an asset file's parameters
//   (MeshData, TextureData, Synth; materials, curves and animation clips in the library), and
//   those that make objects for an object's "generate" key (the characters), registered with
//   VR_CONTENT_GENERATOR.
//
// Every parser reads with JsonReader. For a component, `r` reads its JSON object (finish() is
// called for it afterwards); `ctx` reaches the content library and defers object references
// until the whole tree exists.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/content/AssetShelf.h"  // findAt
#include "platform/content/JsonReader.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

namespace vr {

class ContentLibrary;
class SceneObject;

class ContentContext {
public:
    ContentContext(ContentLibrary& library, std::string file)
        : library(library), file(std::move(file)) {}
    ContentLibrary& library;
    std::string file;

    // `slot` gets the object at `path` once the tree is built; `check` (may be empty) tells
    // whether the object is acceptable, `need` says what was needed when it is not.
    void deferRef(ObjectRef* slot, std::string path, std::string jsonPath,
                  std::function<bool(const SceneObject&)> check = {}, std::string need = {});

    struct Deferred {
        ObjectRef* slot;
        std::string path, jsonPath;
        std::function<bool(const SceneObject&)> check;
        std::string need;
    };
    std::vector<Deferred> deferred;
};

// Reads the asset name at `key` (absent or "": nothing) and hands it to `find`, which looks the
// asset up; an unknown asset is reported at `key`.
template <class F>
void readAssetName(JsonReader& r, const char* key, F&& find) {
    const std::string name = r.text(key);
    if (!name.empty()) findAt(r.file(), r.pathOf(key), [&] { find(name); });
}

using ComponentParser = std::function<std::unique_ptr<Component>(JsonReader&, ContentContext&)>;

class ComponentParsers {
public:
    static ComponentParsers& global();
    void add(const std::string& type, ComponentParser parser) { parsers[type] = std::move(parser); }
    const ComponentParser* find(const std::string& type) const;

private:
    std::map<std::string, ComponentParser> parsers;
};

// Generators turn parameters into object descriptions (JSON), e.g. the 99 characters, handing
// each to `made` as soon as it is written, in order: the descriptions of all of them at once
// would be ten megabytes of JSON, where one at a time is a hundredth of that.
//
// A generator whose objects are many, and most of them never shown, may hand each one over as a
// head (its own fields, "active": false, no components or children) with the number of objects
// and of levels below it that its parts make and a function that writes those parts
// ({"components", "children"}); they are built when the object is first needed, with the object
// ids they would have had if built at once. A caller that takes no heads gets whole objects.
class MadeObject {
public:
    using Whole = std::function<void(Json description)>;
    using Parts = std::function<Json()>;
    using Head = std::function<void(Json head, uint64_t objects, int levels, Parts parts)>;
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, MadeObject> && std::is_invocable_v<F&, Json>)
        MadeObject(F&& whole)
        : whole(std::forward<F>(whole)) {}
    MadeObject(Whole whole, Head head) : whole(std::move(whole)), head(std::move(head)) {}

    void operator()(Json description) const { whole(std::move(description)); }
    void withPartsLater(Json description, uint64_t objects, int levels, Parts parts) const {
        if (head) return head(std::move(description), objects, levels, std::move(parts));
        Json p = parts();
        for (auto it = p.begin(); it != p.end(); ++it) description[it.key()] = std::move(*it);
        whole(std::move(description));
    }

private:
    Whole whole;
    Head head;
};
using ContentGenerator =
    std::function<void(JsonReader& params, ContentContext& ctx, const MadeObject& made)>;
class ContentGenerators {
public:
    static ContentGenerators& global();
    void add(const std::string& kind, ContentGenerator g) { generators[kind] = std::move(g); }
    const ContentGenerator* find(const std::string& kind) const;

private:
    std::map<std::string, ContentGenerator> generators;
};

struct ComponentParserRegistration {
    ComponentParserRegistration(const char* type, ComponentParser p) {
        ComponentParsers::global().add(type, std::move(p));
    }
};
struct ContentGeneratorRegistration {
    ContentGeneratorRegistration(const char* kind, ContentGenerator g) {
        ContentGenerators::global().add(kind, std::move(g));
    }
};

#define VR_COMPONENT_PARSER(Type, reader, ctx)                                          \
    static std::unique_ptr<::vr::Component> vrParse_##Type(::vr::JsonReader& reader,    \
                                                           ::vr::ContentContext& ctx);  \
    static ::vr::ComponentParserRegistration vrParseReg_##Type(#Type, &vrParse_##Type); \
    static std::unique_ptr<::vr::Component> vrParse_##Type(::vr::JsonReader& reader,    \
                                                           ::vr::ContentContext& ctx)

#define VR_CONTENT_GENERATOR(Kind, reader, ctx, made)                                     \
    static void vrGenerate_##Kind(::vr::JsonReader& reader, ::vr::ContentContext& ctx,    \
                                  const ::vr::MadeObject& made);                          \
    static ::vr::ContentGeneratorRegistration vrGenReg_##Kind(#Kind, &vrGenerate_##Kind); \
    static void vrGenerate_##Kind(::vr::JsonReader& reader, ::vr::ContentContext& ctx,    \
                                  const ::vr::MadeObject& made)

}  // namespace vr
