// Full screen on an X server with no window manager (a bare kiosk or TV box): the window must
// really cover the display, not only tell the game it does. Runs its own Xvfb; skipped where
// there is none.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/GlesWindow.h"

extern char** environ;

namespace vr {
namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";

// An Xvfb of 1280x720 on a display number it picks itself, gone with this object.
class BareXServer {
public:
    BareXServer() {
        int fds[2];
        if (access(kXvfb, X_OK) != 0 || pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {kXvfb, "-displayfd",  fd,          "-screen",
                                         "0",   "1280x720x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, kXvfb, nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
        close(fds[1]);
        char buf[16] = {};
        const ssize_t n = pid > 0 ? read(fds[0], buf, sizeof buf - 1) : 0;
        close(fds[0]);
        if (n > 0) display = ":" + std::string(buf, size_t(n - 1));
    }
    ~BareXServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string display;

private:
    pid_t pid = -1;
};

// Whether the pixel at (x, y) of the window's real surface took the clear colour.
bool clearedAt(int x, int y) {
    unsigned char px[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return px[0] > 200 && px[1] < 50;
}

TEST(FullScreenWithoutWindowManager, TheWindowCoversTheDisplayAndComesBack) {
    BareXServer x;
    if (x.display.empty()) GTEST_SKIP() << "no Xvfb to run a bare X server";
    setenv("DISPLAY", x.display.c_str(), 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    WindowDef def;
    def.width = 640;
    def.height = 360;
    def.vsync = false;
    std::string error;
    auto window = GlesWindow::open(def, error);
    if (!window) GTEST_SKIP() << error;
    EXPECT_FALSE(window->windowManaged());

    auto settle = [&] {
        for (int i = 0; i < 20; ++i) {
            SDL_PumpEvents();
            SDL_Delay(10);
        }
    };
    auto drawn = [&](int& w, int& h) {
        // GL takes a new size of the window at a swap.
        window->swap();
        window->drawableSize(w, h);
        glViewport(0, 0, w, h);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    };
    for (bool full : {true, false, true}) {
        window->setFullscreen(full);
        settle();
        EXPECT_EQ(window->isFullscreen(), full);
        int w = 0, h = 0;
        drawn(w, h);
        EXPECT_EQ(w, full ? 1280 : 640) << full;
        EXPECT_EQ(h, full ? 720 : 360) << full;
        // The far corner of the size the game is told is really there to draw into.
        EXPECT_TRUE(clearedAt(w - 1, h - 1)) << full;
    }
    window.reset();
    unsetenv("DISPLAY");
}

}  // namespace
}  // namespace vr
