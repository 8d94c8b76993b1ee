/*
 * Turns JSON under a content root into assets, templates and scenes, building an asset or template
 * the first time its name is looked up. The asset folder is indexed once, so the root must be set
 * before the first asset lookup; a definition is then parsed on demand and may look up others on
 * the way. Objects are built recursively by buildObject and buildParts, while references to other
 * objects are collected in a ContentContext and filled in by resolveRefs once the tree exists.
 * Templates are built the same way in a separate prototype scene and copied wherever they are
 * placed. Behaviours are started only after a whole scene is built and resolved.
 */
#include "platform/content/ContentLibrary.h"

#include <algorithm>
#include <string_view>

#include "platform/content/AssetShelf.h"
#include "platform/content/AudioClip.h"
#include "platform/content/ComponentParsers.h"
#include "platform/content/ContentError.h"
#include "platform/content/JsonReader.h"
#include "platform/content/Material.h"
#include "platform/content/MeshData.h"
#include "platform/content/ProjectSettings.h"
#include "platform/content/Synth.h"
#include "platform/content/TextureData.h"
#include "platform/content/WebAddress.h"
#include "platform/scene/AnimationController.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Schema.h"

namespace vr {

namespace fs = std::filesystem;

namespace {

// Reads one material definition. It takes the library because texture slots name their textures,
// so parsing a material can index, find and build textures on the way.
MaterialRef parseMaterial(ContentLibrary& library, const std::string& name,
                          const AssetDefinition& d) {
    JsonReader r(d.params, d.file, d.path);
    auto m = std::make_shared<Material>();
    m->name = name;
    // The position in this list is cast straight to the enum, so the names must stay in the order
    // of Material::Shader's values.
    m->shader = Material::Shader(r.choice("shader", {"lit", "unlit", "sky", "transparent"}, 0));
    m->color = r.color("color", m->color);
    m->emission = r.color("emission", m->emission);
    // The default depends on the shader read just above: a sky is not curved unless content asks
    // for it, and the other shaders are.
    m->curved = r.boolean("curved", m->shader != Material::Shader::Sky);
    const Json& tex = r.raw("textures");
    if (!tex.is_null()) {
        if (!tex.is_object()) r.fail("textures", "wrong type: expected an object by property name");
        // The key is the shader property name and the value describes its slot. The texture name
        // is required, while offset and scale fall back to what a new TextureSlot holds.
        for (auto t = tex.begin(); t != tex.end(); ++t) {
            JsonReader tr(*t, d.file, jsonPathJoin(r.pathOf("textures"), t.key()));
            TextureSlot slot;
            const std::string texName = tr.requiredText("texture");
            findAt(d.file, tr.pathOf("texture"),
                   [&] { slot.texture = library.findTexture(texName); });
            slot.offset = tr.vec2("offset", slot.offset);
            slot.scale = tr.vec2("scale", slot.scale);
            tr.finish();
            m->textures[t.key()] = slot;
        }
    }
    r.finish();
    return m;
}

}  // namespace

// Kept out of the header so that users of the library need not include the shelf and asset types.
struct ContentLibrary::Impl {
    bool indexed = false;
    AssetShelf<std::shared_ptr<const MeshData>> meshes{"mesh"};
    AssetShelf<TextureRef> textures{"texture"};
    AssetShelf<MaterialRef> materials{"material"};
    AssetShelf<AudioClipRef> clips{"audio clip"};
    // Chooses how findClip makes a clip that is not on the shelf yet; see synthesizeClipsAtLoad.
    bool clipsAtLoad = false;
    AssetShelf<ResponseCurve> curves{"response curve"};
    AssetShelf<std::shared_ptr<const AnimationClip>> animations{"animation clip"};
    // Templates are defined by files of their own, templates/NAME.json, not in asset files.
    AssetShelf<std::unique_ptr<Template>> templates{"template"};
    // How many levels of objects each built template's tree has.
    std::map<std::string, int> templateHeights;
    // Objects being built right now, one inside the other (a template is built inside the
    // object that first places it).
    int building = 0;
};

ContentLibrary::ContentLibrary(const SceneServices& services, fs::path root)
    : rootDir(std::move(root)),
      prototypeScene(std::make_unique<Scene>(services, "prototypes", false)),
      impl(std::make_unique<Impl>()) {}

// Defined here because destroying Impl and Scene needs their full types, which the header only
// declares. Members go in reverse order of declaration, so the shelves with their templates are
// destroyed before the prototype scene those templates point into.
ContentLibrary::~ContentLibrary() = default;

namespace {
// "ca-app-pub-<publisher digits>/<unit digits>", the form an ad network's units take.
bool adUnitIdForm(const std::string& id) {
    constexpr std::string_view kPrefix = "ca-app-pub-";
    // Searching backwards from position 0 can match only at the start, so this is a plain "starts
    // with" test.
    if (id.rfind(kPrefix, 0) != 0) return false;
    const size_t slash = id.find('/', kPrefix.size());
    if (slash == std::string::npos) return false;
    // True when the range [from, to) is non-empty and holds only the characters 0 to 9.
    auto digits = [&](size_t from, size_t to) {
        if (from >= to) return false;
        for (size_t i = from; i < to; ++i)
            if (id[i] < '0' || id[i] > '9') return false;
        return true;
    };
    // For "ca-app-pub-12/34" the prefix ends at 11, the slash is at 13, and the ranges checked are
    // 11 to 13 and 14 to 16. A second slash falls into the last range and fails there as a
    // non-digit.
    return digits(kPrefix.size(), slash) && digits(slash + 1, id.size());
}
}  // namespace

// Values already in the settings are passed as the defaults, so the caller sets those up first and
// project.json needs to name only what differs.
void ContentLibrary::loadProject(ProjectSettings& s) {
    const fs::path file = rootDir / "project.json";
    const Json doc = readContentJson(file);
    JsonReader r(doc, file.string(), "");
    s.launchScene = r.text("launchScene", s.launchScene);
    s.runScene = r.text("runScene", s.runScene);
    s.physicsStep = r.real("physicsStep", s.physicsStep,
                           {.lo = 0.0005, .hi = 0.25, .loOpen = true, .unit = " s"});
    s.gravity = r.vec3("gravity", s.gravity);
    s.maxFrameTime =
        r.real("maxFrameTime", s.maxFrameTime, {.lo = 0, .loOpen = true, .unit = " s"});
    s.loadingScreenSeconds =
        r.real("loadingScreenSeconds", s.loadingScreenSeconds, {.lo = 0, .hi = 10, .unit = " s"});
    // The form is checked only when the file gives the key, so a default already in the settings
    // is not tested.
    if (r.has("adUnitId")) {
        s.adUnitId = r.text("adUnitId");
        if (!adUnitIdForm(s.adUnitId))
            r.fail("adUnitId",
                   "expected an ad-unit identifier such as "
                   "\"ca-app-pub-1234567890123456/1234567890\"");
    }
    s.adLoadSeconds = r.real("adLoadSeconds", s.adLoadSeconds, {.lo = 0, .hi = 60, .unit = " s"});
    const Json& cards = r.list("adCards");
    // A non-empty list replaces the default cards altogether; an empty or absent one leaves them
    // in place.
    if (!cards.empty()) s.adCards.clear();
    for (size_t i = 0; i < cards.size(); ++i) {
        JsonReader c(cards[i], file.string(), r.pathOf("adCards", i));
        s.adCards.push_back(AdCard{c.requiredText("title"), c.text("text")});
        c.finish("an advert card");
    }
    const Json& urls = r.raw("urls");
    if (!urls.is_null()) {
        if (!urls.is_object()) r.fail("urls", "wrong type: expected an object of addresses");
        // Addresses are merged by key, unlike the advert cards: a key given here overrides the
        // default of that name and other defaults stay.
        for (auto it = urls.begin(); it != urls.end(); ++it) {
            if (!it->is_string()) r.fail("urls", "wrong type: \"" + it.key() + "\" is not text");
            const std::string url = it->get<std::string>();
            // An empty host is how httpsHost reports an address it does not accept. The error is
            // thrown directly rather than through the reader so that its path names the single
            // key, such as /urls/privacy, and not the whole list.
            if (httpsHost(url).empty())
                throw ContentError(file.string(), jsonPathJoin("/urls", it.key()),
                                   "only https:// addresses are allowed, written out in full "
                                   "(https://host/path; no spaces or control characters)");
            s.urls[it.key()] = url;
        }
    }
    r.finish();
}

// ----- assets -----

void ContentLibrary::indexAssets() {
    if (impl->indexed) return;
    impl->indexed = true;
    const fs::path dir = rootDir / "assets";
    std::error_code ec;
    // Having no assets folder is allowed: the shelves stay empty, and built-in meshes can still be
    // found.
    if (!fs::is_directory(dir, ec)) return;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    // An error while opening or stepping through the folder ends the loop above, so it is tested
    // here, before a partial list of files could be used.
    if (ec) throw ContentError(dir.string(), "", "cannot be read: " + ec.message());
    // Directory iteration has no defined order; sorting makes definitions arrive in the same order
    // on every machine.
    std::sort(files.begin(), files.end());
    // The section names a file may use, each with the shelf that takes its entries. A new kind of
    // asset needs a shelf in Impl, a line here and its name in the error text below.
    const std::map<std::string, AssetDefinitions*> sections = {
        {"meshes", &impl->meshes},       {"textures", &impl->textures},
        {"materials", &impl->materials}, {"clips", &impl->clips},
        {"curves", &impl->curves},       {"animations", &impl->animations}};
    for (const auto& f : files) {
        const Json doc = readContentJson(f);
        if (!doc.is_object()) throw ContentError(f.string(), "", "expected an object of sections");
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            const auto section = sections.find(it.key());
            if (section == sections.end())
                throw ContentError(f.string(), "/" + it.key(),
                                   "unknown section (expected meshes, textures, materials, clips, "
                                   "curves or animations)");
            if (!it->is_object())
                throw ContentError(f.string(), "/" + it.key(), "expected an object");
            for (auto a = it->begin(); a != it->end(); ++a)
                section->second->define(
                    a.key(),
                    AssetDefinition{*a, f.string(), jsonPathJoin("/" + it.key(), a.key())});
        }
    }
}

