// A lowered resolution scaled up by the X server instead of the post pass: the window shows
// the same picture, upright and in its own colours, filling the window. Runs its own Xvfb;
// skipped where there is none.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <algorithm>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "platform/app/Runtime.h"
#include "platform/content/Material.h"
#include "platform/content/MeshData.h"
#include "platform/render/GlesRenderer.h"
#include "platform/render/GlesWindow.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "tests/support/BareXServer.h"

namespace vr {
namespace {

constexpr int kWidth = 320, kHeight = 180;

// The largest of the mean absolute differences per channel.
double meanDifference(const Image& a, const Image& b) {
    double sum[3] = {0, 0, 0};
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) sum[c] += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
    const double n = double(a.rgba.size() / 4);
    return std::max({sum[0], sum[1], sum[2]}) / n;
}

// What the X window itself shows, rows bottom first like Image.
Image windowContents(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Image out;
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return out;
    XSync(info.info.x11.display, False);
    XImage* shown = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, kWidth, kHeight,
                              AllPlanes, ZPixmap);
    if (!shown) return out;
    out.width = kWidth;
    out.height = kHeight;
    out.rgba.resize(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const unsigned long px = XGetPixel(shown, x, y);
            uint8_t* o = &out.rgba[(size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4];
            o[0] = uint8_t(px >> 16);
            o[1] = uint8_t(px >> 8);
            o[2] = uint8_t(px);
            o[3] = 255;
        }
    XDestroyImage(shown);
    return out;
}

TEST(ScaledPresent, TheServerShowsTheLoweredPictureAsThePostPassWould) {
    test::BareXServer x("640x360x24");
    if (x.display.empty()) GTEST_SKIP() << "no Xvfb to run an X server";
    setenv("DISPLAY", x.display.c_str(), 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    WindowDef def;
    def.width = kWidth;
    def.height = kHeight;
    def.vsync = false;
    def.resizable = false;
    std::string error;
    auto window = GlesWindow::open(def, error);
    if (!window) GTEST_SKIP() << error;
    // Xvfb has both extensions it needs.
    ASSERT_TRUE(window->canPresentScaled());
    auto renderer = GlesRenderer::create(*window, error);
    ASSERT_TRUE(renderer) << error;

    // A red box up left and a blue one down right before a green sky: a picture upside down,
    // mirrored or with red and blue swapped differs from it everywhere.
    Runtime rt;
    Scene& scene = rt.replaceScene(rt.makeScene("t"));
    scene.graphics().fogDensity = 0;
    scene.graphics().fogColor = {0.1f, 0.6f, 0.2f, 1};
    SceneObject& camera = scene.create("camera");
    camera.setTag("MainCamera");
    camera.add<Camera>();
    scene.start(camera);
    for (auto [position, color] : {std::pair{Vec3(-2, 1, 8), Color(0.9f, 0.1f, 0.1f, 1)},
                                   std::pair{Vec3(2.5f, -1.5f, 8), Color(0.1f, 0.2f, 0.9f, 1)}}) {
        SceneObject& o = scene.create("box");
        o.setLocalPosition(position);
        o.setLocalScale(Vec3(2.5f));
        auto m = std::make_shared<Material>();
        m->color = color;
        m->shader = Material::Shader::Unlit;
        auto& mr = o.add<MeshRenderer>();
        mr.mesh = builtinMesh("box");
        mr.setSharedMaterial(std::move(m));
        scene.start(o);
    }
    auto frame = [&](bool presentScaling) {
        window->drawableSize(rt.screen().width, rt.screen().height);
        renderer->presentScaling = presentScaling;
        renderer->draw(rt.renderFrame());
        return renderer->readFrame();
    };

    // At the window's own size there is nothing to scale.
    const Image full = frame(true);
    EXPECT_FALSE(renderer->lastFrame().scaledPresent);
    window->swap();

    rt.screen().setResolution(kWidth / 2, kHeight / 2, true);
    const Image byPost = frame(false);
    EXPECT_FALSE(renderer->lastFrame().scaledPresent);
    window->swap();
    const Image byServer = frame(true);
    EXPECT_TRUE(renderer->lastFrame().scaledPresent);
    EXPECT_EQ(renderer->lastFrame().targetWidth, kWidth / 2);
    ASSERT_EQ(byServer.width, kWidth);
    ASSERT_EQ(byServer.height, kHeight);
    EXPECT_LT(meanDifference(byServer, byPost), 3.0);
    EXPECT_LT(meanDifference(byServer, full), 6.0);
    // The red box is red in the top left, the blue one blue at the bottom right.
    const glm::u8vec4 red = byServer.at(kWidth * 36 / 100, kHeight * 36 / 100);
    const glm::u8vec4 blue = byServer.at(kWidth * 67 / 100, kHeight * 69 / 100);
    EXPECT_GT(red.x, 200);
    EXPECT_LT(red.z, 60);
    EXPECT_GT(blue.z, 200);
    EXPECT_LT(blue.x, 60);

    // The swap puts that picture on the window itself.
    window->swap();
    const Image shown = windowContents(window->sdlWindow());
    ASSERT_EQ(shown.width, kWidth);
    EXPECT_LT(meanDifference(shown, byServer), 0.5);

    renderer.reset();
    window.reset();
    unsetenv("DISPLAY");
}

}  // namespace
}  // namespace vr
