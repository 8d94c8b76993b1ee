#include <memory>
#include <utility>
#if defined(__GLIBC__)  // known once a standard header is in
#include <malloc.h>
#endif

#include "autoplay/Autoplayer.h"
#include "platform/app/Application.h"
#include "platform/app/MainLoop.h"
#include "platform/app/Runtime.h"

// The game's executable: the application, with the autoplayer as its input when asked for. This
// is the one place the game meets the application; everywhere else the game knows it only as
// its host (platform/scene/GameHost.h).
int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Large blocks (vertex, pixel and sample buffers) get pages of their own, given back whole
    // when freed. Left to itself the allocator raises this threshold each time such a block is
    // freed, after which they land in the heap, leave holes among the small objects that stay,
    // and raise the trim threshold with them: the heap then keeps megabytes it no longer uses.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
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
