#pragma once
// A behaviour that records every call the runtime makes to it, for tests of the frame order and
// of the lifecycle. Hooks let a test make it act (clone, destroy, schedule) at a given moment.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Schema.h"
#include "tests/support/Headless.h"

namespace vr::testing_support {

class CallProbe : public BehaviourOf<CallProbe> {
public:
    static constexpr const char* kTypeName = "CallProbe";
    static const BehaviourType* registeredType;

    std::string label;
    int count = 0;
    ObjectRef target;
    // Counted whether or not there is a log (objects made by content have none).
    int ticks = 0, pings = 0;
    // Where calls are written as "label:moment"; none when null.
    std::vector<std::string>* log = nullptr;
    using Hook = std::function<void(CallProbe&)>;
    Hook onCreated, onFirst, onTick, onPhysics;

    void whenCreated() override { note("created", onCreated); }
    void beforeFirstTick() override { note("first", onFirst); }
    void frameTick() override {
        ++ticks;
        note("tick", onTick);
    }
    void physicsTick() override { note("physics", onPhysics); }
    void triggerEntered(Collider& other) override {
        note(("entered " + other.object().name()).c_str(), {});
    }
    // Logged only where a test asks, so the lifecycle tests' logs stay as they are.
    bool logEnabling = false;
    bool logMenuTicks = false;
    void menuTick(float) override {
        if (logMenuTicks) note("menu", {});
    }
    void whenEnabled() override {
        if (logEnabling) note("enabled", {});
    }
    void whenDisabled() override {
        if (logEnabling) note("disabled", {});
    }
    void Ping() {
        ++pings;
        note("Ping", {});
    }
    void Pong() { note("Pong", {}); }
    void Pang() { note("Pang", {}); }

private:
    void note(const char* moment, const Hook& hook) {
        if (log) log->push_back(label + ":" + moment);
        // A copy, so a hook may replace itself.
        if (!hook) return;
        const Hook call = hook;
        call(*this);
    }
};

// A runtime with an empty live scene and a fixed frame time of one physics step.
class SceneTest : public ::testing::Test {
protected:
    SceneTest() {
        setUpHeadless(rt, {.frameTime = 0.02, .emptyScene = "test"});
        scene = &rt.scene();
    }

    // An object carrying a probe (not started: call scene->start for "when created").
    CallProbe& probe(Scene& s, const std::string& label, SceneObject* parent = nullptr) {
        SceneObject& o = s.create(label, parent);
        CallProbe& p = o.add<CallProbe>();
        p.label = label;
        p.log = &log;
        return p;
    }
    CallProbe& probe(const std::string& label, SceneObject* parent = nullptr) {
        return probe(*scene, label, parent);
    }
    CallProbe& started(const std::string& label) {
        CallProbe& p = probe(label);
        scene->start(p.object());
        return p;
    }
    // Steps frames, each marked in the log as "frame N".
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            log.push_back("frame " + std::to_string(rt.frameNumber() + 1));
            stepFrames(rt, 1);
        }
    }
    // The log from the marker `from` (inclusive) up to the next frame marker.
    std::vector<std::string> frameLog(int frame) const {
        std::vector<std::string> out;
        const std::string mark = "frame " + std::to_string(frame);
        bool in = false;
        for (const auto& l : log) {
            if (l.rfind("frame ", 0) == 0) {
                if (in) break;
                in = l == mark;
                continue;
            }
            if (in) out.push_back(l);
        }
        return out;
    }

    Runtime rt;
    Scene* scene = nullptr;
    std::vector<std::string> log;
};

}  // namespace vr::testing_support
