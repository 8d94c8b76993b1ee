#pragma once
// Runs the game in this process (runApplication) or as its own process (the built binary), for
// tests of the command line, exit statuses and the flight recorder.
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/app/Application.h"

namespace vr::testing_support {

inline std::string fixture(const std::string& name) {
    return std::string(VR_TEST_FIXTURES) + "/app/" + name;
}

inline std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// runApplication with "volley-run" as the program name.
inline int runInProcess(std::vector<std::string> args) {
    args.insert(args.begin(), "volley-run");
    std::vector<char*> argv = argvOf(args);
    return runApplication(int(args.size()), argv.data());
}

inline std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The exit status of the built game run with `args`; its output goes to `log`.
inline int runBinary(const std::vector<std::string>& args, const std::string& log) {
    std::string cmd = shellQuote(VR_GAME_BINARY);
    for (const auto& a : args) cmd += " " + shellQuote(a);
    cmd += " >" + shellQuote(log) + " 2>&1 </dev/null";
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace vr::testing_support
