/*
 * Keeps the track going as a chain of segments, each of which clones the next from the run
 * record's Platform template and then destroys itself. Creation fills the segment through
 * populate, which walks the kGroups table and parents every item to the segment, so that the items
 * go when it goes. Both steps reach the run record through target, which whenCreated must set
 * before the first tick.
 */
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
    // A segment at z 100 is recycled once the player reaches z 175, and its successor is placed at
    // z 500 with the same x and y.
    const float behind = pz - s.z;
    if (!(behind >= kRecycleDistance)) return;  // also stops when it is not a number
    if (IsBehind) return;
    // Set before the clone, so that another tick on this segment cannot add a second successor.
    IsBehind = true;
    PlayerScriptPlatformer& run = target->get<PlayerScriptPlatformer>();
    if (!run.templates.Platform) failContent("the run record's Platform is not set");
    scene().clone(*run.templates.Platform, {s.x, s.y, s.z + kSuccessorStep}, object().rotation());
    object().destroy();
}

namespace {
// The scatter groups in the order they are placed; `count` is the index of the group's count
// among the seven drawn first.
struct GroupRule {
    const char* name;
    std::vector<TemplateRef> RunTemplates::*list;
    int count;
    float height;
    bool scaled;
    int sizeMin, sizeMax;  // inclusive
    bool isTree;
};
// The row order is the placing order, while `count` follows the order of the draws: Trees come
// last here but use count 0, the first draw. Clouds use the fourth count, hang 25 above the
// segment and get a scale of 2, 3 or 4.
const GroupRule kGroups[] = {
    {"Obstacles", &RunTemplates::Obstacles, 4, 1.2f, true, 1, 3, false},
    {"GroundObjects", &RunTemplates::GroundObjects, 6, 0, false, 0, 0, false},
    {"RandomObjects", &RunTemplates::RandomObjects, 5, 0, false, 0, 0, false},
    {"Flowers", &RunTemplates::Flowers, 1, 1.2f, true, 2, 4, false},
    {"Environment", &RunTemplates::Environment, 2, 0, true, 1, 3, false},
    {"Clouds", &RunTemplates::Clouds, 3, 25, true, 2, 4, false},
    {"Trees", &RunTemplates::Trees, 0, 0, true, 1, 3, true},
};
constexpr float kScatter = 30;
}  // namespace

void Platformer::populate(PlayerScriptPlatformer& run) {
    RandomStream& rnd = random();
    TheChosenTree = run.dressing.ChosenTree;
    // Seven counts, always drawn, in this order (both ends included): trees, flowers,
    // environment, clouds, obstacles, random objects, ground objects.
    const int counts[7] = {rnd.range(3, 6), rnd.range(2, 10), rnd.range(1, 3), rnd.range(2, 5),
                           rnd.range(2, 4), rnd.range(0, 3),  rnd.range(1, 3)};
    // The first segment stays empty, yet it has taken its seven draws and its tree kind by now, so
    // the random stream has moved on by those draws.
    if (FirstPlatformer) return;

    for (const GroupRule& g : kGroups) {
        const std::vector<TemplateRef>& list = run.templates.*g.list;
        for (int n = 0; n < counts[g.count]; ++n) {
            // The order of draws for an item is size, template, dx, dz. Unscaled groups skip the
            // size and trees skip the template, since the run has one tree kind. Reordering these
            // lines changes the track that a given random sequence yields.
            if (g.scaled) ObstacleSize = rnd.range(g.sizeMin, g.sizeMax + 1);
            TemplateRef tmpl = g.isTree ? at(list, TheChosenTree, g.name)
                                        : at(list, rnd.range(0, int(list.size())), g.name);
            const Vec3 p = object().position();
            const float dx = rnd.range(-kScatter, kScatter);
            const float dz = rnd.range(-kScatter, kScatter);
            // ObstacleSize and DummyObject hold only the latest item's values; each pass
            // overwrites them.
            DummyObject =
                scene().clone(*tmpl, {p.x + dx, p.y + g.height, p.z + dz}, object().rotation());
            SceneObject& item = *DummyObject;
            if (g.scaled) item.setLocalScale(Vec3(float(ObstacleSize)));
            if (g.isTree) item.get<MeshRenderer>().setSharedMaterial(run.dressing.ChosenTreeMat);
            item.setParent(&object(), true);
        }
    }
}

}  // namespace vr