// Uses the shelf's get where most other assets use find, because a mesh can exist without a
// definition: the maker has to run for such a name to try the built-in ones.
std::shared_ptr<const MeshData> ContentLibrary::findMesh(const std::string& name) {
    indexAssets();
    return impl->meshes.get(name, [&](std::shared_ptr<const MeshData>& mesh) {
        // A kind's name alone is the built-in mesh of that kind, unless content defines it.
        const AssetDefinition* d = impl->meshes.definition(name);
        mesh = d ? makeMesh(name, d->params, d->file, d->path) : builtinMesh(name);
        if (!mesh) impl->meshes.missing(name);
    });
}

TextureRef ContentLibrary::findTexture(const std::string& name) {
    indexAssets();
    return impl->textures.find(name, [&](const AssetDefinition& d) {
        return makeTexture(name, d.params, d.file, d.path);
    });
}

// parseMaterial calls back into findTexture while this lookup is under way; that works on the
// texture shelf, not on the material shelf being filled.
MaterialRef ContentLibrary::findMaterial(const std::string& name) {
    indexAssets();
    return impl->materials.find(
        name, [&](const AssetDefinition& d) { return parseMaterial(*this, name, d); });
}

AudioClipRef ContentLibrary::findClip(const std::string& name) {
    indexAssets();
    return impl->clips.find(name, [&](const AssetDefinition& d) {
        // Made at load only for a game that hears them: the music alone is megabytes, and making
        // a clip at its first play could cost that frame milliseconds.
        return impl->clipsAtLoad ? synthesizeClip(name, d.params, d.file, d.path)
                                 : synthesizeClipLater(name, d.params, d.file, d.path);
    });
}

