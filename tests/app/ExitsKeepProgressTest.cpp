// Every way out of a run keeps what the player did, through the real application, content and
// data folder, headless, driven by input scripts: an Escape or back press that closed an advert
// card or left a menu page never quits, a cleared level is kept and a lost run is not dodged by
// leaving through the pause menu, the quit key or the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/OptionsFile.h"
#include "platform/store/SettingsStore.h"
#include "run/PlayerScriptPlatformer.h"
#include "tests/support/Files.h"

namespace vr {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// How the run stands when the exit script starts.
enum class Before {
    Title,    // the title scene, from launch: the script starts at frame 1
    Running,  // a run under way: neither won nor lost
    Won,      // the win banner is up (the level's target reached)
    Lost,     // the loss banner is up (steered off the track)
};

struct ExitCase {
    const char* name;
    Before before;
    int startLevel;
    // Frames counted from the moment `before` holds; the script's own format.
    const char* script;
    int storedLevel;  // "CURRENTLEVEL" on disk once the game has ended
    bool quits;       // the game quit of itself before the frames ran out
    bool ads = true;
    bool closeWindow = false;  // the window is closed 30 frames into the script
    bool card = false;         // an advert card shows during the script
};

void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

// The pause menu's rows, top down: RESUME, RESTART LEVEL, OPTIONS, HOW TO PLAY, QUIT TO TITLE.
const ExitCase kCases[] = {
    {"EscapeClosingTheTitleCardNeverQuits", Before::Title, 1,
     "200 key down return\n202 key up return\n300 key down escape\n306 key up escape\n", 1, false,
     true, false, true},
    {"PadBackClosingTheTitleCardNeverQuits", Before::Title, 1,
     "200 key down return\n202 key up return\n300 pad down 9\n306 pad up 9\n", 1, false, true,
     false, true},
    {"EscapeClosingTheCardOfAWinKeepsTheNextLevel", Before::Won, 2,
     "70 key down escape\n76 key up escape\n", 3, false, true, false, true},
    {"EscapeOnThePauseOptionsPageGoesBack", Before::Running, 3,
     "1 key down p\n2 key up p\n10 key down down\n11 key up down\n20 key down down\n"
     "21 key up down\n30 key down return\n31 key up return\n40 key down escape\n"
     "46 key up escape\n",
     3, false},
    {"RestartDuringARunKeepsTheLevel", Before::Running, 3,
     "1 key down p\n2 key up p\n10 key down down\n11 key up down\n20 key down return\n"
     "21 key up return\n",
     3, false},
    {"TheQuitKeyDuringARunQuitsAndKeepsTheLevel", Before::Running, 3,
     "1 key down escape\n3 key up escape\n", 3, true},
    {"QuitToTitleAfterAWinKeepsTheNextLevel", Before::Won, 1,
     "1 key down p\n2 key up p\n10 key down down\n11 key up down\n14 key down down\n"
     "15 key up down\n18 key down down\n19 key up down\n22 key down down\n23 key up down\n"
     "30 key down return\n31 key up return\n",
     2, false},
    {"RestartAfterAWinKeepsTheNextLevel", Before::Won, 1,
     "1 key down p\n2 key up p\n10 key down down\n11 key up down\n20 key down return\n"
     "21 key up return\n",
     2, false},
    {"TheQuitKeyAfterAWinKeepsTheNextLevel", Before::Won, 1, "1 key down escape\n3 key up escape\n",
     2, true},
    {"ClosingTheWindowAfterAWinKeepsTheNextLevel", Before::Won, 1, "", 2, true, true, true},
    {"QuitToTitleAfterALossStoresLevelOne", Before::Lost, 3,
     "1 key down p\n2 key up p\n10 key down down\n11 key up down\n14 key down down\n"
     "15 key up down\n18 key down down\n19 key up down\n22 key down down\n23 key up down\n"
     "30 key down return\n31 key up return\n",
     1, false, false},
    {"RestartAfterALossStoresLevelOne", Before::Lost, 3,
     "1 key down p\n2 key up p\n10 key down down\n11 key up down\n20 key down return\n"
     "21 key up return\n",
     1, false, false},
    {"ThePadBackButtonAfterALossStoresLevelOne", Before::Lost, 3, "1 pad down 9\n3 pad up 9\n", 1,
     true, false},
};

class ExitsKeepProgress : public ::testing::TestWithParam<ExitCase> {
protected:
    std::optional<int> levelOnDisk() const {
        std::ifstream in(dir / SettingsStore::kFileName);
        if (!in) return std::nullopt;
        const json doc = json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc["values"].contains("CURRENTLEVEL")) return std::nullopt;
        return doc["values"]["CURRENTLEVEL"].get<int>();
    }

