#include "platform/app/MainLoop.h"

#include "platform/app/Application.h"

#ifndef __EMSCRIPTEN__  // the browser's loop is in MainLoopWeb.cpp

#include <thread>

namespace vr {

int runMainLoop(std::unique_ptr<Application> app) {
    // Between frames is the one place the game rests (Application::restUntil).
    while (app->frame())
        if (const auto until = app->restUntil()) std::this_thread::sleep_until(*until);
    return app->finish();
}

}  // namespace vr

#endif
