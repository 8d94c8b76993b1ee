// A pause asked for in a scene that loaded under an advert card, before that scene has run a
// single frame, is lifted by the means the pause menu offers once the card has gone: through the
// real application, content and a data folder, headless, driven by an input script. The menu
// is made while the game stands, so it must start (and count its resume down) in paused frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"

namespace vr {
namespace {

namespace fs = std::filesystem;

// The test campaign's script: the title's Return shows the first card and starts a run; the run
// is reloaded twice by its operations, the second time under a card, and the new scene is asked
// to pause while the card is still up; every held key and button is let go at 3601.
constexpr const char* kLeadIn =
    "1418 key down return\n1672 call AnticipatedChangeLevel\n1778 pad down 15\n"
    "1779 pad down 7\n1796 pad down 0\n2237 call ChangeLevel\n2278 call PauseGame\n"
    "3601 key up return\n3601 pad up 15\n3601 pad up 7\n3601 pad up 0\n";
constexpr long long kPressAt = 3630;
constexpr int kFrames = 4200;

struct LiftCase {
    const char* name;
    // The press and release at kPressAt and two frames later; "" taps the RESUME button.
    const char* event;
};

void PrintTo(const LiftCase& c, std::ostream* os) {
    *os << c.name;
}

const LiftCase kLifts[] = {
    {"P", "key %s p"},
    {"PadStart", "pad %s 7"},
    {"PadEast", "pad %s 1"},
    {"Escape", "key %s escape"},
    {"PadBack", "pad %s 9"},
    {"RemoteBack", "key %s back"},
    {"RemoteMenu", "key %s menu"},
    {"RemotePlayPause", "key %s play pause"},
    {"TapOnResume", ""},
};

std::string pressScript(const char* event) {
    char down[64], up[64];
    std::snprintf(down, sizeof down, event, "down");
    std::snprintf(up, sizeof up, event, "up");
    return std::to_string(kPressAt) + " " + down + "\n" + std::to_string(kPressAt + 2) + " " + up +
           "\n";
}

// The centre of the text `label` as the frame's UI draws it, if it is shown.
bool shownAt(Runtime& rt, const std::string& label, Vec2& at) {
    for (const UiPrimitive& p : rt.renderFrame().ui)
        if (p.kind == UiPrimitive::Kind::Text && p.text == label) {
            at = p.rect.min + p.rect.size * 0.5f;
            return true;
        }
    return false;
}

class PauseUnderAdvert : public ::testing::TestWithParam<LiftCase> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vr-pause-card-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / SettingsStore::kFileName)
            << R"({"version":1,"values":{"CURRENTLEVEL":1}})";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_P(PauseUnderAdvert, ThePauseMenuLiftsItsPauseOnceTheCardHasGone) {
    const LiftCase& c = GetParam();
    AppOptions options;
    options.headless = true;
    options.frameTime = 0.0166667;
    options.seed = 40;
    options.dataDir = dir.string();
    options.ads = true;
    Application app(options);
    const bool tap = *c.event == '\0';
    ScriptedInput script =
        ScriptedInput::fromText(std::string(kLeadIn) + (tap ? "" : pressScript(c.event)), c.name);
    long long frame = 0;
    const Scene* seen = nullptr;
    bool loadedUnderCard = false, askedBeforeItRan = false;
    long long runningFramesOfScene = 0;
    bool pausedAtThePress = false, resumedAfterThePress = false;
    app.addInputSource([&](Runtime& rt) {
        ++frame;
        // The state the last frame left.
        if (&rt.scene() != seen) {
            seen = &rt.scene();
            loadedUnderCard = rt.pausedFor(PauseReason::Advert);
            runningFramesOfScene = 0;
        }
        if (loadedUnderCard && rt.pausedFor(PauseReason::Menu) &&
            rt.pausedFor(PauseReason::Advert) && runningFramesOfScene == 0)
            askedBeforeItRan = true;
        if (!rt.paused()) ++runningFramesOfScene;
        if (frame == kPressAt)
            pausedAtThePress = rt.pausedFor(PauseReason::Menu) && !rt.ads().cardShown();
        if (frame > kPressAt && !rt.paused()) resumedAfterThePress = true;
        script.feed(uint64_t(frame), rt.input());
        Vec2 at;
        if (tap && (frame == kPressAt || frame == kPressAt + 2) && shownAt(rt, "RESUME", at)) {
            const auto kind =
                frame == kPressAt ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
            rt.input().push({.kind = kind, .position = at});
        }
    });
    ASSERT_FALSE(app.start());
    app.runtime().reports().setQuiet(true);
    for (int f = 0; f < kFrames; ++f)
        ASSERT_TRUE(app.frame()) << "the game quit at frame " << frame;
    EXPECT_TRUE(askedBeforeItRan) << "the script no longer pauses a scene loaded under a card "
                                     "before it runs: adapt its frames";
    EXPECT_TRUE(pausedAtThePress)
        << "the menu's pause should hold, and the card be gone, at the press";
    EXPECT_TRUE(resumedAfterThePress);
    EXPECT_FALSE(app.runtime().paused());
    app.finish();
}

INSTANTIATE_TEST_SUITE_P(Means, PauseUnderAdvert, ::testing::ValuesIn(kLifts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vr