// The flag is set before the earlier clips are visited, so later lookups follow the new setting.
// Turning it off only changes how clips not yet found will be made.
void ContentLibrary::synthesizeClipsAtLoad(bool atLoad) {
    impl->clipsAtLoad = atLoad;
    // Those left for later so far are made now: the game hears them from here on.
    if (atLoad)
        for (const std::string& name : impl->clips.madeNames()) findClip(name)->ready();
}

// Used for curves defined as assets and for curves written directly into a behaviour field; `path`
// is where the value stands, so errors point at the right place in either case.
ResponseCurve parseCurve(const Json& v, const std::string& file, const std::string& path) {
    // [[time, value], ...] for a smooth curve, or {"keys": [{time, value, in, out}, ...]}.
    if (v.is_array()) {
        std::vector<std::pair<float, float>> pts;
        for (size_t i = 0; i < v.size(); ++i) {
            // toVec gives back a Vec4, of which two numbers are read: [2, 5] becomes the point at
            // time 2 with value 5.
            const Vec4 p = JsonReader::toVec(v[i], 2, file, path + "/" + std::to_string(i));
            pts.push_back({p.x, p.y});
        }
        return ResponseCurve::smooth(pts);
    }
    JsonReader r(v, file, path);
    const Json& keys = r.raw("keys");
    // An absent "keys" comes back as null, so it is refused here together with values of the wrong
    // type.
    if (!keys.is_array()) r.fail("keys", "wrong type: expected a list of keys");
    std::vector<CurveKey> out;
    for (size_t i = 0; i < keys.size(); ++i) {
        JsonReader k(keys[i], file, r.pathOf("keys", i));
        CurveKey key;
        // Numbers left out count as 0, so {"time": 1} is a key at time 1 with value 0 and both
        // tangents flat.
        key.time = k.real("time", 0);
        key.value = k.real("value", 0);
        key.inTangent = k.real("in", 0);
        key.outTangent = k.real("out", 0);
        k.finish();
        out.push_back(key);
    }
    r.finish();
    return ResponseCurve(std::move(out));
}

