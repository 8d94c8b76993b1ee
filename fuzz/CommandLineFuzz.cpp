// The command line: the input split at NUL bytes into arguments.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/app/Application.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    constexpr size_t kMaxArgs = 32;
    std::vector<std::string> args{"volley-run"};
    std::string arg;
    for (size_t i = 0; i < size && args.size() < kMaxArgs; ++i) {
        if (data[i] != 0) {
            arg += char(data[i]);
            continue;
        }
        args.push_back(arg);  // a NUL ends an argument, so two in a row give an empty one
        arg.clear();
    }
    if (!arg.empty() && args.size() < kMaxArgs) args.push_back(arg);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    vr::AppOptions options;
    vr::parseCommandLine(int(args.size()), argv.data(), options, sink, sink);
    return 0;
}
