#pragma once
// Assets of one kind by name: the definitions content gives in its asset files, and each asset
// made once, on first use, and kept for every later use.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/ContentError.h"

namespace vr {

// One asset as content defines it: its parameters and where they stand.
struct AssetDefinition {
    nlohmann::json params;
    std::string file;
    std::string path;
};

// The definitions of one kind of asset, whatever the asset type.
class AssetDefinitions {
public:
    // `kind` names the asset in messages: "mesh", "audio clip".
    explicit AssetDefinitions(std::string kind) : kind(std::move(kind)) {}

    // Throws ContentError at the definition when `name` is defined already.
    void define(const std::string& name, AssetDefinition definition) {
        if (definitions.contains(name))
            throw ContentError(definition.file, definition.path, "defined twice");
        definitions.emplace(name, std::move(definition));
    }
    // Null when content defines no asset of this kind by that name.
    const AssetDefinition* definition(const std::string& name) const {
        const auto it = definitions.find(name);
        return it == definitions.end() ? nullptr : &it->second;
    }
    // A lookup of an unknown name; the error names no file, so the caller that read the name
    // can report it where it stands (see findAt).
    [[noreturn]] void missing(const std::string& name) const {
        throw ContentError("", "", "missing asset: no " + kind + " named \"" + name + "\"");
    }

private:
    std::string kind;
    std::map<std::string, AssetDefinition> definitions;
};

template <class Asset>
class AssetShelf : public AssetDefinitions {
public:
    using AssetDefinitions::AssetDefinitions;

    // The asset named `name`; the first time, make(slot) fills in its empty slot. The slot is
    // shelved before make runs, so a definition that names its own asset finds it, unfinished,
    // instead of making it again without end; if make throws, the slot is taken off again.
    template <class Make>
    Asset& get(const std::string& name, Make&& make) {
        if (const auto it = made.find(name); it != made.end()) return it->second;
        const auto slot = made.try_emplace(name).first;
        try {
            make(slot->second);
        } catch (...) {
            made.erase(slot);
            throw;
        }
        return slot->second;
    }

    // As get, for an asset that exists only where content defines it: make(definition)
    // returns it; an undefined name is missing().
    template <class Make>
    Asset& find(const std::string& name, Make&& make) {
        return get(name, [&](Asset& slot) {
            const AssetDefinition* d = definition(name);
            if (!d) missing(name);
            slot = make(*d);
        });
    }

    // The names of the assets made so far, in name order.
    std::vector<std::string> madeNames() const {
        std::vector<std::string> out;
        for (const auto& entry : made) out.push_back(entry.first);
        return out;
    }

private:
    std::map<std::string, Asset> made;
};

// Runs find() for the asset name that stands at `path` of `file`: a failure that names no file
// (an unknown asset) is reported there; one from inside the asset's own definition is kept.
template <class F>
void findAt(const std::string& file, const std::string& path, F&& find) {
    try {
        find();
    } catch (const ContentError& e) {
        if (!e.file.empty()) throw;
        throw ContentError(file, path, e.problem);
    }
}

}  // namespace vr