const ResponseCurve& ContentLibrary::findCurve(const std::string& name) {
    indexAssets();
    return impl->curves.find(
        name, [&](const AssetDefinition& d) { return parseCurve(d.params, d.file, d.path); });
}

std::shared_ptr<const AnimationClip> ContentLibrary::findAnimation(const std::string& name) {
    indexAssets();
    return impl->animations.find(name, [&](const AssetDefinition& d) {
        return parseAnimationClip(name, d.params, d.file, d.path);
    });
}

// ----- objects -----

namespace {

void setField(ContentLibrary& lib, ContentContext& ctx, const FieldDecl& f, void* p, const Json& v,
              const std::string& path);

// `what` completes the message and carries its own article, as in "expected the name of a
// material".
std::string needText(const Json& v, const std::string& file, const std::string& path,
                     const char* what) {
    if (!v.is_string())
        throw ContentError(file, path, std::string("wrong type: expected the name of ") + what);
    return v.get<std::string>();
}

// The field at `p` takes the asset that `v` names, looked up by `find`.
template <class Ref, class Find>
void setAsset(void* p, const Json& v, const std::string& file, const std::string& path,
              const char* what, Find&& find) {
    const std::string name = needText(v, file, path, what);
    // The cast trusts the caller: Ref must be the exact type of the field at `p`, which setField
    // picks from the declared field type.
    findAt(file, path, [&] { *static_cast<Ref*>(p) = find(name); });
}

// Writes one JSON value into the field at `p`. The address has no type of its own, so f.type alone
// decides what is written, and a declaration must match the real member. For a list field this is
// called once per element, with the element's address.
void setField(ContentLibrary& lib, ContentContext& ctx, const FieldDecl& f, void* p, const Json& v,
              const std::string& path) {
    const std::string& file = ctx.file;
    switch (f.type) {
        case FieldType::Int:
            *static_cast<int*>(p) = JsonReader::toInt(v, file, path);
            return;
        case FieldType::Real:
            *static_cast<float*>(p) = JsonReader::toReal(v, file, path);
            return;
        case FieldType::Bool:
            if (!v.is_boolean())
                throw ContentError(file, path, "wrong type: expected true or false");
            *static_cast<bool*>(p) = v.get<bool>();
            return;
        case FieldType::Text:
            if (!v.is_string()) throw ContentError(file, path, "wrong type: expected text");
            *static_cast<std::string*>(p) = v.get<std::string>();
            return;
        case FieldType::Vec2:
            *static_cast<Vec2*>(p) = Vec2(JsonReader::toVec(v, 2, file, path));
            return;
        case FieldType::Vec3:
            *static_cast<Vec3*>(p) = Vec3(JsonReader::toVec(v, 3, file, path));
            return;
        case FieldType::Vec4:
            *static_cast<Vec4*>(p) = JsonReader::toVec(v, 4, file, path);
            return;
        case FieldType::Color:
            *static_cast<Color*>(p) = JsonReader::toColor(v, file, path);
            return;
        // A value may be given by name or by position, and is stored as an int. With the names a,
        // b, c, both "b" and 1 store 1, while "d" and 3 match nothing and reach the throw below,
        // which lists the accepted names.
        case FieldType::Enum: {
            if (v.is_string()) {
                for (size_t i = 0; i < f.enumNames.size(); ++i)
                    if (f.enumNames[i] == v.get<std::string>()) {
                        *static_cast<int*>(p) = int(i);
                        return;
                    }
            } else if (v.is_number_integer()) {
                const int i = v.get<int>();
                // The test for negative numbers must come first: cast to size_t, -1 would become a
                // huge value.
                if (i >= 0 && size_t(i) < f.enumNames.size()) {
                    *static_cast<int*>(p) = i;
                    return;
                }
            }
            throw ContentError(file, path, JsonReader::oneOf(f.enumNames));
        }
        // The object may come later in the document, so only the slot's address and the path text
        // are kept now; resolveRefs fills the slot. The field must therefore stay where it is
        // until then.
        case FieldType::Object:
            ctx.deferRef(static_cast<ObjectRef*>(p), needText(v, file, path, "an object"), path);
            return;
        // Content names the object, not the component. hasComponent is run on the object once it
        // is found, and componentType names what was lacking if it fails.
        case FieldType::Component:
            ctx.deferRef(static_cast<ObjectRef*>(p), needText(v, file, path, "an object"), path,
                         f.hasComponent, f.componentType);
            return;
        // Only a pointer to the template is stored, so a template may name itself in a field of
        // its own; its root is filled in when its build ends.
        case FieldType::Template:
            setAsset<TemplateRef>(p, v, file, path, "a template",
                                  [&](const std::string& n) { return lib.findTemplate(n); });
            return;
        case FieldType::Material:
            setAsset<MaterialRef>(p, v, file, path, "a material",
                                  [&](const std::string& n) { return lib.findMaterial(n); });
            return;
        case FieldType::Texture:
            setAsset<TextureRef>(p, v, file, path, "a texture",
                                 [&](const std::string& n) { return lib.findTexture(n); });
            return;
        case FieldType::AudioClip:
            setAsset<AudioClipRef>(p, v, file, path, "an audio clip",
                                   [&](const std::string& n) { return lib.findClip(n); });
            return;
        // Text names a shared curve, which is copied into the field, and other values are read as
        // a curve written in place.
        case FieldType::Curve:
            if (v.is_string()) {
                const std::string n = v.get<std::string>();
                findAt(file, path, [&] { *static_cast<ResponseCurve*>(p) = lib.findCurve(n); });
            } else {
                *static_cast<ResponseCurve*>(p) = parseCurve(v, file, path);
            }
            return;
    }
}

}  // namespace

