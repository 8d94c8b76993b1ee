// The house-ads service: loads that arrive on frame time, refused loads, and the card that
// pauses the game until its close button is used.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/ads/HouseAds.h"
#include "platform/core/Screen.h"
#include "platform/core/Trace.h"
#include "platform/input/Input.h"

namespace vr::testing_support {
namespace {

// Counts the calls instead of pausing anything, so a test can tell one pause from two.
struct HostProbe : AdsHost {
    int pauses = 0;
    int resumes = 0;
    void pauseForAdvert() override { ++pauses; }
    void resumeAfterAdvert() override { ++resumes; }
};

// The service takes the host and the trace, so it is declared after them: members are built in
// order and destroyed in reverse. A frame of 0.25 s is exact in binary, so frame counts land
// exactly on the delays tested.
struct HouseAdsFixture : ::testing::Test {
    static constexpr float kDt = 0.25f;
    HostProbe host;
    Trace trace;
    Input input;
    Screen screen;
    HouseAds ads{host, trace};

    // One frame: this frame's events, then the service's update.
    void frame(std::vector<InputEvent> events = {}) {
        // Events go in before the input update, so the service sees them in this same frame.
        for (const InputEvent& e : events) input.push(e);
        input.update(kDt);
        ads.update(input, screen, kDt, kDt);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    std::unique_ptr<InterstitialAd> loaded(AdRequest request = {}) {
        auto ad = ads.createInterstitial("unit");
        ad->load(request);
        // Six frames make 1.5 s, the whole load delay, so the ad comes back ready to show.
        frames(6);
        return ad;
    }
};

TEST_F(HouseAdsFixture, ALoadArrivesAfterItsDelayInFrameTime) {
    auto ad = ads.createInterstitial("unit");
    ad->load(AdRequest{});
    EXPECT_FALSE(ad->isLoaded());
    frames(5);  // 1.25 s of the 1.5 s
    EXPECT_FALSE(ad->isLoaded());
    frame();
    EXPECT_TRUE(ad->isLoaded());
    // Paused frames have no frame time, so a load waits through a pause.
    auto later = ads.createInterstitial("unit");
    later->load(AdRequest{});
    // Frame time stays at 0 while the other time adds up to 5 s, well over the load delay. A load
    // counted on the wrong clock would arrive here.
    for (int i = 0; i < 20; ++i) ads.update(input, screen, 0, kDt);
    EXPECT_FALSE(later->isLoaded());
}

TEST_F(HouseAdsFixture, RefusedLoadsNeverArriveAndShowNothing) {
    struct Case {
        bool enabled, failLoads;
    };
    // Two separate reasons to refuse: the service is off, or it is on and its loads fail.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.enabled);
        ads.settings.enabled = c.enabled;
        ads.settings.failLoads = c.failLoads;
        auto ad = ads.createInterstitial("unit");
        ad->load(AdRequest{});
        // Ten seconds, so a refusal cannot be mistaken for a load that is merely late.
        frames(40);
        EXPECT_FALSE(ad->isLoaded());
        ad->show();
        EXPECT_FALSE(ads.cardShown());
        EXPECT_EQ(host.pauses, 0);
    }
}

TEST_F(HouseAdsFixture, InitialisingAnswersOnTheNextFrameWithTheServiceState) {
    std::vector<AdsStatus> heard;
    ads.initialise([&](AdsStatus s) { heard.push_back(s); });
    // The callback must not run inside the call that registers it.
    EXPECT_TRUE(heard.empty());
    frame();
    ads.settings.enabled = false;
    ads.initialise([&](AdsStatus s) { heard.push_back(s); });
    frames(3);
    // Comparing the whole list also proves that each callback is heard once, although more frames
    // follow.
    EXPECT_EQ(heard, (std::vector<AdsStatus>{AdsStatus::Ready, AdsStatus::Off}));
}

TEST_F(HouseAdsFixture, ShowingPausesOnceAndClearsTheLoadedState) {
    auto ad = loaded();
    ad->show();
    EXPECT_TRUE(ads.cardShown());
    EXPECT_FALSE(ad->isLoaded());
    // Asked again in the same frame, and once more after three frames: neither may pause the game
    // a second time.
    ad->show();
    frames(3);
    ad->show();
    EXPECT_EQ(host.pauses, 1);
    EXPECT_EQ(host.resumes, 0);
}

InputEvent key(Key k) {
    InputEvent e;
    e.kind = InputEvent::Kind::KeyDown;
    e.key = k;
    return e;
}
InputEvent pad(int i) {
    InputEvent e;
    e.kind = InputEvent::Kind::PadDown;
    e.index = i;
    return e;
}
// Down and up arrive in one frame, so a tap leaves nothing held and needs no release later.
std::vector<InputEvent> tap(Vec2 at) {
    InputEvent down;
    down.kind = InputEvent::Kind::PointerDown;
    down.position = at;
    InputEvent up = down;
    up.kind = InputEvent::Kind::PointerUp;
    return {down, up};
}
// Whatever is not a key press becomes a pad release, so callers pass in only key and pad presses.
InputEvent released(InputEvent e) {
    e.kind =
        e.kind == InputEvent::Kind::KeyDown ? InputEvent::Kind::KeyUp : InputEvent::Kind::PadUp;
    return e;
}

TEST_F(HouseAdsFixture, EveryClosePressCountsOnlyAfterTheCloseDelay) {
    // The close button sits centred near the bottom of a 1280x720 screen.
    const Vec2 onButton{640, 720 - 120 * (720.0f / 540) + 10};
    const std::vector<std::vector<InputEvent>> presses = {
        {key(Key::Return)}, {key(Key::Space)}, {key(Key::Escape)}, {key(Key::Back)},
        {pad(kPadSouth)},   {pad(kPadEast)},   {pad(kPadBack)},    tap(onButton)};
    for (size_t i = 0; i < presses.size(); ++i) {
        SCOPED_TRACE(i);
        auto ad = loaded();
        ad->show();
        // The host keeps counting across the presses, so each round is measured from its own
        // start.
        const int resumes = host.resumes;
        frame(presses[i]);  // shown this frame: too soon
        // A key left down would give no new press later, and the second attempt would fail for the
        // wrong reason. Taps have already ended and are skipped.
        std::vector<InputEvent> releases;
        for (const InputEvent& e : presses[i])
            if (e.kind == InputEvent::Kind::KeyDown || e.kind == InputEvent::Kind::PadDown)
                releases.push_back(released(e));
        frame(releases);
        // The press, the release and these two make four frames of 0.25 s. The same press in the
        // fifth frame must close the card.
        frames(2);  // 1 s has now passed
        EXPECT_TRUE(ads.cardShown());
        frame(presses[i]);
        EXPECT_FALSE(ads.cardShown());
        EXPECT_EQ(host.resumes, resumes + 1);
    }
}

TEST_F(HouseAdsFixture, ACardAskedToCloseAtOnceAnswersThePressAfterTheOneThatShowedIt) {
    const Vec2 onButton{640, 720 - 120 * (720.0f / 540) + 10};
    const std::vector<std::vector<InputEvent>> presses = {
        {key(Key::Return)}, {key(Key::Space)}, {key(Key::Escape)}, {key(Key::Back)},
        {pad(kPadSouth)},   {pad(kPadEast)},   {pad(kPadBack)},    tap(onButton)};
    for (const AdClosing closing : {AdClosing::AtOnce, AdClosing::AfterDelay}) {
        for (size_t i = 0; i < presses.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << int(closing) << " press " << i);
            auto ad = loaded({.closing = closing});
            // The press that shows it: a menu's accept, in the frame the card comes up.
            for (const InputEvent& e : presses[i]) input.push(e);
            // The frame is spelled out here because show() has to fall between the input update
            // and the service's update, with the press still fresh.
            input.update(kDt);
            ad->show();
            ads.update(input, screen, kDt, kDt);
            EXPECT_TRUE(ads.cardShown());
            std::vector<InputEvent> releases;
            for (const InputEvent& e : presses[i])
                if (e.kind == InputEvent::Kind::KeyDown || e.kind == InputEvent::Kind::PadDown)
                    releases.push_back(released(e));
            frame(releases);
            // The next press, well within the close delay.
            frame(presses[i]);
            // This is the card's third update, at most 0.75 s in: only the card asked to close at
            // once may be gone.
            EXPECT_EQ(ads.cardShown(), closing == AdClosing::AfterDelay);
            frame(releases);
            frames(4);
            // By now the delay is over, so the delayed card closes too. For the other card this
            // press finds nothing to close.
            frame(presses[i]);
            EXPECT_FALSE(ads.cardShown());
        }
    }
}

TEST_F(HouseAdsFixture, HeldKeysAndTapsBesideTheButtonLeaveTheCardUp) {
    auto ad = loaded();
    frame({key(Key::Return)});
    ad->show();
    // Three seconds pass, so the close delay can't be what keeps the card up when the tap follows.
    frames(12);  // Return still held: it went down before the card
    frame(tap(Vec2{20, 20}));
    EXPECT_TRUE(ads.cardShown());
    EXPECT_EQ(host.resumes, 0);
}

TEST_F(HouseAdsFixture, AHeadlessCardClosesByItselfAfterItsTime) {
    ads.settings.autoCloseSeconds = 2;
    auto ad = loaded();
    ad->show();
    // Seven frames reach 1.75 s of the 2 s; the eighth closes the card without any input.
    frames(7);
    EXPECT_TRUE(ads.cardShown());
    frame();
    EXPECT_FALSE(ads.cardShown());
    EXPECT_EQ(host.resumes, 1);
}

TEST_F(HouseAdsFixture, TheCardShowsTheContentCardsInTurnWithAFocusedCloseButton) {
    ads.settings.cards = {{"First", "one"}, {"Second", "two"}};
    ads.settings.autoCloseSeconds = 1;
    // Three adverts over two cards, so the third must come round to the first card again.
    for (int i = 0; i < 3; ++i) {
        auto ad = loaded();
        ad->show();
        UiDrawList list;
        ads.appendCard(screen, list);
        ASSERT_FALSE(list.empty());
        // Relies on the drawing order: the title is the second primitive in the list.
        EXPECT_EQ(list[1].text, ads.settings.cards[size_t(i) % 2].title);
        int rings = 0;
        for (const UiPrimitive& p : list) rings += p.kind == UiPrimitive::Kind::FocusRing;
        EXPECT_EQ(rings, 1);
        // 1.25 s, past the automatic close, after which the card must draw nothing.
        frames(5);
        UiDrawList after;
        ads.appendCard(screen, after);
        EXPECT_TRUE(after.empty());
    }
}

TEST_F(HouseAdsFixture, AHandleMayOutliveItsService) {
    // A service of its own, since the fixture's cannot be destroyed in mid-test.
    auto service = std::make_unique<HouseAds>(host, trace);
    auto ad = service->createInterstitial("unit");
    ad->load(AdRequest{});
    // The load is still pending when the service goes. From here the handle must act as an ad that
    // never loaded.
    service.reset();
    ad->show();
    EXPECT_FALSE(ad->isLoaded());
    ad.reset();  // must not reach the freed service
}

TEST_F(HouseAdsFixture, TheFlightRecorderHearsEveryStepOfAnAdvert) {
    // The process id keeps test processes running side by side from writing to the same file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("vr-ads-trace-" + std::to_string(::getpid()) + ".jsonl");
    ASSERT_TRUE(trace.open(file.string()));
    ads.settings.autoCloseSeconds = 1;
    auto ad = loaded();
    ad->show();
    frames(4);
    ads.settings.failLoads = true;
    auto refused = ads.createInterstitial("other");
    refused->load(AdRequest{});
    frame();
    // Closed before reading, so that the file holds every event.
    trace.close();
    std::ifstream in(file);
    std::vector<std::string> kinds;
    for (std::string line; std::getline(in, line);) {
        // The marker is six characters long, so the name starts at at + 6 and runs to the next
        // quote: "ev":"ad_show" yields ad_show. Lines without the marker are passed over.
        const auto at = line.find("\"ev\":\"");
        if (at != std::string::npos)
            kinds.push_back(line.substr(at + 6, line.find('"', at + 6) - at - 6));
    }
    std::filesystem::remove(file);
    // The order counts as well: the shown advert's four steps come first, then the refused one's
    // request and failure.
    EXPECT_EQ(kinds, (std::vector<std::string>{"ad_request", "ad_loaded", "ad_show", "ad_closed",
                                               "ad_request", "ad_failed"}));
}

}  // namespace
}  // namespace vr::testing_support
