// The whole game from launch, headless, played by the autoplayer through the real application,
// the real content and a data folder of its own: the title, a run won, the next level, a run
// lost, and the advert at the end of a run past level 1. What a run leaves on disk is read from
// the store's file itself, and the order of events from the flight recorder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "autoplay/Autoplayer.h"
#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/SettingsStore.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60.0;
// An outcome's scene change comes this long after it, in game time.
constexpr double kOutcomeDelay = 3.0;

// One scene as the game had it up: its name, the frame and game time it appeared, and its
// player object (none in the title scene).
struct Visit {
    std::string name;
    long long frame = 0;
    double at = 0;
    ObjectRef player;
};

class LaunchToOutcome : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("vr-launch-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path storeFile() const { return dir / "data" / SettingsStore::kFileName; }

    // "CURRENTLEVEL" as the store's file holds it now; none without a file or a value.
    std::optional<int> levelOnDisk() const {
        std::ifstream in(storeFile());
        if (!in) return std::nullopt;
        const json doc = json::parse(in, nullptr, false);
        if (!doc.is_object() || !doc.contains("values") || !doc["values"].contains("CURRENTLEVEL"))
            return std::nullopt;
        return doc["values"]["CURRENTLEVEL"].get<int>();
    }

    // Launches the game with the autoplayer and runs it frame by frame; `watch` sees the
    // runtime and the scenes so far after every frame and says when to stop. False when the
    // game ends first or `seconds` of frames run out.
    bool launch(unsigned long long seed, double seconds,
                const std::function<bool(Runtime&, const std::vector<Visit>&)>& watch) {
        AppOptions options;
        options.headless = true;
        options.frameTime = kFrame;
        options.seed = seed;
        options.dataDir = (dir / "data").string();
        options.trace = (dir / "trace.jsonl").string();
        Application app(options);
        app.addInputSource([this](Runtime& rt) { autoplayer(rt.scene(), rt.input(), rt.ads()); });
        if (app.start()) return false;
        Runtime& rt = app.runtime();
        rt.reports().setQuiet(true);
        if (started) started(rt);
        bool stopped = false;
        for (long long f = 1; f <= (long long)(seconds / kFrame) && app.frame(); ++f) {
            const ObjectRef player = rt.scene().findWithTag("Player");
            if (visits.empty() || visits.back().name != rt.scene().name() ||
                !(visits.back().player == player))
                visits.push_back({rt.scene().name(), f, rt.clock().timePrecise(), player});
            if ((stopped = watch(rt, visits))) break;
        }
        app.finish();
        return stopped;
    }

    // The flight recorder's lines, once the game that wrote them is gone.
    std::vector<json> trace() const {
        std::vector<json> lines;
        std::ifstream in(dir / "trace.jsonl");
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        return lines;
    }

    static PlayerScriptPlatformer* runOf(const Visit& v) {
        SceneObject* p = v.player.get();
        return p ? p->find<PlayerScriptPlatformer>() : nullptr;
    }

    fs::path dir;
    // Runs once the game has started, before its first frame.
    std::function<void(Runtime&)> started;
    Autoplayer autoplayer;
    std::vector<Visit> visits;
};

bool isEvent(const json& e, const char* ev) {
    return e["ev"] == ev;
}
bool isCall(const json& e, const char* by, const char* operation) {
    return isEvent(e, "call") && e["by"] == by && e["operation"] == operation;
}
// The events of `lines` between game times `from` (included) and `to` (excluded) that `pick`
// chooses.
std::vector<json> between(const std::vector<json>& lines, double from, double to,
                          const std::function<bool(const json&)>& pick) {
    std::vector<json> out;
    for (const json& e : lines)
        if (e["t"].get<double>() >= from && e["t"].get<double>() < to && pick(e)) out.push_back(e);
    return out;
}

