// The run scene's HUD and on-screen controls, laid out on the screens the game meets: phones
// held sideways and upright, desktop windows and TVs, from 960x540 to 3840x2160. On each, no two
// HUD texts overlap, every element stays on screen, the controls keep off the runner and the
// texts, and the text is large enough to read and no larger than it needs to be.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/render/CameraView.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/OverlayPass.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/ui/OnScreenControls.h"
#include "platform/ui/ScreenLayout.h"
#include "run/PlayerScriptPlatformer.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

struct Shape {
    int width, height;
    FormFactor device;
};

const char* deviceName(FormFactor f) {
    return f == FormFactor::Tv ? "tv" : f == FormFactor::Phone ? "phone" : "desktop";
}

std::string describe(const Shape& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height) + " " + deviceName(s.device);
}

std::string describe(const ScreenRect& r) {
    return "[" + std::to_string(int(r.min.x)) + "," + std::to_string(int(r.min.y)) + " " +
           std::to_string(int(r.size.x)) + "x" + std::to_string(int(r.size.y)) + "]";
}

bool onScreen(const ScreenRect& r, Vec2 screen) {
    return r.min.x >= 0 && r.min.y >= 0 && r.min.x + r.size.x <= screen.x &&
           r.min.y + r.size.y <= screen.y;
}

ScreenRect bounds(const std::vector<Vec2>& points) {
    Vec2 lo(1e9f), hi(-1e9f);
    for (Vec2 p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo, hi - lo};
}

class ScreenShapesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        rt = new Runtime;
        ASSERT_TRUE(testing_support::setUpHeadless(*rt, {.frameTime = 1.0 / 60.0,
                                                         .project = true,
                                                         .input = true,
                                                         .seed = 5,
                                                         .scene = "SampleScene"}));
        std::string error;
        font = FontAtlas::load(FontAtlas::kDefaultFont, 64, error).release();
        ASSERT_NE(font, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete rt;
        delete font;
    }
    static Runtime* rt;
    static FontAtlas* font;

    Scene& scene() { return rt->scene(); }

    // The HUD's texts at their longest: the longest place name, three-digit counts and the
    // widest numbers the life and the power take.
    std::vector<ScreenRect> hudRects(Vec2 screen, ScreenShape shape, float* pixelSize) {
        const auto& run = scene().findWithTag("Player")->get<PlayerScriptPlatformer>();
        std::string place;
        for (const std::string& n : run.locationNames)
            if (font->measure(n, 26).x > font->measure(place, 26).x) place = n;
        const std::pair<const char*, std::string> texts[] = {
            {"LifeText", "Player : -100"},
            {"PointsText", "Power: 9999"},
            {"LevelText", "LEVEL: 99\n" + place + " : 990/990"},
            // Shown during a play-back only, over the same run.
            {"ReplayMark", "REPLAY"},
        };
        std::vector<ScreenRect> out;
        for (const auto& [tag, text] : texts) {
            // By path: the REPLAY mark is put away outside a play-back.
            TextDisplay display = scene().findByPath(tag)->get<TextDisplay>();
            display.text = text;
            const TextLayout t = layoutText(*font, display, screen, shape);
            *pixelSize = t.pixelSize;
            out.push_back(t.panel);
        }
        return out;
    }

    // Where the runner can be on screen: its body seen from every viewpoint the chase camera
    // takes (each of the run's camera vectors, leaning either way, raised for a jump, lowered
    // for a throw or a hurt, and rolled with a lean).
    ScreenRect runnerArea(Vec2 screen) {
        SceneObject& player = *scene().findWithTag("Player");
        const auto& run = player.get<PlayerScriptPlatformer>();
        SceneObject& camera = *run.camera.MainCamera;
        const Vec3 aim = run.camera.LookAtTarget->position();
        const Vec3 feet = player.position();
        std::vector<Vec2> seen;
        for (Vec3 v : run.camera.PlayerCameraVectors)
            for (Vec3 nudge :
                 {Vec3(0), Vec3(1.5f, 0, 0), Vec3(-1.5f, 0, 0), Vec3(0, 2, 0), Vec3(0, -2, 0)})
                for (float roll : {0.0f, 20.0f, -20.0f}) {
                    camera.setLocalPosition(v + nudge);
                    camera.lookAt(aim, kUp);
                    const Vec3 e = eulerFromQuat(camera.rotation());
                    camera.setRotation(quatFromEuler({e.x, e.y, roll}));
                    const CameraView view(camera, camera.get<Camera>(), screen.x / screen.y);
                    for (float x : {-0.4f, 0.4f})
                        for (float y : {0.0f, 1.8f})
                            for (float z : {-0.4f, 0.4f}) {
                                const Vec3 ndc = view.project(feet + Vec3(x, y, z));
                                seen.push_back(
                                    {(ndc.x + 1) * 0.5f * screen.x, (1 - ndc.y) * 0.5f * screen.y});
                            }
                }
        return bounds(seen);
    }
};
Runtime* ScreenShapesTest::rt = nullptr;
FontAtlas* ScreenShapesTest::font = nullptr;

