/*
 * Turns a stored file's bytes into a checked JSON document, or into a reason for refusing them.
 * VersionedFile::read loads the bytes and passes them to parse, which settles syntax, top-level
 * type and version; only then does the owner's check see the document. Problems travel as strings,
 * empty meaning success, and the first one ends the work. Reading leaves a damaged file in place:
 * the caller moves it with setDamagedFileAside.
 */
#include "platform/store/VersionedFile.h"

#include <set>

#include "platform/store/AtomicFile.h"

namespace vr {

std::string VersionedFile::parse(const std::string& text, int version, nlohmann::json& document,
                                 std::vector<std::string>* repeatedKeys) {
    std::vector<std::set<std::string>> open;  // the keys seen so far in each enclosing object
    // Returning true keeps every parsed value; the callback only watches. With one set per open
    // object, "A" in two different objects is no repeat, while {"A":1,"A":2,"A":3} lists "A"
    // twice.
    const auto noteKeys = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (!repeatedKeys) return true;
        if (event == Event::object_start) open.emplace_back();
        if (event == Event::object_end && !open.empty()) open.pop_back();
        if (event == Event::key && !open.empty() &&
            !open.back().insert(parsed.get<std::string>()).second)
            repeatedKeys->push_back(parsed.get<std::string>());
        return true;
    };
    // The parser takes a NUL byte for the end of its input and would read what comes before it
    // as the whole file; but NUL is no part of any JSON text, wherever it stands.
    if (text.find('\0') != std::string::npos) return "not JSON";
    nlohmann::json doc = nlohmann::json::parse(text, noteKeys, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return "not JSON";
    if (!doc.is_object()) return "not a JSON object";
    const auto found = doc.find("version");
    // The type test comes first because a JSON 1.0 would compare equal to version 1.
    if (found == doc.end() || !found->is_number_integer() || *found != version)
        return "missing or unsupported \"version\"";
    // Assigned only on success, so a refused text leaves the caller's document untouched.
    document = std::move(doc);
    return "";
}

VersionedFile VersionedFile::read(const std::filesystem::path& file, std::size_t maxBytes,
                                  int version, const Check& check) {
    VersionedFile out;
    SmallFile bytes = readSmallFile(file, maxBytes);
    if (bytes.status == SmallFile::Status::Missing) return out;
    // Set before the checks, so each early return below reports Damaged.
    out.status = Status::Damaged;
    if (bytes.status == SmallFile::Status::Damaged) {
        out.why = std::move(bytes.why);
        return out;
    }
    nlohmann::json doc;
    std::vector<std::string> repeated;
    std::string problem = parse(bytes.bytes, version, doc, &repeated);
    if (problem.empty() && check) problem = check(doc);
    if (!problem.empty()) {
        out.why = "is damaged (" + problem + ")";
        return out;
    }
    out.status = Status::Ok;
    out.document = std::move(doc);
    out.repeatedKeys = std::move(repeated);
    return out;
}

SetAside setDamagedFileAside(const std::filesystem::path& file, bool ours) {
    SetAside out;
    // When not ours, both fields stay empty, so moved() is false with no error.
    if (ours) out.keptAs = setFileAside(file, &out.error);
    return out;
}

}  // namespace vr

namespace vr {

std::string quotedNames(const std::vector<std::string>& names, std::size_t most) {
    std::string out;
    // Seven names with `most` 5 give five quoted names, then "and more".
    for (std::size_t i = 0; i < names.size() && i < most; ++i)
        out += (i ? ", \"" : "\"") + names[i] + "\"";
    if (names.size() > most) out += " and more";
    return out;
}

std::string repeatedKeysNotice(const std::vector<std::string>& repeatedKeys) {
    if (repeatedKeys.empty()) return "";
    return "gives " + quotedNames(repeatedKeys) + " more than once; the last is kept";
}

}  // namespace vr
