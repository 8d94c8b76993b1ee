// A minimised or hidden window: the game neither steps nor draws, its sound is paused, and it
// comes back on restore. Runs the whole application on SDL's offscreen driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/audio/AudioSource.h"
#include "tests/app/AppHarness.h"

namespace vr {
namespace {

// Silent, remembering only whether the game asked for its sound to be paused.
class PauseRecordingAudio final : public AudioBackend {
public:
    int play(const AudioClipRef&, bool, float, SoundClock) override { return 0; }
    void stop(int) override {}
    bool isPlaying(int) const override { return false; }
    void setVolume(int, float) override {}
    void setPaused(bool p) override { paused = p; }
    void setGamePause(GamePause) override {}
    bool paused = false;
};

void pushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

TEST(HiddenWindowTest, NothingIsSteppedOrDrawnWhileTheWindowIsAway) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    const auto data =
        std::filesystem::temp_directory_path() / ("vr-hidden-" + std::to_string(::getpid()));
    AppOptions o;
    o.width = 320;
    o.height = 180;
    o.vsync = false;
    o.mute = true;
    o.noBrowser = true;
    o.frameTime = 1.0 / 60.0;
    o.contentDir = testing_support::fixture("engine-only");
    o.dataDir = data.string();
    Application app(o);
    if (app.start()) GTEST_SKIP() << "no offscreen GLES 3 window";
    Runtime& rt = app.runtime();
    auto audio = std::make_unique<PauseRecordingAudio>();
    const PauseRecordingAudio& sound = *audio;
    rt.setAudio(std::move(audio));

    ASSERT_TRUE(app.frame());
    const uint64_t steps = rt.frameNumber();
    EXPECT_EQ(steps, 1u);
    EXPECT_EQ(app.framesDrawn(), 1);

    // Minimised, then hidden as well (a window manager unmaps an iconified window), then
    // shown but still minimised: away all the while.
    for (Uint8 away : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}) {
        pushWindowEvent(away);
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(app.frame());
        EXPECT_EQ(rt.frameNumber(), steps) << int(away);
        EXPECT_EQ(app.framesDrawn(), 1) << int(away);
        EXPECT_TRUE(rt.paused()) << int(away);
        EXPECT_TRUE(sound.paused) << int(away);
    }

    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    // SDL may hand a pushed event over one poll later.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(app.frame());
    const long long back = (long long)(rt.frameNumber() - steps);
    EXPECT_GE(back, 2);
    EXPECT_EQ(app.framesDrawn(), 1 + back);
    EXPECT_FALSE(rt.paused());
    EXPECT_FALSE(sound.paused);

    // A hidden window alone is away too, and a close while away still ends the game.
    pushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(app.frame());
    EXPECT_LE(app.framesDrawn(), 2 + back);
    const long long drawn = app.framesDrawn();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(app.frame());
    EXPECT_EQ(app.framesDrawn(), drawn);
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    bool running = true;
    for (int i = 0; i < 3 && running; ++i) running = app.frame();
    EXPECT_FALSE(running);
    app.finish();
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace vr
