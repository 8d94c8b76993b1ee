#pragma once
// A content document that cannot be used: names the file, the JSON path and the problem.
#include <stdexcept>
#include <string>

namespace vr {

class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string jsonPath, std::string problem)
        : std::runtime_error(file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + problem),
          file(std::move(file)), jsonPath(std::move(jsonPath)), problem(std::move(problem)) {}
    std::string file;
    std::string jsonPath;  // JSON pointer style, e.g. /objects/3/behaviours/0/fields/playerSpeed
    std::string problem;
};

}  // namespace vr