TEST_F(LaunchToOutcome, TitleThenLevelOneWonThenARunSteeredOffTheEdgeLostBackToTheTitle) {
    struct Seen {
        std::optional<double> won, lost;  // game time each outcome scheduled its scene change
        bool winBanner = false, lossBanner = false;
        int nextTarget = 0, nextLevelRead = 0;
        std::optional<int> diskAtReload, diskAtTitle;
    } seen;
    const bool done = launch(1, 150, [&](Runtime& rt, const std::vector<Visit>& v) {
        const int runs = int(std::count_if(v.begin(), v.end(),
                                           [](const Visit& x) { return x.name == "SampleScene"; }));
        PlayerScriptPlatformer* run = runOf(v.back());
        if (run && runs == 1 && run->outcome.PlayerWon && !seen.won) {
            seen.won = rt.clock().timePrecise();
            seen.winBanner = run->YouWin->activeInHierarchy() && !run->YouLose->activeInHierarchy();
        }
        if (run && runs == 2 && !autoplayer.steerOff) {
            // The reload: what the won run flushed is on disk before the new run is up.
            seen.diskAtReload = levelOnDisk();
            seen.nextTarget = run->score.PlayerLevelTarget;
            seen.nextLevelRead = run->outcome.CurrentLevelInt;
            autoplayer.steerOff = true;
        }
        if (run && runs == 2) {
            if (run->YouLose->activeInHierarchy() && !run->YouWin->activeInHierarchy())
                seen.lossBanner = true;
            if (run->outcome.restartLevel && !seen.lost) seen.lost = rt.clock().timePrecise();
        }
        if (runs == 2 && v.back().name == "IntroScene") {
            seen.diskAtTitle = levelOnDisk();
            return true;
        }
        return false;
    });
    ASSERT_TRUE(done) << "the game did not come back to the title scene";

    ASSERT_EQ(visits.size(), 4u);
    EXPECT_EQ(visits[0].name, "IntroScene");
    EXPECT_EQ(visits[0].frame, 1);
    EXPECT_EQ(visits[1].name, "SampleScene");
    EXPECT_EQ(visits[2].name, "SampleScene");
    EXPECT_EQ(visits[3].name, "IntroScene");
    ASSERT_TRUE(seen.won);
    EXPECT_TRUE(seen.winBanner);
    EXPECT_EQ(seen.diskAtReload, 2);
    EXPECT_EQ(seen.nextLevelRead, 2);
    EXPECT_EQ(seen.nextTarget, 20);
    ASSERT_TRUE(seen.lost);
    EXPECT_TRUE(seen.lossBanner);
    EXPECT_EQ(seen.diskAtTitle, 1);

    const std::vector<json> lines = trace();
    auto all = [](const json&) { return true; };
    const std::vector<json> titleEvents = between(lines, 0, visits[1].at, all);
    EXPECT_TRUE(std::any_of(titleEvents.begin(), titleEvents.end(), [](const json& e) {
        return isCall(e, "name", "FirstLevel");
    })) << "start was not pressed";
    // At level 1 the run scene neither asks for an advert nor shows one.
    EXPECT_TRUE(between(lines, visits[1].at, visits[2].at, [](const json& e) {
                    return isEvent(e, "ad_request") || isEvent(e, "ad_show");
                }).empty());
    const auto changes = between(lines, *seen.won, visits[2].at + kFrame, [](const json& e) {
        return isCall(e, "schedule", "ChangeLevel");
    });
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NEAR(changes[0]["t"].get<double>() - *seen.won, kOutcomeDelay, kFrame);
    const auto restarts = between(lines, *seen.lost, visits[3].at + kFrame, [](const json& e) {
        return isCall(e, "schedule", "RestartLevel");
    });
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_NEAR(restarts[0]["t"].get<double>() - *seen.lost, kOutcomeDelay, kFrame);
}