// Makes a behaviour of the named type and sets the fields content gives; fields not mentioned keep
// the values they were made with. The result is neither attached nor started here, and its object
// references stay unset until resolveRefs runs.
std::unique_ptr<Behaviour> ContentLibrary::parseBehaviour(const Json& desc, ContentContext& ctx,
                                                          const std::string& path) {
    JsonReader r(desc, ctx.file, path);
    const std::string typeName = r.requiredText("type");
    const BehaviourType* type = BehaviourRegistry::global().find(typeName);
    if (!type) r.fail("type", "unknown behaviour \"" + typeName + "\"");
    std::unique_ptr<Behaviour> b = type->make();
    const Json& fields = r.raw("fields");
    if (!fields.is_null()) {
        if (!fields.is_object()) r.fail("fields", "wrong type: expected an object of field values");
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const std::string fpath = jsonPathJoin(r.pathOf("fields"), it.key());
            const FieldDecl* f = type->field(it.key());
            if (!f) throw ContentError(ctx.file, fpath, "unknown field of " + typeName);
            // Such fields are declared but not open to content, so they get a message of their own
            // instead of being called unknown.
            if (f->internal)
                throw ContentError(ctx.file, fpath,
                                   "field of " + typeName + " cannot be set by content");
            if (f->list) {
                if (!it->is_array())
                    throw ContentError(ctx.file, fpath, "wrong type: expected a list");
                // The list gets its full length before the first element is set. Elements may hand
                // their address to deferRef, and growing the list afterwards could move them and
                // leave those slots dangling.
                f->resize(*b, it->size());
                for (size_t i = 0; i < it->size(); ++i)
                    setField(*this, ctx, *f, f->element(*b, i), (*it)[i],
                             fpath + "/" + std::to_string(i));
            } else {
                setField(*this, ctx, *f, f->address(*b), *it, fpath);
            }
        }
    }
    r.finish();
    return b;
}

namespace {

// Counts `o` itself as well as its parents: 0 for null, 1 for a top-level object. An object about
// to be made under `o` is thus at this number plus one.
int levelsAbove(const SceneObject* o) {
    int n = 0;
    for (; o; o = o->parent()) ++n;
    return n;
}

// The number of levels in a tree, the root being level 1. An object at level 2 whose later parts
// will have 3 levels counts as reaching level 5. An explicit stack is used instead of recursion.
int treeHeight(const SceneObject& root) {
    int height = 0;
    std::vector<std::pair<const SceneObject*, int>> stack{{&root, 1}};
    while (!stack.empty()) {
        const auto [o, level] = stack.back();
        stack.pop_back();
        // Parts still to be made count as the levels they will have, and stay unmade.
        height = std::max(height, level + o->levelsLater());
        if (o->hasPartsLater()) continue;
        for (int i = 0; i < o->childCount(); ++i) stack.push_back({&o->child(i), level + 1});
    }
    return height;
}

std::string tooDeep() {
    return "objects nest deeper than " + std::to_string(kMaxObjectDepth) +
           " levels (children, generated objects and placed templates all count)";
}

}  // namespace