const Shape kShapes[] = {
    {960, 540, FormFactor::Phone},   {960, 540, FormFactor::Desktop},
    {540, 960, FormFactor::Phone},   {1920, 1080, FormFactor::Desktop},
    {1920, 1080, FormFactor::Tv},    {3840, 2160, FormFactor::Desktop},
    {3840, 2160, FormFactor::Tv},    {1080, 2340, FormFactor::Phone},
    {2340, 1080, FormFactor::Phone}, {1024, 768, FormFactor::Desktop},
};

TEST_F(ScreenShapesTest, HudTextsNeitherOverlapNorLeaveTheScreenAndReadAtEveryShape) {
    for (const Shape& s : kShapes) {
        const Vec2 screen(float(s.width), float(s.height));
        const ScreenShape shape = screenShape(screen, s.device);
        float pixelSize = 0;
        const std::vector<ScreenRect> hud = hudRects(screen, shape, &pixelSize);
        for (size_t i = 0; i < hud.size(); ++i) {
            EXPECT_TRUE(onScreen(hud[i], screen))
                << describe(s) << " text " << i << describe(hud[i]);
            for (size_t j = i + 1; j < hud.size(); ++j)
                EXPECT_FALSE(hud[i].overlaps(hud[j]))
                    << describe(s) << " texts " << i << describe(hud[i]) << " and " << j
                    << describe(hud[j]);
        }
        // Readable on a phone in the hand (at least 24 px, 4.5 % of the shorter side), and
        // from across the room on a TV (6 %); never so large that the texts crowd the picture.
        const float shorter = std::min(screen.x, screen.y);
        const float least = shape == ScreenShape::Tv ? 0.06f : 0.045f;
        EXPECT_GE(pixelSize, std::max(24.0f, least * shorter)) << describe(s);
        EXPECT_LE(pixelSize, 0.075f * shorter) << describe(s);
    }
}

TEST_F(ScreenShapesTest, TheControlsKeepOffTheRunnerAndTheTextsAndStayOnScreen) {
    std::vector<const OnScreenControl*> controls;
    scene().forEachLive<OnScreenControl>([&](OnScreenControl& c) { controls.push_back(&c); });
    // The stick, the jump button and the pause button.
    ASSERT_EQ(controls.size(), 3u);
    for (const Shape& s : kShapes) {
        Screen screen;
        screen.width = s.width;
        screen.height = s.height;
        screen.formFactor = s.device;
        const Vec2 size(float(s.width), float(s.height));
        const ScreenRect runner = runnerArea(size);
        float pixelSize = 0;
        const std::vector<ScreenRect> hud = hudRects(size, screenShape(screen), &pixelSize);
        std::vector<ScreenRect> placed;
        for (const OnScreenControl* c : controls) {
            const ScreenRect r = c->pixelRect(screen);
            EXPECT_TRUE(onScreen(r, size)) << describe(s) << describe(r);
            EXPECT_FALSE(r.overlaps(runner))
                << describe(s) << " control " << describe(r) << " runner " << describe(runner);
            for (const ScreenRect& t : hud)
                EXPECT_FALSE(r.overlaps(t)) << describe(s) << describe(r) << describe(t);
            for (const ScreenRect& o : placed)
                EXPECT_FALSE(r.overlaps(o)) << describe(s) << describe(r) << describe(o);
            placed.push_back(r);
        }
    }
}

TEST_F(ScreenShapesTest, TheBannersFitEveryScreen) {
    for (const Shape& s : kShapes) {
        const Vec2 screen(float(s.width), float(s.height));
        const ScreenShape shape = screenShape(screen, s.device);
        for (const char* name : {"YouWin", "YouLose", "NewBest"}) {
            const SceneObject* banner = scene().findByPath(name);
            ASSERT_NE(banner, nullptr) << name;
            const ScreenImage& image = banner->get<ScreenImage>();
            const ScreenRect r = placeOnScreen(image.place, image.size, screen, shape);
            EXPECT_TRUE(onScreen(r, screen)) << describe(s) << " " << name << describe(r);
            const float caption =
                image.textSize * screenScale(screen) * image.place.on(shape).scale;
            EXPECT_LE(
                font->measure(image.text.empty() ? "NEW BEST: LEVEL 99" : image.text, caption).x,
                r.size.x)
                << describe(s) << " " << name;
        }
    }
}

}  // namespace
}  // namespace vr::testing
