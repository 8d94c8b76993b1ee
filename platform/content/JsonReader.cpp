/*
 * Turns content files into JSON documents and reads typed values out of them, reporting problems
 * as ContentError with the file and, where there is one, the JSON path. Text is read from disk,
 * parsed under a nesting limit, and then wrapped object by object in a JsonReader. The keyed reads
 * go through raw(), which records the key and gives null when it is absent; null selects the
 * default, and other values pass to a static converter or a type check. Call finish() after the
 * last read, because it compares the object's keys with those recorded so far.
 */
#include "platform/content/JsonReader.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vr {

namespace {

// Enough digits for any 32-bit integer and for the decimals content writes.
std::string numberText(double v) {
    // Fifteen significant digits print 0.1 as "0.1"; seventeen would show its binary rounding
    // error in messages.
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

template <class Names>
std::string listed(const Names& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

}  // namespace

// Escapes a key as JSON Pointer does, so a slash inside a key is not mistaken for a new level:
// base "/flags" with key "a/b~c" gives "/flags/a~1b~0c". Going character by character keeps the
// "~" of an inserted "~1" from being escaped again.
std::string jsonPathJoin(const std::string& base, const std::string& key) {
    std::string k;
    for (char c : key) {
        if (c == '~')
            k += "~0";
        else if (c == '/')
            k += "~1";
        else
            k += c;
    }
    return base + "/" + k;
}

std::string readContentFile(const std::filesystem::path& file) {
    const std::string name = file.string();
    // Opened without waiting, so a pipe in the content's place cannot hold the game up, and
    // checked on the open file, so nothing can be swapped in between the check and the read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ContentError(name, "", std::string("cannot be read: ") + std::strerror(errno));
    // Closes the descriptor on each way out below, including the throws.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw ContentError(name, "", std::string("cannot be read: ") + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw ContentError(name, "", "is a folder, not a file");
    if (!S_ISREG(st.st_mode)) throw ContentError(name, "", "is not a regular file");
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        // A read may return fewer bytes than asked for, so the loop goes on until 0 marks the end
        // of the file. A call interrupted by a signal is repeated rather than treated as a
        // failure.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ContentError(name, "", std::string("cannot be read: ") + std::strerror(errno));
        }
        text.append(buffer, size_t(n));
    }
    return text;
}

