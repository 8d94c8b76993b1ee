#include "platform/app/MainLoop.h"

#include "platform/app/Application.h"

#ifndef __EMSCRIPTEN__  // the browser's loop is in MainLoopWeb.cpp

namespace vr {

int runMainLoop(std::unique_ptr<Application> app) {
    while (app->frame()) {
    }
    return app->finish();
}

}  // namespace vr

#endif
