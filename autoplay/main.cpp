#include <utility>

#include "autoplay/Autoplayer.h"
#include "platform/app/Application.h"

// The game's executable: the app, with the autoplayer as its input when asked for.
int main(int argc, char** argv) {
    vr::AppOptions options;
    if (auto status = vr::parseCommandLine(argc, argv, options)) return *status;
    const bool autoplay = options.autoplay;
    vr::Application app(std::move(options));
    if (autoplay) app.addInputSource(vr::Autoplayer{});
    if (auto status = app.start()) return *status;
    while (app.frame()) {
    }
    return app.finish();
}
