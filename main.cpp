#include <memory>
#include <utility>

#include "autoplay/Autoplayer.h"
#include "platform/app/Application.h"
#include "platform/app/MainLoop.h"

// The game's executable: the app, with the autoplayer as its input when asked for.
int main(int argc, char** argv) {
    vr::AppOptions options;
    if (auto status = vr::parseCommandLine(argc, argv, options)) return *status;
    const bool autoplay = options.autoplay;
    auto app = std::make_unique<vr::Application>(std::move(options));
    if (autoplay) app->addInputSource(vr::Autoplayer{});
    if (auto status = app->start()) return *status;
    return vr::runMainLoop(std::move(app));
}
