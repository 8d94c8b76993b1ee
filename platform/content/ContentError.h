#pragma once
// A content document that cannot be used: names the file, the JSON path and the problem.
#include <stdexcept>
#include <string>

namespace vr {

class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string jsonPath, std::string problem)
        : std::runtime_error(describe(file, jsonPath, problem)),
          file(std::move(file)), jsonPath(std::move(jsonPath)), problem(std::move(problem)) {}
    std::string file;
    std::string jsonPath;  // JSON pointer style, e.g. /objects/3/behaviours/0/fields/playerSpeed
    std::string problem;

private:
    // An error that belongs to no document (an unknown scene name) is just its problem.
    static std::string describe(const std::string& file, const std::string& path,
                                const std::string& problem) {
        if (file.empty() && path.empty()) return problem;
        return file + ": " + (path.empty() ? "/" : path) + ": " + problem;
    }
};

}  // namespace vr
