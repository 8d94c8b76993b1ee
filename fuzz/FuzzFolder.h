#pragma once
// A private temporary folder for one fuzzing process, emptied between inputs when asked.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vr::fuzzing {

class FuzzFolder {
public:
    explicit FuzzFolder(const char* what) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string("vr-fuzz-") + what + "-XXXXXX"))
                .string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root = pattern;
    }
    ~FuzzFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    // Writes `text` to `path` (under the folder when relative).
    void write(const std::filesystem::path& path, const std::string& text) const {
        writeFile(root / path, text);
    }
    static void writeFile(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // Removes everything inside `path` (the whole folder when empty), keeping the folder itself.
    void clear(const std::filesystem::path& path = {}) const {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(root / path, ec))
            std::filesystem::remove_all(e.path(), ec);
    }

    std::filesystem::path root;
};

}  // namespace vr::fuzzing
