#include "track/Platformer.h"

#include <cmath>

#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {

VR_BEHAVIOUR(Platformer, s) {
    s.internal("target", &Platformer::target)
        .internal("ObstacleSize", &Platformer::ObstacleSize)
        .internal("DummyObject", &Platformer::DummyObject)
        .internal("TheChosenTree", &Platformer::TheChosenTree)
        .field("FirstPlatformer", &Platformer::FirstPlatformer)
        .internal("IsBehind", &Platformer::IsBehind);
}

void Platformer::whenCreated() {
    target = findWithTag("Player");
    populate(target->get<PlayerScriptPlatformer>());
}

void Platformer::frameTick() {
    const float pz = target->position().z;
    const Vec3 s = object().position();
    const float behind = pz - s.z;
    if (!(behind >= kRecycleDistance)) return;  // also stops when it is not a number
    if (IsBehind) return;
    IsBehind = true;
    PlayerScriptPlatformer& run = target->get<PlayerScriptPlatformer>();
    if (!run.Platform) failContent("the run record's Platform is not set");
    scene().clone(*run.Platform, {s.x, s.y, s.z + kSuccessorStep}, object().rotation());
    object().destroy();
}

namespace {
// The scatter groups in the order they are placed.
enum class Group { Obstacles, GroundObjects, RandomObjects, Flowers, Environment, Clouds, Trees };
struct GroupRule {
    Group group;
    const char* name;
    float height;
    bool scaled;
    int sizeMin, sizeMax;  // inclusive
};
constexpr GroupRule kGroups[] = {
    {Group::Obstacles, "Obstacles", 1.2f, true, 1, 3},
    {Group::GroundObjects, "GroundObjects", 0, false, 0, 0},
    {Group::RandomObjects, "RandomObjects", 0, false, 0, 0},
    {Group::Flowers, "Flowers", 1.2f, true, 2, 4},
    {Group::Environment, "Environment", 0, true, 1, 3},
    {Group::Clouds, "Clouds", 25, true, 2, 4},
    {Group::Trees, "Trees", 0, true, 1, 3},
};
constexpr float kScatter = 30;
}  // namespace

void Platformer::populate(PlayerScriptPlatformer& run) {
    RandomStream& rnd = random();
    TheChosenTree = run.ChosenTree;
    // Seven counts, always drawn, in this order (both ends included).
    const int trees = rnd.range(3, 6);
    const int flowers = rnd.range(2, 10);
    const int environment = rnd.range(1, 3);
    const int clouds = rnd.range(2, 5);
    const int obstacles = rnd.range(2, 4);
    const int randomObjects = rnd.range(0, 3);
    const int groundObjects = rnd.range(1, 3);
    if (FirstPlatformer) return;

    for (const GroupRule& g : kGroups) {
        const std::vector<TemplateRef>* list = nullptr;
        int count = 0;
        switch (g.group) {
            case Group::Obstacles: list = &run.Obstacles, count = obstacles; break;
            case Group::GroundObjects: list = &run.GroundObjects, count = groundObjects; break;
            case Group::RandomObjects: list = &run.RandomObjects, count = randomObjects; break;
            case Group::Flowers: list = &run.Flowers, count = flowers; break;
            case Group::Environment: list = &run.Environment, count = environment; break;
            case Group::Clouds: list = &run.Clouds, count = clouds; break;
            case Group::Trees: list = &run.Trees, count = trees; break;
        }
        for (int n = 0; n < count; ++n) {
            if (g.scaled) ObstacleSize = rnd.range(g.sizeMin, g.sizeMax + 1);
            TemplateRef tmpl = g.group == Group::Trees
                                   ? at(*list, TheChosenTree, g.name)
                                   : at(*list, rnd.range(0, int(list->size())), g.name);
            const Vec3 p = object().position();
            const float dx = rnd.range(-kScatter, kScatter);
            const float dz = rnd.range(-kScatter, kScatter);
            DummyObject = scene().clone(*tmpl, {p.x + dx, p.y + g.height, p.z + dz}, object().rotation());
            SceneObject& item = *DummyObject;
            if (g.scaled) item.setLocalScale(Vec3(float(ObstacleSize)));
            if (g.group == Group::Trees) item.get<MeshRenderer>().setSharedMaterial(run.ChosenTreeMat);
            item.setParent(&object(), true);
        }
    }
}

}  // namespace vr
