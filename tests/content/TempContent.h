#pragma once
// A content folder written from strings into a fresh temporary directory, removed afterwards.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

#include <unistd.h>

namespace vr::testing_support {

class TempContent {
public:
    TempContent() : TempContent(std::initializer_list<std::pair<std::string, std::string>>{}) {}
    // Files by path under the folder, with their text.
    explicit TempContent(std::initializer_list<std::pair<std::string, std::string>> files) {
        static int serial = 0;  // tests of one process never share a folder
        root = std::filesystem::temp_directory_path() /
               ("vr-content-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        for (const auto& [path, text] : files) write(path, text);
    }
    ~TempContent() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    void write(const std::string& path, const std::string& text) const {
        const auto file = root / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    std::string read(const std::string& path) const {
        std::ifstream in(root / path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path root;
};

}  // namespace vr::testing_support
