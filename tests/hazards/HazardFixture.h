#pragma once
// A bare scene for the hazard behaviours: the runner (an object tagged "Player") at the origin,
// a scripted random stream and a fixed frame time. Behaviours are added to objects built here
// and started the way content starts them.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Clock.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/Headless.h"

namespace vr::testing {

class HazardFixture : public ::testing::Test {
protected:
    Runtime rt;
    ScriptedRandom* rnd = nullptr;
    Scene* scene = nullptr;
    SceneObject* player = nullptr;
    std::vector<std::unique_ptr<Template>> templates;

    void SetUp() override {
        auto r = std::make_unique<ScriptedRandom>();
        rnd = r.get();
        rt.setRandom(std::move(r));
        testing_support::setUpHeadless(rt, {.frameTime = 0.1, .emptyScene = "Hazards"});
        scene = &rt.scene();
        player = &scene->create("Player");
        player->setTag("Player");
    }

    void setFrameTime(double seconds) { rt.clock().setFixedFrameTime(seconds); }
    void frames(int n) { testing_support::stepFrames(rt, n); }

    // An object at `at` carrying behaviour B, configured by `configure` before it starts.
    template <class B, class F>
    B& place(Vec3 at, F&& configure, const std::string& name = "Hazard") {
        SceneObject& o = scene->create(name);
        o.setLocalPosition(at);
        B& b = o.add<B>();
        configure(b);
        scene->start(o);
        return b;
    }
    template <class B>
    B& place(Vec3 at) {
        return place<B>(at, [](B&) {});
    }

    // A rock: a one-object template with a physics body, at the given own scale.
    TemplateRef rock(const std::string& name, Vec3 scale = Vec3(1)) {
        SceneObject& root = rt.content().prototypes().create(name);
        root.setTemplateName(name);
        root.setLocalScale(scale);
        root.add<PhysicsBody>().useGravity = false;
        auto t = std::make_unique<Template>();
        t->name = name;
        t->root = root.ref();
        templates.push_back(std::move(t));
        return templates.back().get();
    }

    int countFrom(const std::string& templateName) const {
        int n = 0;
        scene->forEachObject([&](SceneObject& o) { n += o.templateName() == templateName; });
        return n;
    }

    // The draws so far as (kind, lo, hi).
    std::vector<std::tuple<std::string, float, float>> drawBounds() const {
        std::vector<std::tuple<std::string, float, float>> out;
        for (const RandomDraw& d : rnd->draws) out.emplace_back(d.kind, d.lo, d.hi);
        return out;
    }
};

// The angle between two rotations, in degrees.
inline float degreesBetween(const Quat& a, const Quat& b) {
    const float d = std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2.0f * std::acos(d));
}

}  // namespace vr::testing
