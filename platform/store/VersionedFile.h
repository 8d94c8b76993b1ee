#pragma once
// The stored files of the game are small JSON objects that say which format they are in
// ({"version": n, ...}). Reading one and deciding that it is damaged is the same for every such
// file, so the rules live here once: a size limit, the document and its version checked, what
// the file's owner finds wrong in the rest, and a damaged file moved aside so that a save
// cannot destroy what the player might still want back.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vr {

struct VersionedFile {
    enum class Status { Missing, Ok, Damaged };
    Status status = Status::Missing;
    // When Ok: the whole document, its version checked. Keys an object gives more than once
    // keep the last and are named in `repeatedKeys`, in the order they were met.
    nlohmann::json document;
    std::vector<std::string> repeatedKeys;
    // When Damaged, what follows the file's name in a report: "is larger than 65536 bytes",
    // "is damaged (not JSON)", "is damaged (missing or unsupported \"version\")", ...
    std::string why;

    // What the owner finds wrong in a document whose version is right ("" when nothing).
    using Check = std::function<std::string(const nlohmann::json& document)>;

    // Reads `file` whole: a missing one is Missing; one that is not a regular file, is larger
    // than `maxBytes`, is not a JSON object of `version` or that `check` refuses is Damaged.
    static VersionedFile read(const std::filesystem::path& file, std::size_t maxBytes, int version,
                              const Check& check = nullptr);
    // The same for text in hand: the document, or what is wrong with it ("not JSON", ...).
    static std::string parse(const std::string& text, int version, nlohmann::json& document,
                             std::vector<std::string>* repeatedKeys = nullptr);
};

// Up to `most` names, each in double quotes, "and more" after them when there are more:
// "\"A\", \"B\" and more". For the reports that name keys.
std::string quotedNames(const std::vector<std::string>& names, std::size_t most = 5);

// What a report says of keys a file gives more than once ("" when none): "gives \"A\", \"B\"
// more than once; the last is kept".
std::string repeatedKeysNotice(const std::vector<std::string>& repeatedKeys);

// What became of a damaged file. Only the holder of its folder's lock may move it (`ours`);
// otherwise it stays where it is for the copy of the game that holds the folder.
struct SetAside {
    std::filesystem::path keptAs;  // "<file>.damaged-<unix time>[-n]"; empty when it stayed
    std::string error;             // why the move failed, when it was tried
    bool moved() const { return !keptAs.empty(); }
};
SetAside setDamagedFileAside(const std::filesystem::path& file, bool ours);

}  // namespace vr
