#include <memory>
#include <utility>

#include "autoplay/Autoplayer.h"
#include "platform/app/Application.h"
#include "platform/app/MainLoop.h"
#include "platform/app/Runtime.h"

// The game's executable: the application, with the autoplayer as its input when asked for. This
// is the one place the game meets the application; everywhere else the game knows it only as
// its host (platform/scene/GameHost.h).
int main(int argc, char** argv) {
    vr::AppOptions options;
    if (auto status = vr::parseCommandLine(argc, argv, options)) return *status;
    const bool autoplay = options.autoplay;
    auto app = std::make_unique<vr::Application>(std::move(options));
    // Before each step it works the runtime's input, reading the scene and the advert card.
    if (autoplay)
        app->addInputSource([play = vr::Autoplayer{}](vr::Runtime& rt) mutable {
            play(rt.scene(), rt.input(), rt.ads());
        });
    if (auto status = app->start()) return *status;
    return vr::runMainLoop(std::move(app));
}
