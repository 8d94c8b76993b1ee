#pragma once
// Checked reads from one JSON object of a content document. Every key read is remembered, so
// finish() can reject keys nobody asked for; every error names the file and the JSON path.
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/content/ContentError.h"
#include "platform/core/Math.h"

namespace vr {

using Json = nlohmann::json;

std::string jsonPathJoin(const std::string& base, const std::string& key);

class JsonReader {
public:
    JsonReader(const Json& object, std::string file, std::string path);

    const std::string& file() const { return fileName; }
    const std::string& path() const { return basePath; }
    std::string pathOf(const std::string& key) const { return jsonPathJoin(basePath, key); }
    [[noreturn]] void fail(const std::string& key, const std::string& problem) const;

    bool has(const std::string& key) const;
    // The raw value (marked as used); null when missing.
    const Json& raw(const std::string& key);

    std::string text(const std::string& key, const std::string& dflt = "");
    std::string requiredText(const std::string& key);
    float real(const std::string& key, float dflt);
    int integer(const std::string& key, int dflt);
    bool boolean(const std::string& key, bool dflt);
    Vec2 vec2(const std::string& key, Vec2 dflt);
    Vec3 vec3(const std::string& key, Vec3 dflt);
    Vec4 vec4(const std::string& key, Vec4 dflt);
    // [r,g,b], [r,g,b,a] or "#rrggbb[aa]".
    Color color(const std::string& key, Color dflt);
    // One of `names`; returns its index.
    int choice(const std::string& key, const std::vector<std::string>& names, int dflt);

    // Rejects keys that were never read.
    void finish() const;

    // Value conversions used for field values too (path names the value itself).
    static float toReal(const Json& v, const std::string& file, const std::string& path);
    static int toInt(const Json& v, const std::string& file, const std::string& path);
    static Vec4 toVec(const Json& v, int n, const std::string& file, const std::string& path);
    static Color toColor(const Json& v, const std::string& file, const std::string& path);

private:
    const Json& obj;
    std::string fileName;
    std::string basePath;
    mutable std::set<std::string> used;
};

}  // namespace vr
