#pragma once
// The one main loop of the game, for every platform: it calls Application::frame() until the
// game is over. On the desktop it loops here and returns the exit status; in a browser the
// page's animation callback calls the same frame() (MainLoopWeb.cpp), so this returns to the
// browser at once and the status goes to the page when the game ends.
#include <memory>

namespace vr {

class Application;

// `app` has been started.
int runMainLoop(std::unique_ptr<Application> app);

}  // namespace vr
