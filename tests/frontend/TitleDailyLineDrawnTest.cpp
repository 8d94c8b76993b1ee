// The title's daily line as the renderer draws it, on a landscape and a portrait window: it
// changes the picture inside its panel and nowhere else. With VR_RENDER_SHOTS=DIR the pictures
// are written there, to be looked at.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "frontend/AttractMode.h"
#include "platform/app/Runtime.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/GlesRenderer.h"
#include "platform/render/GlesWindow.h"
#include "platform/render/OverlayPass.h"
#include "platform/render/SceneComponents.h"
#include "platform/render/Screenshot.h"
#include "platform/scene/Scene.h"
#include "platform/ui/ScreenLayout.h"
#include "run/DailyRun.h"
#include "tests/support/FakeRunPlays.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

// Renders the title scene twice in an offscreen window, once with the daily line's text and once
// with it cleared, and compares the two pictures pixel by pixel. A kept daily run and some records
// are stored first so that the scene has a line to show. The differing pixels are then checked
// against the panel rectangle that the text layout gives for the same line and screen size. The
// test runs once for each window shape.
struct WindowShape {
    int width, height;
    const char* name;
};

class TitleDailyLineDrawn : public ::testing::TestWithParam<WindowShape> {};

TEST_P(TitleDailyLineDrawn, TheLineIsDrawnInsideItsPanelOnly) {
    const WindowShape shape = GetParam();
    // SDL reads this hint when its video starts, so it has to be set before the window is opened.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    WindowDef def;
    def.width = shape.width;
    def.height = shape.height;
    def.vsync = false;
    std::string error;
    std::unique_ptr<GlesWindow> window = GlesWindow::open(def, error);
    std::unique_ptr<GlesRenderer> renderer =
        window ? GlesRenderer::create(*window, error) : nullptr;
    // The renderer is also null when the window failed to open, so this one check covers both, and
    // a machine without offscreen GLES skips the test instead of failing it.
    if (!renderer) GTEST_SKIP() << "no offscreen GLES 3 context: " << error;

    Runtime rt;
    testing_support::FakeRunPlays plays(rt);
    KeptRun daily;
    daily.kind = RunKind::Daily;
    daily.date = todayUtc();
    daily.result = RunResult{true, 1, 10, 52.5, 431.6};
    daily.replay = {1, 2, 3};
    ASSERT_TRUE(plays.runs.keep(daily));
    // The records above it, as a player who has run before sees them.
    rt.store().setInt("RECORDBESTLEVEL", 4);
    rt.store().setInt("RECORDOBSTACLES", 57);
    rt.store().setInt("RECORDRUNS", 12);
    // The size comes from the window's drawable, which can differ from the size asked for; the
    // layout and the picture comparison below both rely on it.
    window->drawableSize(rt.screen().width, rt.screen().height);
    ASSERT_TRUE(testing_support::setUpHeadless(rt, {.frameTime = 1.0 / 60.0,
                                                    .project = true,
                                                    .input = true,
                                                    .seed = 3,
                                                    .scene = "IntroScene"}));
    rt.scene().findByPath("AttractMode")->get<AttractMode>().Seconds = 1e9f;
    testing_support::stepFrames(rt, 60);
    window->makeCurrent();

    TextDisplay& line = rt.scene().findByPath("DailyText")->get<TextDisplay>();
    // Only the start of the text is compared, so more may follow it. The distance is shown
    // rounded: 431.6 reads as 432 M.
    ASSERT_EQ(line.text.rfind("DAILY TODAY: LEVEL 1\n10 OBSTACLES, 432 M", 0), 0u) << line.text;
    const auto draw = [&] {
        renderer->draw(rt.renderFrame());
        return renderer->readFrame();
    };
    const Image with = draw();
    const std::string text = line.text;
    // No frame is stepped between the two draws, so the text is all that the test changes. It is
    // put back afterwards because the layout below must measure the line that was drawn.
    line.text.clear();
    const Image without = draw();
    line.text = text;
    if (const char* dir = std::getenv("VR_RENDER_SHOTS"))
        writePng(std::string(dir) + "/title-daily-" + shape.name + ".png", with);

    std::string fontError;
    const std::unique_ptr<FontAtlas> font = FontAtlas::load(FontAtlas::kDefaultFont, 64, fontError);
    ASSERT_NE(font, nullptr) << fontError;
    const Vec2 size(float(rt.screen().width), float(rt.screen().height));
    const ScreenRect panel = layoutText(*font, line, size, screenShape(rt.screen())).panel;
    ASSERT_EQ(with.width, rt.screen().width);
    int changed = 0, outside = 0;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x) {
            if (with.at(x, y) == without.at(x, y)) continue;
            ++changed;
            // A pixel's width of slack for the panel's filtered edge.
            const bool in = x >= panel.min.x - 1 && x <= panel.min.x + panel.size.x + 1 &&
                            y >= panel.min.y - 1 && y <= panel.min.y + panel.size.y + 1;
            // Adds one for a changed pixel beyond the slack: with a panel from x 100 and 200 wide,
            // x from 99 to 301 still counts as inside.
            outside += !in;
        }
    // Without this a line that was never drawn would pass, as no pixel would change outside
    // either. A panel of 300 by 80 needs more than 12000 changed pixels.
    EXPECT_GT(changed, int(panel.size.x * panel.size.y) / 2) << "the panel and its text show";
    EXPECT_EQ(outside, 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TitleDailyLineDrawn,
                         ::testing::Values(WindowShape{960, 540, "960x540"},
                                           WindowShape{540, 960, "540x960"}),
                         [](const ::testing::TestParamInfo<WindowShape>& info) {
                             // Every shape other than 960x540 is named Portrait, and test names
                             // must be unique, so a third shape needs a name of its own here.
                             return std::string(info.param.name) == "960x540" ? "Landscape"
                                                                              : "Portrait";
                         });

}  // namespace
}  // namespace vr::testing
