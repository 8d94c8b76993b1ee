/*
 * Works out how the current run is played from the scene's RunPlays service, falling back to the
 * player's own run when there is none.
 */
#include "run/RunKinds.h"

#include "platform/scene/Scene.h"

namespace vr {

RunPlays* runPlaysOf(const Scene& scene) {
    return scene.services().find<RunPlays>();
}

RunKind runKindOf(const Scene& scene) {
    const RunPlays* plays = runPlaysOf(scene);
    return plays ? plays->runKind() : RunKind::Play;
}

bool playingBack(const Scene& scene) {
    const RunKind kind = runKindOf(scene);
    return kind == RunKind::Replay || kind == RunKind::Attract;
}

RunKind playedAs(const Scene& scene) {
    if (!playingBack(scene)) return runKindOf(scene);
    // The pointer cannot be null here, since playingBack is true only when the service was found.
    return runPlaysOf(scene)->dailyDate().empty() ? RunKind::Play : RunKind::Daily;
}

bool runKeepsProgress(const Scene& scene) {
    return playedAs(scene) == RunKind::Play;
}

}  // namespace vr
