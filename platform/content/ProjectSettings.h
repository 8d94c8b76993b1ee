#pragma once
// The project's settings, read from content/project.json.
#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace vr {

// One full-screen card of the house adverts: the game's own tips and controls.
struct AdCard {
    std::string title;
    std::string text;
};

struct ProjectSettings {
    std::string launchScene = "SampleScene";
    // The scene a run plays in: each load of it is a run, recorded from its start.
    std::string runScene = "SampleScene";
    float physicsStep = 0.02f;
    Vec3 gravity{0, -9.81f, 0};
    float maxFrameTime = 1.0f / 3.0f;
    // How long the scene loader's loading screen stays up, in game seconds, before the loaded
    // scene takes over. Building a scene takes one frame; without this the screen would flicker.
    float loadingScreenSeconds = 0.25f;
    // Web addresses the game may hand to the system; only https:// ones are ever opened.
    std::map<std::string, std::string> urls;
    // The ad-unit identifier of the interstitial adverts: the network's prefix, a publisher
    // number, a slash and a unit number (checked at load).
    std::string adUnitId;
    // How long a house advert takes to arrive, in game seconds.
    float adLoadSeconds = 1.5f;
    // What the house adverts show, in turn.
    std::vector<AdCard> adCards;
};

}  // namespace vr