// Builds one object and everything below it, either empty or as a copy of a template that the
// description then adjusts. References are left in `ctx`, so whoever starts the outermost build
// must call resolveRefs afterwards.
SceneObject& ContentLibrary::buildObject(const Json& desc, Scene& scene, SceneObject* parent,
                                         ContentContext& ctx, const std::string& path) {
    JsonReader r(desc, ctx.file, path);
    // Deep trees would overflow the stack here and in every walk of the scene later; templates
    // built on the way count as well, since they are built inside this call.
    struct Building {
        // Lowers the count on every way out of buildObject, a thrown ContentError included;
        // otherwise failed builds would add up and later ones would be refused as too deep.
        int& count;
        ~Building() { --count; }
    } building{++impl->building};
    // Two depths are checked because each misses something. A template first placed inside 20
    // nested builds starts again at level 1 in the prototype scene, yet `building` is 21. Parts
    // made later can start with a low `building` count although their parent already sits deep.
    const int level = levelsAbove(parent) + 1;
    if (level > kMaxObjectDepth || impl->building > kMaxObjectDepth) r.fail("", tooDeep());
    SceneObject* objPtr = nullptr;
    const std::string tmplName = r.text("template");
    if (!tmplName.empty()) {
        TemplateRef t = nullptr;
        findAt(ctx.file, r.pathOf("template"), [&] { t = findTemplate(tmplName); });
        SceneObject* proto = t->root.get();
        // The root is set as the last step of findTemplate, so a null root means that this very
        // template is still being built further up the call chain.
        if (!proto) r.fail("template", "template \"" + tmplName + "\" contains itself");
        // The copy's root takes the place of this object, hence the minus one. Under a parent at
        // level 30, `level` is 31: a template 2 levels high reaches 32 and fits, one of 3 levels
        // would reach 33.
        if (level - 1 + impl->templateHeights[tmplName] > kMaxObjectDepth)
            r.fail("template", tooDeep());
        objPtr = &scene.copyTree(*proto, parent);
        objPtr->setTemplateName(tmplName);
    } else {
        objPtr = &scene.create("", parent);
    }
    SceneObject& o = *objPtr;
    // Current values serve as defaults, so a copy keeps what its template set unless the
    // description overrides it.
    o.setName(r.text("name", o.name()));
    o.setTag(r.text("tag", o.tag()));
    o.setLocalPosition(r.vec3("position", o.localPosition()));
    // Read only when given: the object holds a quaternion and content gives Euler angles, so there
    // is no current value to pass as the default.
    if (r.has("rotation")) o.setLocalRotation(quatFromEuler(r.vec3("rotation", Vec3(0))));
    if (r.has("scale")) o.setLocalScale(r.vec3OrNumber("scale", o.localScale()));
    // Only false acts here; true or no value leaves the state the object already has.
    if (!r.boolean("active", true)) o.setActive(false);
    // This has to follow the active flag, because buildHead asks whether a generated object is
    // active in its hierarchy to decide if its parts are made now or later.
    buildParts(r, scene, o, ctx);
    r.finish();
    return o;
}

// Adds to whatever `o` already has, so an object placed from a template gets these parts on top of
// the copied ones. Also called by GeneratedParts, with a description that holds only the parts.
void ContentLibrary::buildParts(JsonReader& r, Scene& scene, SceneObject& o, ContentContext& ctx) {
    const Json& comps = r.list("components");
    for (size_t i = 0; i < comps.size(); ++i) {
        JsonReader cr(comps[i], ctx.file, r.pathOf("components", i));
        const std::string type = cr.requiredText("type");
        const ComponentParser* parser = ComponentParsers::global().find(type);
        if (!parser) cr.fail("type", "unknown component \"" + type + "\"");
        // The parser gets the context as well as the reader, so a component can look up assets and
        // defer object references just as behaviour fields do.
        o.attach((*parser)(cr, ctx));
        cr.finish();
    }
    const Json& behs = r.list("behaviours");
    for (size_t i = 0; i < behs.size(); ++i)
        o.attach(parseBehaviour(behs[i], ctx, r.pathOf("behaviours", i)));
    const Json& kids = r.list("children");
    for (size_t i = 0; i < kids.size(); ++i)
        buildObject(kids[i], scene, &o, ctx, r.pathOf("children", i));
    const Json& gen = r.raw("generate");
    if (!gen.is_null()) {
        JsonReader gr(gen, ctx.file, r.pathOf("generate"));
        const std::string kind = gr.requiredText("kind");
        const ContentGenerator* g = ContentGenerators::global().find(kind);
        if (!g) gr.fail("kind", "unknown generator \"" + kind + "\"");
        // Numbers the generated objects for error paths, across both kinds: the third one made is
        // reported under made/2 whether it was built whole or as a head. The callbacks refer to
        // this counter and to the local reader, so they are valid only while the generator runs.
        size_t i = 0;
        (*g)(gr, ctx,
             MadeObject(
                 [&](Json description) {
                     buildObject(description, scene, &o, ctx, gr.pathOf("made", i++));
                 },
                 [&](Json head, uint64_t objects, int levels, MadeObject::Parts parts) {
                     buildHead(head, objects, levels, std::move(parts), scene, o, ctx,
                               gr.pathOf("made", i++));
                 }));
        gr.finish();
    }
}

