/*
 * Lets tests draw a small scene offscreen and check the pixels that come back. The window and
 * renderer are static and shared by a suite's tests, while the runtime, scene and camera belong to
 * one test. A test builds a scene with the helpers, calls frame() to draw it and read it back,
 * then finds a pixel with pixelOf() and compares it through bytes() and near(). camera() has to
 * run before pixelOf(), which projects through the camera it stored.
 */
#pragma once
// One offscreen GLES window and renderer shared by the render tests, and small scene builders.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/app/Runtime.h"
#include "platform/content/Material.h"
#include "platform/content/MeshData.h"
#include "platform/render/GlesRenderer.h"
#include "platform/render/GlesWindow.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"

namespace vr::test {

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320, kHeight = 180;

    static void SetUpTestSuite() {
        if (window) return;
        // The offscreen driver draws through EGL with no display at all.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        WindowDef def;
        def.width = kWidth;
        def.height = kHeight;
        def.vsync = false;
        window = GlesWindow::open(def, error());
        // A failed open leaves both pointers null, so SetUp only has to check the renderer.
        if (window) renderer = GlesRenderer::create(*window, error());
    }
    static void TearDownTestSuite() {
        // The renderer was created on the window, so it goes first, while the window still exists.
        renderer.reset();
        window.reset();
    }
    void SetUp() override {
        // The skip returns from SetUp and the test body does not run, so the null scene is never
        // used.
        if (!renderer) GTEST_SKIP() << "no offscreen GLES 3 context: " << error();
        window->makeCurrent();  // other tests may have opened windows of their own
        scene = &rt.replaceScene(rt.makeScene("t"));
        Graphics& g = rt.scene().graphics();
        // Without fog or ambient light, a test can predict colours from its own materials and
        // lamps alone.
        g.fogDensity = 0;
        g.ambient = {0, 0, 0, 1};
    }

    static std::string& error() {
        static std::string e;
        return e;
    }

    // With VR_RENDER_SHOTS=DIR every frame is also written there, to be looked at.
    Image frame() {
        // As the window backend does before each frame.
        window->drawableSize(rt.screen().width, rt.screen().height);
        renderer->draw(rt.renderFrame());
        Image img = renderer->readFrame();
        if (const char* dir = std::getenv("VR_RENDER_SHOTS")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            writePng(std::string(dir) + "/" + info->name() + "-" + std::to_string(shots++) + ".png",
                     img);
        }
        return img;
    }

    // A second call replaces the camera that pixelOf() uses, but the earlier object stays in the
    // scene.
    SceneObject& camera(Vec3 position, Vec3 euler = Vec3(0)) {
        SceneObject& o = scene->create("camera");
        o.setTag("MainCamera");
        o.setLocalPosition(position);
        o.setLocalRotation(quatFromEuler(euler));
        o.add<Camera>();
        scene->start(o);
        cameraObject = &o;
        return o;
    }

    static MaterialRef material(Color color, Material::Shader shader = Material::Shader::Unlit) {
        auto m = std::make_shared<Material>();
        m->color = color;
        m->shader = shader;
        return m;
    }

    SceneObject& box(Vec3 position, MaterialRef m, Vec3 scale = Vec3(1)) {
        SceneObject& o = scene->create("box");
        o.setLocalPosition(position);
        o.setLocalScale(scale);
        auto& mr = o.add<MeshRenderer>();
        mr.mesh = builtinMesh("box");
        mr.setSharedMaterial(std::move(m));
        scene->start(o);
        return o;
    }

    // A point light at `position`, reaching `range`.
    Light& lamp(Vec3 position, float range, float intensity) {
        SceneObject& o = scene->create("lamp");
        o.setLocalPosition(position);
        Light& light = o.add<Light>();
        light.range = range;
        light.intensity = intensity;
        scene->start(o);
        return light;
    }

    // The pixel (from the top-left) where a world point lands in the window.
    glm::ivec2 pixelOf(Vec3 world) const {
        // The cast avoids integer division, which would turn 320 / 180 into 1.
        const CameraView view(*cameraObject, cameraObject->get<Camera>(), float(kWidth) / kHeight);
        const Vec3 ndc = view.project(world);
        // NDC y points up and rows count down, so y is flipped: (0.5, 0.5) lands at x = 0.75 * 320
        // = 240, y = 0.25 * 180 = 45. A point outside the view gives a pixel outside the image.
        return {int((ndc.x * 0.5f + 0.5f) * kWidth), int((0.5f - ndc.y * 0.5f) * kHeight)};
    }

    static glm::ivec4 bytes(Color c) {
        // Clamping comes first, so a channel of 1.5 becomes 255, and 0.8 becomes 204.
        return glm::ivec4(glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f));
    }
    // Compares red, green and blue only; alpha is ignored.
    static bool near(glm::u8vec4 p, glm::ivec4 expected, int tolerance = 1) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(p[i]) - expected[i]) > tolerance) return false;
        return true;
    }

    Runtime rt;
    Scene* scene = nullptr;
    SceneObject* cameraObject = nullptr;
    int shots = 0;
    static inline std::unique_ptr<GlesWindow> window;
    static inline std::unique_ptr<GlesRenderer> renderer;
};

inline std::string show(glm::u8vec4 p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           ")";
}

}  // namespace vr::test