TEST_F(LaunchToOutcome, AtLevelTwoTheAdvertShowsAtTheOutcomeAndTheSceneStillChangesThreeSecondsOn) {
    std::ofstream(storeFile()) << R"({"values":{"CURRENTLEVEL":2},"version":1})";
    std::optional<double> outcome;
    double loadSeconds = 0;
    const bool done = launch(4, 60, [&](Runtime& rt, const std::vector<Visit>& v) {
        loadSeconds = rt.ads().settings.loadSeconds;
        PlayerScriptPlatformer* run = runOf(v.back());
        // Play until the advert has had time to arrive, then leave the track.
        if (run && rt.clock().timePrecise() > v.back().at + loadSeconds + 0.5)
            autoplayer.steerOff = true;
        if (run && run->outcome.restartLevel && !outcome) outcome = rt.clock().timePrecise();
        return v.size() == 3 && v.back().name == "IntroScene";
    });
    ASSERT_TRUE(done) << "the lost run did not come back to the title scene";
    ASSERT_TRUE(outcome);
    ASSERT_EQ(visits[1].name, "SampleScene");

    const std::vector<json> lines = trace();
    const double runStart = visits[1].at, runEnd = visits[2].at;
    auto ads = between(lines, runStart, runEnd, [](const json& e) {
        const std::string ev = e["ev"];
        return ev.rfind("ad_", 0) == 0 || ev == "pause" || ev == "resume";
    });
    std::vector<std::string> order;
    for (const json& e : ads) order.push_back(e["ev"]);
    const std::vector<std::string> expected = {"ad_request", "ad_loaded", "ad_show",
                                               "pause",      "ad_closed", "resume"};
    ASSERT_EQ(order, expected);
    EXPECT_NEAR(ads[0]["t"].get<double>(), runStart, 1e-9);  // asked for as the run scene came
    EXPECT_NEAR(ads[1]["t"].get<double>() - runStart, loadSeconds, kFrame);
    EXPECT_LT(ads[1]["t"].get<double>(), *outcome);
    EXPECT_NEAR(ads[2]["t"].get<double>(), *outcome, 1e-9);  // shown at the outcome
    // The card stands the game still, so the change comes 3 s of game time after the outcome,
    // however long the card was up.
    const auto restarts = between(lines, *outcome, runEnd, [](const json& e) {
        return isCall(e, "schedule", "RestartLevel");
    });
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_NEAR(restarts[0]["t"].get<double>() - *outcome, kOutcomeDelay, kFrame);
    EXPECT_GT(restarts[0]["f"].get<long long>() - ads[2]["f"].get<long long>(),
              (long long)(kOutcomeDelay / kFrame));
    EXPECT_EQ(levelOnDisk(), 1);
}

TEST_F(LaunchToOutcome, AtLevelTwoTheAutoplayerClosesTheAdvertCardAsAPlayerDoesAndPlayGoesOn) {
    std::ofstream(storeFile()) << R"({"values":{"CURRENTLEVEL":2},"version":1})";
    // As in a window: nothing closes the card but a press.
    started = [](Runtime& rt) { rt.ads().settings.autoCloseSeconds = 0; };
    bool backOnTrack = false;
    const bool done = launch(4, 90, [&](Runtime& rt, const std::vector<Visit>& v) {
        PlayerScriptPlatformer* run = runOf(v.back());
        if (run && v.size() == 2 &&
            rt.clock().timePrecise() > v.back().at + rt.ads().settings.loadSeconds + 0.5)
            autoplayer.steerOff = true;
        // After the lost run, the title's start leads to a new run.
        if (v.size() == 3) autoplayer.steerOff = false;
        backOnTrack = v.size() == 4 && run && !rt.paused();
        return backOnTrack;
    });
    ASSERT_TRUE(done) << "the game stood still after the advert";
    ASSERT_EQ(visits.size(), 4u);
    EXPECT_EQ(visits[1].name, "SampleScene");
    EXPECT_EQ(visits[2].name, "IntroScene");
    EXPECT_EQ(visits[3].name, "SampleScene");

    const std::vector<json> lines = trace();
    std::optional<json> shown, closed;
    for (const json& e : lines) {
        if (!shown && isEvent(e, "ad_show")) shown = e;
        if (shown && !closed && isEvent(e, "ad_closed")) closed = e;
    }
    ASSERT_TRUE(shown);
    ASSERT_TRUE(closed) << "the card was never closed";
    EXPECT_EQ((*closed)["by"], "button");
    // Not before the card takes presses, and not long after.
    const long long upFrames = (*closed)["f"].get<long long>() - (*shown)["f"].get<long long>();
    const float delay = HouseAdsSettings{}.closeDelaySeconds;
    EXPECT_GE(double(upFrames) * kFrame, delay);
    EXPECT_LE(double(upFrames) * kFrame, delay + 1.0);
    EXPECT_LT((*closed)["f"].get<long long>(), visits[2].frame);
}

}  // namespace
}  // namespace vr