// The parts of a generated object, made when the object is first needed.
class GeneratedParts final : public LaterParts {
public:
    // `belowRoot`: how many parents up the template's root is, or -1 outside a template.
    GeneratedParts(ContentLibrary& library, std::string file, std::string path, int belowRoot,
                   MadeObject::Parts parts)
        : library(library),
          file(std::move(file)),
          path(std::move(path)),
          belowRoot(belowRoot),
          parts(std::move(parts)) {}

    // Runs long after the surrounding document may have been read, so it opens a context of its
    // own and resolves its references before returning. The head already has its name and place;
    // only parts are read here.
    void make(SceneObject& o) const override {
        const Json desc = parts();
        ContentContext ctx(library, file);
        JsonReader r(desc, file, path);
        library.buildParts(r, o.scene(), o, ctx);
        r.finish();
        // Template paths start at the template's root: the prototype's, or for an object made
        // in a copy, the copy's.
        SceneObject* root = &o;
        // Counting steps instead of keeping a pointer lets the same parts serve copies. If the
        // head's parent is the template's root, belowRoot is 1 and one step reaches it; outside a
        // template it is -1 and the loop does not run.
        for (int i = 0; i < belowRoot && root->parent(); ++i) root = root->parent();
        library.resolveRefs(ctx, o.scene(), belowRoot >= 0 ? root : nullptr);
    }

private:
    // Held by reference, so the library must outlive the objects that still wait for their parts.
    ContentLibrary& library;
    std::string file, path;
    int belowRoot;
    MadeObject::Parts parts;
};

// Builds the head of a generated object now and hands it a recipe for the rest. The head takes
// part in the tree like any other child, and its own references go into the caller's context.
void ContentLibrary::buildHead(const Json& head, uint64_t objects, int levels,
                               MadeObject::Parts parts, Scene& scene, SceneObject& parent,
                               ContentContext& ctx, const std::string& path) {
    // `levels` counts what comes below the head. With the parent at level 3 and 2 levels to come,
    // the tree reaches 3 + 1 + 2 = 6. Checking here reports the problem while content loads, not
    // when the parts are first needed.
    if (levelsAbove(&parent) + 1 + levels > kMaxObjectDepth)
        throw ContentError(ctx.file, path, tooDeep());
    SceneObject& o = buildObject(head, scene, &parent, ctx, path);
    // Being built in the prototype scene is what marks this as part of a template; the parent's
    // level then equals the number of steps from the head up to the template's root.
    const int belowRoot = &scene == prototypeScene.get() ? levelsAbove(&parent) : -1;
    o.makePartsLater(
        std::make_shared<GeneratedParts>(*this, ctx.file, path, belowRoot, std::move(parts)),
        objects, levels);
    // Shown at once, it needs them at once.
    if (o.activeInHierarchy()) o.makeParts();
}

// Fills the slots collected in `ctx`, so it must run after the objects they may point to exist.
// With a templateRoot, paths are looked up below that object; with null they are looked up in the
// whole scene.
void ContentLibrary::resolveRefs(ContentContext& ctx, Scene& scene, SceneObject* templateRoot) {
    for (auto& d : ctx.deferred) {
        SceneObject* target = nullptr;
        if (templateRoot) {
            // Template paths start at the template's root: "." is the root itself.
            target = templateRoot->findDescendant(d.path);
        } else {
            target = scene.findByPath(d.path);
        }
        if (!target)
            throw ContentError(ctx.file, d.jsonPath,
                               "bad reference: no object at \"" + d.path + "\"");
        // The check is present only for references that need a certain component; a plain object
        // reference passes once its target exists.
        if (d.check && !d.check(*target))
            throw ContentError(ctx.file, d.jsonPath,
                               "bad reference: \"" + d.path + "\" has no " + d.need);
        *d.slot = target->ref();
    }
    // The slots are done with; clearing them keeps a later call with this context from writing
    // through the old addresses.
    ctx.deferred.clear();
}

// Builds the template as a top-level tree in the prototype scene on first use. A template placed
// inside it is built by a nested call, and that one is complete before the outer build copies it.
TemplateRef ContentLibrary::findTemplate(const std::string& name) {
    return impl->templates
        .get(name,
             [&](std::unique_ptr<Template>& slot) {
                 const fs::path file = rootDir / "templates" / (name + ".json");
                 std::error_code ec;
                 // The name becomes part of a path, so its form is tested before the disk is
                 // asked.
                 if (!isPlainFileName(name) || !fs::exists(file, ec)) impl->templates.missing(name);
                 // Shelved with no root yet: placing the template inside itself finds it so.
                 slot = std::make_unique<Template>();
                 slot->name = name;
                 const Json doc = readContentJson(file);
                 ContentContext ctx(*this, file.string());
                 SceneObject& root = buildObject(doc, *prototypeScene, nullptr, ctx, "");
                 root.setTemplateName(name);
                 resolveRefs(ctx, *prototypeScene, &root);
                 // Recorded before the root is set: buildObject reads this height as soon as it
                 // sees a root.
                 impl->templateHeights[name] = treeHeight(root);
                 // Set last, as a root here tells buildObject that the template is finished and
                 // may be copied.
                 slot->root = root.ref();
             })
        .get();
}