Json parseContentJson(const std::string& text, const std::string& file) {
    struct TooDeep {};
    // The parser itself keeps its own stack, but copying, comparing or printing a document
    // recurses once per level.
    const Json::parser_callback_t depthCheck = [](int depth, Json::parse_event_t event, Json&) {
        // The outermost list or object arrives with depth 0, so 128 nested levels pass and the
        // 129th throws. Throwing from the callback stops the parse at once, before the deeper
        // levels are built.
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth)
            throw TooDeep{};
        return true;
    };
    try {
        return Json::parse(text, depthCheck);
    } catch (const Json::exception& e) {
        // Parse errors, and numbers too large for a double.
        throw ContentError(file, "", std::string("is not valid JSON: ") + e.what());
    } catch (const TooDeep&) {
        throw ContentError(
            file, "",
            "lists and objects nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
}

Json readContentJson(const std::filesystem::path& file) {
    return parseContentJson(readContentFile(file), file.string());
}

bool isPlainFileName(const std::string& name) {
    // The search for ".." matches anywhere, so "a..b" is refused along with "..", while a name
    // such as ".cfg" passes.
    if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
    // Read as unsigned so that UTF-8 bytes from 0x80 up are not negative and caught by the control
    // character test.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

// NaN fails both kinds of comparison, so it is outside every range, even the default unbounded
// one.
bool Range::holds(double v) const {
    return (loOpen ? v > lo : v >= lo) && (hiOpen ? v < hi : v <= hi);
}

std::string Range::describe() const {
    const bool hasLo = std::isfinite(lo), hasHi = std::isfinite(hi);
    // The "from ... to ..." wording implies that both ends are included, so it is kept for two
    // finite, closed bounds. Otherwise each end is worded separately and an infinite one is
    // dropped: lo 0 open with unit " s" gives "above 0 s".
    if (hasLo && hasHi && !loOpen && !hiOpen)
        return "from " + numberText(lo) + " to " + numberText(hi) + unit;
    const std::string low = (loOpen ? "above " : "at least ") + numberText(lo);
    const std::string high = (hiOpen ? "below " : "at most ") + numberText(hi);
    if (!hasHi) return low + unit;
    if (!hasLo) return high + unit;
    return low + " and " + high + unit;
}

// Keeps a reference to the object, not a copy, so the document must outlive the reader and the
// references that raw() and list() hand out.
JsonReader::JsonReader(const Json& object, std::string file, std::string path)
    : obj(object), fileName(std::move(file)), basePath(std::move(path)) {
    if (!obj.is_object()) throw ContentError(fileName, basePath, "expected an object");
}

void JsonReader::fail(const std::string& key, const std::string& problem) const {
    // An empty key puts the error on the object itself instead of on one of its members.
    throw ContentError(fileName, key.empty() ? basePath : pathOf(key), problem);
}

bool JsonReader::has(const std::string& key) const {
    // Recorded even when the key is absent, so that finish() can list it among the known fields.
    used.insert(key);
    const auto it = obj.find(key);
    return it != obj.end() && !it->is_null();
}

const Json& JsonReader::raw(const std::string& key) {
    // A static null lets a missing key return a reference that stays valid, and callers handle
    // missing and explicit null alike.
    static const Json null;
    used.insert(key);
    auto it = obj.find(key);
    return it == obj.end() ? null : *it;
}

JsonReader JsonReader::member(const std::string& key) {
    // A missing key becomes null here, which the new reader's constructor refuses, so the member
    // is in effect required.
    return JsonReader(raw(key), fileName, pathOf(key));
}

const Json& JsonReader::list(const std::string& key) {
    static const Json empty = Json::array();
    const Json& v = raw(key);
    if (v.is_null()) return empty;
    if (!v.is_array()) fail(key, "wrong type: expected a list");
    return v;
}

std::string JsonReader::text(const std::string& key, const std::string& dflt) {
    const Json& v = raw(key);
    if (v.is_null()) return dflt;
    if (!v.is_string()) fail(key, "wrong type: expected text");
    return v.get<std::string>();
}

std::string JsonReader::requiredText(const std::string& key) {
    // Tests for presence only: an empty string counts as given and is returned.
    if (!has(key)) fail(key, "missing field");
    return text(key);
}

float JsonReader::toReal(const Json& v, const std::string& file, const std::string& path) {
    if (!v.is_number()) throw ContentError(file, path, "wrong type: expected a number");
    const double d = v.get<double>();
    // Checked before narrowing, since converting a double beyond the float range is undefined.
    // 1e39 is a valid double but is refused here.
    if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<float>::max()))
        throw ContentError(file, path, "number out of range");
    return float(d);
}

double JsonReader::toNumber(const Json& v, const Range& range, const std::string& file,
                            const std::string& path) {
    if (!v.is_number()) throw ContentError(file, path, "wrong type: expected a number");
    const double d = v.get<double>();
    checkRange(d, range, file, path);
    return d;
}

void JsonReader::checkRange(double v, const Range& range, const std::string& file,
                            const std::string& path) {
    if (!range.holds(v))
        throw ContentError(file, path, "must be " + range.describe() + ", got " + numberText(v));
}

std::string JsonReader::oneOf(const std::vector<std::string>& names) {
    return "expected one of: " + listed(names);
}

int JsonReader::toInt(const Json& v, const std::string& file, const std::string& path) {
    // Numbers written with a fraction or exponent are accepted when their value is whole: 3.0 and
    // 1e2 pass, 3.5 does not.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (d != std::floor(d)) throw ContentError(file, path, "wrong type: expected an integer");
    } else if (!v.is_number_integer()) {
        throw ContentError(file, path, "wrong type: expected an integer");
    }
    const double d = v.get<double>();
    // Both 32-bit limits are exact in a double, so comparing there is precise and the cast below
    // cannot overflow.
    if (d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max()))
        throw ContentError(file, path, "integer out of 32-bit range");
    return int(d);
}

Vec4 JsonReader::toVec(const Json& v, int n, const std::string& file, const std::string& path) {
    if (!v.is_array() || int(v.size()) != n)
        throw ContentError(file, path,
                           "wrong type: expected a list of " + std::to_string(n) + " numbers");
    // Components from n on stay 0, which lets the 2 and 3 number reads share this code and cut the
    // result down. n must not exceed 4.
    Vec4 out(0);
    for (int i = 0; i < n; ++i) out[i] = toReal(v[size_t(i)], file, path + "/" + std::to_string(i));
    return out;
}

