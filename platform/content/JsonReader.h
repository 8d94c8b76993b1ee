#pragma once
// Checked reads from one JSON object of a content document, for the loader, the component
// parsers and the asset generators alike. Every key asked for is remembered, so finish() can
// reject keys nobody asked for; every error names the file, the JSON path and the problem.
// A key that is absent or null takes the default given with the read.
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/ContentError.h"
#include "platform/core/Math.h"

namespace vr {

using Json = nlohmann::json;

std::string jsonPathJoin(const std::string& base, const std::string& key);

// Lists and objects nest at most this deep in a content document (ours need about a dozen);
// deeper is refused before anything walks it.
constexpr int kMaxJsonDepth = 128;

// The whole text of a content file. Throws ContentError naming the file when it is a folder,
// anything else that is not a regular file (a pipe would block the game), or unreadable.
std::string readContentFile(const std::filesystem::path& file);
// `text` parsed as the document `file`; throws ContentError when it is not JSON or nests
// deeper than kMaxJsonDepth.
Json parseContentJson(const std::string& text, const std::string& file);
// readContentFile, then parseContentJson.
Json readContentJson(const std::filesystem::path& file);
// Whether `name` may stand for a file of its own in a content folder: not empty, no folder
// separators, no "..", no control characters.
bool isPlainFileName(const std::string& name);

// The numbers a value may take, and the words used when it is outside them.
struct Range {
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    bool loOpen = false;    // lo itself is outside
    bool hiOpen = false;    // hi itself is outside
    const char* unit = "";  // with its leading space, e.g. " s"

    bool holds(double v) const;
    // e.g. "from 3 to 64", "above 0 and at most 60 s", "at least 0".
    std::string describe() const;
};

class JsonReader {
public:
    // Throws ContentError at `path` unless `object` is an object.
    JsonReader(const Json& object, std::string file, std::string path);

    const std::string& file() const { return fileName; }
    const std::string& path() const { return basePath; }
    std::string pathOf(const std::string& key) const { return jsonPathJoin(basePath, key); }
    // The path of element `i` of the list at `key`.
    std::string pathOf(const std::string& key, size_t i) const {
        return jsonPathJoin(pathOf(key), std::to_string(i));
    }
    [[noreturn]] void fail(const std::string& key, const std::string& problem) const;

    // Whether the key holds a value (not null); asking makes the key known to finish() too.
    bool has(const std::string& key) const;
    // The raw value (marked as used); null when missing.
    const Json& raw(const std::string& key);
    // A reader of the object at `key` (marked as used); "expected an object" when it is none.
    JsonReader member(const std::string& key);
    // The list at `key` (marked as used), empty when missing; "wrong type: expected a list" when
    // it is something else.
    const Json& list(const std::string& key);

    std::string text(const std::string& key, const std::string& dflt = "");
    std::string requiredText(const std::string& key);
    float real(const std::string& key, float dflt);
    float real(const std::string& key, float dflt, const Range& range);
    // In double precision, for values that feed long sums (the synthesiser's times and pitches).
    double number(const std::string& key, double dflt, const Range& range);
    double requiredNumber(const std::string& key, const Range& range);
    int integer(const std::string& key, int dflt);
    int integer(const std::string& key, int dflt, const Range& range);
    bool boolean(const std::string& key, bool dflt);
    Vec2 vec2(const std::string& key, Vec2 dflt);
    Vec3 vec3(const std::string& key, Vec3 dflt);
    // [x, y, z], or one number n for [n, n, n].
    Vec3 vec3OrNumber(const std::string& key, Vec3 dflt);
    Vec4 vec4(const std::string& key, Vec4 dflt);
    // [r,g,b], [r,g,b,a] or "#rrggbb[aa]".
    Color color(const std::string& key, Color dflt);
    // One of `names`; returns its index.
    int choice(const std::string& key, const std::vector<std::string>& names, int dflt);

    // Rejects keys that were never asked for, naming the ones that were; `what` (e.g.
    // "a box mesh") says what the object describes, where its path alone does not.
    void finish(const std::string& what = "") const;

    // Value conversions used for field values too (path names the value itself).
    static float toReal(const Json& v, const std::string& file, const std::string& path);
    static double toNumber(const Json& v, const Range& range, const std::string& file,
                           const std::string& path);
    static int toInt(const Json& v, const std::string& file, const std::string& path);
    static Vec4 toVec(const Json& v, int n, const std::string& file, const std::string& path);
    static Color toColor(const Json& v, const std::string& file, const std::string& path);
    // Throws ContentError at `path` unless `range` holds `v`.
    static void checkRange(double v, const Range& range, const std::string& file,
                           const std::string& path);
    // "expected one of: a, b, c", the words for a name outside a closed list.
    static std::string oneOf(const std::vector<std::string>& names);

private:
    const Json& obj;
    std::string fileName;
    std::string basePath;
    mutable std::set<std::string> used;
};

}  // namespace vr