    testing_support::TempFolder temp{"vr-exits"};
    fs::path dir = temp.path();
};

PlayerScriptPlatformer* runOf(Runtime& rt) {
    if (rt.scene().name() != "SampleScene") return nullptr;
    SceneObject* p = rt.scene().findWithTag("Player").get();
    return p ? p->find<PlayerScriptPlatformer>() : nullptr;
}

TEST_P(ExitsKeepProgress, TheStoredLevelAndTheQuitAreAsTheRowSays) {
    const ExitCase& c = GetParam();
    {
        std::ofstream(dir / SettingsStore::kFileName)
            << json{{"version", 1}, {"values", {{"CURRENTLEVEL", c.startLevel}}}}.dump();
        // A player who has played before: no first-run cards in the way of the scripts.
        std::ofstream(dir / OptionsFile::kFileName)
            << R"({"version":1,"hintsSeen":{"keys":true,"pad":true,"touch":true},)"
               R"("howToPlaySeen":true})";
    }
    AppOptions options;
    options.headless = true;
    options.frameTime = 1.0 / 60.0;
    options.seed = 7;
    options.dataDir = dir.string();
    options.ads = c.ads;
    if (c.before != Before::Title) options.scene = "SampleScene";
    Application app(options);
    ScriptedInput script = ScriptedInput::fromText(c.script, c.name);
    bool sawCard = false;
    long long frame = 0, from = c.before == Before::Title ? 0 : -1;
    app.addInputSource([&](Runtime& rt) {
        ++frame;
        if (from < 0) {
            PlayerScriptPlatformer* run = runOf(rt);
            // Two seconds into the run (the run's advert has loaded by then), then bring about
            // what the row stands on.
            if (!run || frame < 120) return;
            if (c.before == Before::Won && !run->outcome.PlayerWon) {
                // What the level's last destroyed obstacle does to the run record.
                run->score.PlayerLevel = run->score.PlayerLevelTarget;
                return;
            }
            if (c.before == Before::Lost && !run->YouLose->activeInHierarchy()) {
                if (frame == 120)
                    rt.input().push({.kind = InputEvent::Kind::KeyDown, .key = Key::D});
                return;
            }
            if (c.before == Before::Lost)
                rt.input().push({.kind = InputEvent::Kind::KeyUp, .key = Key::D});
            from = frame - 1;
        }
        script.feed(uint64_t(frame - from), rt.input());
        sawCard = sawCard || rt.ads().cardShown();
        if (c.closeWindow && frame - from == 30) rt.quit();
    });
    ASSERT_FALSE(app.start());
    app.runtime().reports().setQuiet(true);
    bool quitByItself = false;
    for (int f = 0; f < 1800; ++f) {
        if (!app.frame()) {
            quitByItself = true;
            break;
        }
    }
    ASSERT_GE(from, 0) << "the run never reached the state the row starts from";
    EXPECT_EQ(quitByItself, c.quits);
    EXPECT_EQ(sawCard, c.card);
    app.finish();
    EXPECT_EQ(levelOnDisk(), c.storedLevel);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExitsKeepProgress, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vr