std::vector<std::string> ContentLibrary::builtTemplates() const {
    return impl->templates.madeNames();
}

// Looks only for the file and does not read it. An error while checking counts as no such scene
// instead of throwing.
bool ContentLibrary::hasScene(const std::string& name) const {
    std::error_code ec;
    return isPlainFileName(name) && fs::exists(rootDir / "scenes" / (name + ".json"), ec);
}

void ContentLibrary::buildScene(Scene& scene, const std::string& name) {
    // Held as references, not pointers, so that a root which no longer exists when its turn comes
    // is skipped.
    const std::vector<ObjectRef> roots = buildSceneObjects(scene, name);
    // Everything exists and every reference is set: now the behaviours are created.
    for (const ObjectRef& ref : roots)
        if (SceneObject* o = ref.get()) scene.start(*o);
}

std::vector<ObjectRef> ContentLibrary::buildSceneObjects(Scene& scene, const std::string& name) {
    if (!hasScene(name)) throw ContentError("", "", "no scene named \"" + name + "\"");
    const fs::path file = rootDir / "scenes" / (name + ".json");
    const Json doc = readContentJson(file);
    JsonReader r(doc, file.string(), "");
    // One context serves all top-level objects, so an object under one root can refer to an object
    // under another.
    ContentContext ctx(*this, file.string());
    // The value is not used: a scene is known by its file name.
    r.text("name");
    const Json& g = r.raw("graphics");
    if (!g.is_null()) {
        JsonReader gr(g, file.string(), "/graphics");
        Graphics& graphics = scene.graphics();
        // Fields left out keep the values the scene's graphics already have.
        graphics.fogColor = gr.color("fogColor", graphics.fogColor);
        graphics.fogDensity = gr.real("fogDensity", graphics.fogDensity);
        graphics.ambient = gr.color("ambient", graphics.ambient);
        const std::string sky = gr.text("skyMaterial");
        if (!sky.empty())
            findAt(file.string(), "/graphics/skyMaterial",
                   [&] { graphics.skyMaterial = findMaterial(sky); });
        gr.finish();
    }
    // Read raw so that a missing list can be told from an empty one: a scene without "objects" is
    // an error, while an empty list gives an empty scene.
    const Json& objects = r.raw("objects");
    if (objects.is_null()) r.fail("objects", "missing field: expected a list of objects");
    if (!objects.is_array()) r.fail("objects", "wrong type: expected a list of objects");
    std::vector<ObjectRef> roots;
    for (size_t i = 0; i < objects.size(); ++i)
        roots.push_back(buildObject(objects[i], scene, nullptr, ctx, r.pathOf("objects", i)).ref());
    r.finish();
    // Waits for the last root, so the first object may refer to the last. The null root makes
    // paths start from the scene.
    resolveRefs(ctx, scene, nullptr);
    return roots;
}

// Records the request without looking anything up. `slot` must stay valid until resolveRefs writes
// to it, and `jsonPath` is kept so that a bad reference is still reported at the field that holds
// it.
void ContentContext::deferRef(ObjectRef* slot, std::string path, std::string jsonPath,
                              std::function<bool(const SceneObject&)> check, std::string need) {
    deferred.push_back(
        {slot, std::move(path), std::move(jsonPath), std::move(check), std::move(need)});
}

// A local static is created on first use, so the registry can be reached from static initialisers
// in other source files whatever order those run in.
ComponentParsers& ComponentParsers::global() {
    static ComponentParsers parsers;
    return parsers;
}

// Null for an unknown type; buildParts turns that into an error at the component's "type".
const ComponentParser* ComponentParsers::find(const std::string& type) const {
    auto it = parsers.find(type);
    return it == parsers.end() ? nullptr : &it->second;
}

ContentGenerators& ContentGenerators::global() {
    static ContentGenerators generators;
    return generators;
}

// Null for an unknown kind, which buildParts reports at the "kind" field of "generate".
const ContentGenerator* ContentGenerators::find(const std::string& kind) const {
    auto it = generators.find(kind);
    return it == generators.end() ? nullptr : &it->second;
}

}  // namespace vr
