#pragma once
// What the run clones: the track's segments, the dressing groups a segment scatters, and the
// effects and projectiles of contacts and tosses. The scene gives them all.
#include <vector>

#include "platform/scene/Assets.h"

namespace vr {

struct RunTemplates {
    std::vector<TemplateRef> newPlatformer;
    TemplateRef HurtObject = nullptr;
    TemplateRef Bullet = nullptr;
    std::vector<TemplateRef> BigFire;  // at least 1
    TemplateRef Platform = nullptr;
    // The segment the run starts on, at z = 0; Platform where the scene sets none. The run scene
    // gives one that places nothing, so that the first seconds are clear.
    TemplateRef FirstPlatform = nullptr;
    TemplateRef RunPuffObject = nullptr;
    std::vector<TemplateRef> Environment;
    std::vector<TemplateRef> Trees;  // at least 1
    std::vector<TemplateRef> GroundObjects;
    std::vector<TemplateRef> Obstacles;
    std::vector<TemplateRef> Flowers;
    std::vector<TemplateRef> RandomObjects;
    std::vector<TemplateRef> Clouds;
    std::vector<TemplateRef> Projectiles;  // at least 1
};

}  // namespace vr
