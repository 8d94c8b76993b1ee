// The foundation's hot paths: one frame of many behaviours, and cloning plus destroying a
// template tree the size of a track segment. Goals on one core: a frame of 1,000 trivial
// behaviours under 20 us, one clone-and-destroy of 30 objects under 50 us.
#include <benchmark/benchmark.h>

#include "platform/app/Runtime.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Schema.h"
#include "tests/support/Headless.h"

namespace vr {
namespace {

class BenchTicker : public BehaviourOf<BenchTicker> {
public:
    static constexpr const char* kTypeName = "BenchTicker";
    static const BehaviourType* registeredType;
    int ticks = 0;
    float speed = 1;
    ObjectRef other;
    void frameTick() override { ++ticks; }
};
VR_BEHAVIOUR(BenchTicker, s) {
    s.field("speed", &BenchTicker::speed).field("other", &BenchTicker::other);
}

void BM_FrameWith1000Behaviours(benchmark::State& state) {
    Runtime rt;
    testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60, .emptyScene = "bench"});
    Scene& scene = rt.scene();
    for (int i = 0; i < 1000; ++i) {
        SceneObject& o = scene.create("o" + std::to_string(i));
        o.add<BenchTicker>();
        scene.start(o);
    }
    testing_support::stepFrames(rt, 1);
    for (auto _ : state) rt.step(0);
    state.counters["behaviours"] = 1000;
}
BENCHMARK(BM_FrameWith1000Behaviours)->Unit(benchmark::kMicrosecond);

// Root, 4 branches of 6 leaves, 1 extra leaf: 30 objects, each with a behaviour that refers to
// its parent, every third with a light.
Template makeSegment(Scene& prototypes) {
    int made = 0;
    auto add = [&](SceneObject* parent) -> SceneObject& {
        SceneObject& o = prototypes.create("part" + std::to_string(made), parent);
        o.setLocalPosition({float(made), 0, 1});
        BenchTicker& b = o.add<BenchTicker>();
        if (parent) b.other = parent->ref();
        if (made % 3 == 0) o.add<Light>();
        ++made;
        return o;
    };
    SceneObject& root = add(nullptr);
    root.setTag("Segment");
    for (int i = 0; i < 4; ++i) {
        SceneObject& branch = add(&root);
        for (int j = 0; j < 6; ++j) add(&branch);
    }
    add(&root);
    return Template{"Segment", root.ref()};
}

void BM_CloneAndDestroy30ObjectTemplate(benchmark::State& state) {
    Runtime rt;
    Scene prototypes(rt.sceneServices(), "prototypes", false);
    const Template segment = makeSegment(prototypes);
    testing_support::setUpHeadless(rt, {.emptyScene = "bench"});
    Scene& scene = rt.scene();
    // Some company, as in a running scene.
    for (int i = 0; i < 200; ++i) scene.start(scene.create("other"));
    for (auto _ : state) {
        const ObjectRef r = scene.clone(segment, {0, 0, 400}, Quat(1, 0, 0, 0));
        r->destroy();
        scene.endOfFrame();
        benchmark::DoNotOptimize(r);
    }
    state.counters["objects"] = double(scene.objectCount());
}
BENCHMARK(BM_CloneAndDestroy30ObjectTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vr
