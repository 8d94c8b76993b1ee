// The window backend through its loop interface on the offscreen driver: pause while the
// player is away, quit on close, screenshots.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>  // the implementation lives in libstb

#include <filesystem>

#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/content/MeshData.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"

namespace vr {
namespace {

struct WindowBackendTest : ::testing::Test {
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        options.width = 320;
        options.height = 180;
        options.vsync = false;
        options.mute = true;
        options.noBrowser = true;
    }
    // Null (and the test skipped by the caller) where the offscreen driver cannot run. Opened
    // as Application::start() does it, with no content to wait for.
    std::unique_ptr<AppBackend> open() {
        auto b = makeWindowBackend(rt, options, error);
        if (!b || !b->prepare(error)) return nullptr;
        b->attach(rt);
        return b;
    }
    static void pushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    Runtime rt;
    AppOptions options;
    std::string error;
};

TEST_F(WindowBackendTest, PausesTheGameWhileTheWindowIsAwayAndQuitsOnClose) {
    auto backend = open();
    if (!backend) GTEST_SKIP() << "no offscreen GLES 3 window: " << error;
    EXPECT_NE(rt.renderer(), nullptr);
    struct Step {
        Uint8 event;
        bool paused;
    };
    const Step steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, true},
        {SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {SDL_WINDOWEVENT_MINIMIZED, true},
        {SDL_WINDOWEVENT_FOCUS_GAINED, true},
        {SDL_WINDOWEVENT_RESTORED, false},
        // A hidden page (a browser tab left for another) is away too.
        {SDL_WINDOWEVENT_HIDDEN, true},
        {SDL_WINDOWEVENT_FOCUS_GAINED, true},
        {SDL_WINDOWEVENT_SHOWN, false},
    };
    for (const Step& s : steps) {
        pushWindowEvent(s.event);
        EXPECT_TRUE(backend->poll(rt));
        EXPECT_EQ(rt.clock().isPaused(), s.paused) << int(s.event);
    }
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(backend->poll(rt));
    // With --no-browser a web address is only recorded, never handed on.
    ASSERT_TRUE(rt.urlOpener);
    EXPECT_TRUE(rt.urlOpener("https://volleyrun.example/"));
}

TEST_F(WindowBackendTest, WritesTheLastFrameUprightAndEveryNthFrame) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("vr-shots-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    options.screenshot = (dir / "last.png").string();
    options.screenshotEvery = 2;
    options.screenshotDir = (dir / "every").string();
    auto backend = open();
    if (!backend) GTEST_SKIP() << "no offscreen GLES 3 window: " << error;
    Scene& s = rt.replaceScene(rt.makeScene("t"));
    rt.scene().graphics().fogColor = {0, 0, 0, 1};
    SceneObject& cam = s.create("camera");
    cam.add<Camera>();
    SceneObject& box = s.create("box");
    box.setLocalPosition({0, 1.5f, 5});  // above the middle: the picture's top half
    auto& mr = box.add<MeshRenderer>();
    mr.mesh = builtinMesh("box");
    auto red = std::make_shared<Material>();
    red->shader = Material::Shader::Unlit;
    red->color = {1, 0, 0, 1};
    mr.setSharedMaterial(red);
    s.start(cam);
    s.start(box);
    for (long long f = 1; f <= 5; ++f) {
        rt.step(1.0 / 60.0);
        backend->present(rt, f, f == 5);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "every" / "frame-000002.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "every" / "frame-000004.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "every" / "frame-000003.png"));

    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(options.screenshot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    auto redAt = [&](int y) { return px[(size_t(y) * size_t(w) + size_t(w / 2)) * 4] > 200; };
    const glm::ivec2 top(w / 2, h / 2 - int(1.5f / 5 / std::tan(glm::radians(30.0f)) * h / 2));
    EXPECT_TRUE(redAt(top.y));
    EXPECT_FALSE(redAt(h - top.y));
    stbi_image_free(px);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vr
