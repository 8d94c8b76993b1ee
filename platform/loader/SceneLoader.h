#pragma once
// The scene loader: the one way game code changes scenes. A load request returns at once; the
// current scene keeps running, under the loading screen, until the loaded scene replaces it at the
// end of a frame. That replacement ends every behaviour of the old scene, this loader included,
// and all their pending scheduled calls.
#include <string>

#include "platform/scene/Component.h"

namespace vr {

class SceneLoads;

class SceneLoader : public ComponentOf<SceneLoader> {
public:
    static constexpr const char* kTypeName = "SceneLoader";

    // Asks for the scene `name` (content/scenes/NAME.json). False when the request is ignored
    // because a load, asked for by anyone, is already under way. A scene that turns out not to
    // exist is reported when the swap is due, and the current scene goes on.
    bool load(const std::string& name);
    // Whether a load is under way (its loading screen is showing).
    bool loading() const;
    // How far the loading screen has got: from 0 at the request to 1 when the new scene takes
    // over; 1 when nothing is loading.
    float progress() const;

private:
    SceneLoads& loads() const;
};

}  // namespace vr
