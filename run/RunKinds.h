#pragma once
// How the run now playing is played, as the game asks it: the runtime says through RunPlays,
// and a scene without one (built in a test, or by a host that keeps no runs) plays the
// player's own run. Only the player's own run changes the stored progress: a daily run leaves
// the level and the records alone. A play-back plays exactly as the run it recorded did (its
// progress and options are copies the runtime holds in memory, so the player's own are never
// touched), and only the REPLAY mark tells it apart.
#include "platform/scene/RunPlays.h"

namespace vr {

class Scene;

RunPlays* runPlaysOf(const Scene& scene);
RunKind runKindOf(const Scene& scene);
bool playingBack(const Scene& scene);
// The kind of run being played, a play-back counted as the run it recorded: Play or Daily.
RunKind playedAs(const Scene& scene);
// The run may write the level and the records: the player's own run only.
bool runKeepsProgress(const Scene& scene);

}  // namespace vr
