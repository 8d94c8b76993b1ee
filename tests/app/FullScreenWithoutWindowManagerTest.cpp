// Full screen on an X server with no window manager (a bare kiosk or TV box): the window must
// really cover the display, not only tell the game it does. Runs its own Xvfb; skipped where
// there is none.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/render/GlesWindow.h"
#include "tests/support/BareXServer.h"

namespace vr {
namespace {

using test::BareXServer;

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
