#pragma once
// An Xvfb of its own for tests that need a real X server, on a display number it picks itself,
// gone with this object. `display` stays empty where there is no Xvfb.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace vr::test {

class BareXServer {
public:
    explicit BareXServer(const std::string& screen = "1280x720x24") {
        constexpr const char* kXvfb = "/usr/bin/Xvfb";
        int fds[2];
        if (access(kXvfb, X_OK) != 0 || pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {kXvfb, "-displayfd", fd,          "-screen",
                                         "0",   screen,       "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, kXvfb, nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
        close(fds[1]);
        // The server writes its display number and a newline once it is ready, not always in
        // one piece: read up to the newline.
        std::string number;
        char c = 0;
        while (pid > 0 && number.size() < 8 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (c == '\n' && !number.empty()) display = ":" + number;
    }
    ~BareXServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    BareXServer(const BareXServer&) = delete;
    BareXServer& operator=(const BareXServer&) = delete;
    std::string display;

private:
    pid_t pid = -1;
};

}  // namespace vr::test
