// Without vsync, menus, the title and a paused game rest between frames to the display's
// refresh; play, --no-vsync and headless runs never rest. And the watch on the swaps that tells
// when a swap interval is taken but not kept.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/render/GlesWindow.h"
#include "tests/app/AppHarness.h"
#include "tests/support/Files.h"

namespace vr {
namespace {

using Steady = std::chrono::steady_clock;

// Stands in for a real display: time moves a fixed 1/60 s a frame and presenting does nothing, so
// the resting period is all that differs between the cases that have a backend.
class PacedBackend final : public AppBackend {
public:
    explicit PacedBackend(double period) : period(period) {}
    bool poll(Runtime&) override { return true; }
    double elapsed() override { return 1.0 / 60.0; }
    void present(Runtime&, long long, bool) override {}
    double restingFramePeriod() const override { return period; }

private:
    double period;
};

TEST(MenuPacing, OnlyMenusTheTitleAndAPausedGameRestAndOnlyWhereTheBackendHasAPeriod) {
    constexpr double kPeriod = 1.0 / 60.0;
    struct Case {
        const char* name;
        // Two ways of having no rest: an empty period builds no backend at all, while 0.0 builds
        // one that answers zero.
        std::optional<double> period;  // none: the headless backend
        bool title;                    // the launch scene is up; otherwise a run of play
        std::optional<PauseReason> pause;
        bool rests;
    };
    // The last two rows set both the title and a pause, either of which rests elsewhere, so only
    // the period can keep them from resting.
    const Case cases[] = {
        {"title", kPeriod, true, std::nullopt, true},
        {"play", kPeriod, false, std::nullopt, false},
        {"pause menu", kPeriod, false, PauseReason::Menu, true},
        {"advert card", kPeriod, false, PauseReason::Advert, true},
        {"player away", kPeriod, false, PauseReason::Away, true},
        {"held by vsync or --no-vsync", 0.0, true, PauseReason::Menu, false},
        {"headless", std::nullopt, true, PauseReason::Menu, false},
    };
    // Each case gets its own application and data folder, so no pause or saved state carries over
    // to the next.
    for (const Case& c : cases) {
        testing_support::TempFolder temp{"vr-pacing"};
        AppOptions o;
        o.frameTime = kPeriod;
        o.seed = 1;
        o.headless = !c.period;
        o.contentDir = testing_support::fixture("engine-only");
        o.dataDir = (temp.path() / "data").string();
        std::unique_ptr<AppBackend> backend;
        if (c.period) backend = std::make_unique<PacedBackend>(*c.period);
        Application app(o, std::move(backend));
        ASSERT_FALSE(app.start()) << c.name;
        Runtime& rt = app.runtime();
        rt.reports().setQuiet(true);
        // Without this the launch scene stays up, which is what the title rows rely on.
        if (!c.title) rt.replaceScene(rt.makeScene("Run"));
        if (c.pause) rt.pause(*c.pause);
        for (int i = 0; i < 3; ++i) {
            // The frame reads its start somewhere between these two clock readings, so the rest
            // must end between before + period and after + period. The bounds hold however slow
            // the machine is.
            const Steady::time_point before = Steady::now();
            ASSERT_TRUE(app.frame()) << c.name;
            const Steady::time_point after = Steady::now();
            const std::optional<Steady::time_point> until = app.restUntil();
            ASSERT_EQ(until.has_value(), c.rests) << c.name;
            if (!until) continue;
            // One period from the frame's start.
            const auto period =
                std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(kPeriod));
            EXPECT_GE(*until, before + period) << c.name;
            EXPECT_LE(*until, after + period) << c.name;
        }
        // With the pause lifted, only the scene and the period count. "pause menu" is in play, so
        // it stops resting; the 0.0 row is on the title but still has no period to rest for.
        if (c.pause) {
            rt.resume(*c.pause);
            ASSERT_TRUE(app.frame());
            EXPECT_EQ(app.restUntil().has_value(), c.title && c.period && *c.period > 0)
                << c.name << " resumed";
        }
        app.finish();
    }
}

TEST(SwapPacing, SwapsThatKeepComingBackWithinARefreshAreNotHeld) {
    constexpr double kRefresh = 1.0 / 60.0;
    struct Case {
        const char* name;
        std::vector<double> gaps;  // between swaps coming back, in refreshes
        bool held;
    };
    const std::vector<double> quick(SwapPacing::kQuickSwaps, 0.3);
    // One quick swap short of the limit. Two such stretches with a full refresh between them must
    // still count as held, so the long gap has to start the count afresh.
    std::vector<double> almost(SwapPacing::kQuickSwaps - 1, 0.3);
    std::vector<double> broken = almost;
    broken.push_back(1.0);
    broken.insert(broken.end(), almost.begin(), almost.end());
    std::vector<double> thenHeld = quick;
    // Twenty swaps at the proper pace after the verdict must not turn it back.
    thenHeld.insert(thenHeld.end(), 20, 1.0);
    const Case cases[] = {
        {"every refresh", std::vector<double>(30, 1.0), true},
        // A late frame waits for the refresh after next; a triple-buffered start comes quick.
        {"late frames and a quick start", {0.2, 0.2, 2.0, 1.0, 2.0, 1.0, 3.0, 1.0}, true},
        {"quick but not quite enough in a row", broken, true},
        {"no wait at all", quick, false},
        {"does not come back", thenHeld, false},
    };
    for (const Case& c : cases) {
        SwapPacing pacing;
        double t = 100;
        // The first swap only sets the starting time, so n gaps take n + 1 calls. A gap of 0.3 is
        // then 0.3 / 60 s, or 5 ms, after the swap before it.
        pacing.swapped(t, kRefresh);
        for (double gap : c.gaps) pacing.swapped(t += gap * kRefresh, kRefresh);
        EXPECT_EQ(pacing.held(), c.held) << c.name;
    }
}

}  // namespace
}  // namespace vr