Color JsonReader::toColor(const Json& v, const std::string& file, const std::string& path) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        auto hex = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
        // The length is tested first, so s[0] is not read from an empty string, and the digit test
        // ensures that stoi in hex() gets two hex digits. "#ff8000" gives 1, 128/255 (about
        // 0.502), 0 and alpha 1.
        const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                        s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!ok)
            throw ContentError(file, path, "bad colour: expected \"#rrggbb\" or \"#rrggbbaa\"");
        return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    }
    if (v.is_array() && v.size() == 3) {
        Vec4 c = toVec(v, 3, file, path);
        // toVec left w at 0; a colour without alpha is opaque.
        c.w = 1;
        return c;
    }
    if (v.is_array() && v.size() == 4) return toVec(v, 4, file, path);
    throw ContentError(file, path,
                       "wrong type: expected a colour ([r,g,b], [r,g,b,a] or \"#rrggbb\")");
}

float JsonReader::real(const std::string& key, float dflt) {
    const Json& v = raw(key);
    return v.is_null() ? dflt : toReal(v, fileName, pathOf(key));
}

float JsonReader::real(const std::string& key, float dflt, const Range& range) {
    return float(number(key, dflt, range));
}

double JsonReader::number(const std::string& key, double dflt, const Range& range) {
    const Json& v = raw(key);
    // The default is returned without a range check, so a caller may pass one outside the range to
    // mean "not given".
    return v.is_null() ? dflt : toNumber(v, range, fileName, pathOf(key));
}

double JsonReader::requiredNumber(const std::string& key, const Range& range) {
    if (raw(key).is_null()) fail(key, "missing field");
    // The 0 is never returned, as null was refused just above.
    return number(key, 0, range);
}

int JsonReader::integer(const std::string& key, int dflt) {
    const Json& v = raw(key);
    return v.is_null() ? dflt : toInt(v, fileName, pathOf(key));
}

int JsonReader::integer(const std::string& key, int dflt, const Range& range) {
    const Json& v = raw(key);
    if (v.is_null()) return dflt;
    // Conversion comes first, so 3.5 is reported as not an integer rather than as out of range.
    const int i = toInt(v, fileName, pathOf(key));
    checkRange(i, range, fileName, pathOf(key));
    return i;
}

bool JsonReader::boolean(const std::string& key, bool dflt) {
    const Json& v = raw(key);
    if (v.is_null()) return dflt;
    if (!v.is_boolean()) fail(key, "wrong type: expected true or false");
    return v.get<bool>();
}

Vec2 JsonReader::vec2(const std::string& key, Vec2 dflt) {
    const Json& v = raw(key);
    return v.is_null() ? dflt : Vec2(toVec(v, 2, fileName, pathOf(key)));
}

Vec3 JsonReader::vec3(const std::string& key, Vec3 dflt) {
    const Json& v = raw(key);
    return v.is_null() ? dflt : Vec3(toVec(v, 3, fileName, pathOf(key)));
}

Vec3 JsonReader::vec3OrNumber(const std::string& key, Vec3 dflt) {
    const Json& v = raw(key);
    if (v.is_number()) return Vec3(toReal(v, fileName, pathOf(key)));
    // Lists of another length fall through to the failure below, whose message names both accepted
    // forms.
    if (v.is_array() && v.size() == 3) return vec3(key, dflt);
    if (!v.is_null()) fail(key, "wrong type: expected a list of 3 numbers or one number");
    return dflt;
}

Vec4 JsonReader::vec4(const std::string& key, Vec4 dflt) {
    const Json& v = raw(key);
    return v.is_null() ? dflt : toVec(v, 4, fileName, pathOf(key));
}

Color JsonReader::color(const std::string& key, Color dflt) {
    const Json& v = raw(key);
    return v.is_null() ? dflt : toColor(v, fileName, pathOf(key));
}

int JsonReader::choice(const std::string& key, const std::vector<std::string>& names, int dflt) {
    const Json& v = raw(key);
    if (v.is_null()) return dflt;
    // Non-text values and unlisted names both end at fail(), which does not return, so both get
    // the list of accepted names. Matching is exact, including case.
    if (v.is_string())
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == v.get<std::string>()) return int(i);
    fail(key, oneOf(names));
}

void JsonReader::finish(const std::string& what) const {
    // Stops at the first key nobody asked for. A key read only under some condition is known only
    // if that branch ran, so it is rejected where it has no effect. The list of known fields comes
    // from a set and is therefore sorted.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (used.count(it.key())) continue;
        std::string problem = "unknown field";
        if (!what.empty()) problem += " of " + what;
        if (!used.empty()) problem += "; known fields: " + listed(used);
        fail(it.key(), problem);
    }
}

}  // namespace vr
