// F11 and Alt+Return change the player's full-screen option, the one the options page shows,
// and save it; what --fullscreen asked for holds for its launch only and is never saved.
// Runs the whole application on SDL's offscreen driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/store/OptionsFile.h"
#include "tests/app/AppHarness.h"

namespace vr {
namespace {

namespace fs = std::filesystem;

void pushKey(SDL_Keycode key, SDL_Scancode code, Uint16 mod) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
}

// "fullScreen" as the options file on disk has it; none without a file.
std::optional<bool> savedFullScreen(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc.contains("fullScreen")) return std::nullopt;
    return doc["fullScreen"].get<bool>();
}

TEST(FullScreenKeys, TheKeysChangeTheSavedOptionAndTheFlagOnlyItsOwnLaunch) {
    struct Press {
        SDL_Keycode key;
        SDL_Scancode code;
        Uint16 mod;
        bool full;                  // the options and the window after it
        std::optional<bool> saved;  // the file after it
    };
    struct Case {
        const char* name;
        bool flag;  // launched with --fullscreen
        std::vector<Press> presses;
    };
    const Case cases[] = {
        {"windowed",
         false,
         {{SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, true, true},
          {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, false, false},
          {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT, true, true}}},
        // The flag's full screen is left unsaved; the player's toggles after it are saved.
        {"--fullscreen",
         true,
         {{SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, false, std::nullopt},
          {SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, true, true}}},
    };
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    for (const Case& c : cases) {
        const fs::path data = fs::temp_directory_path() /
                              ("vr-fullkeys-" + std::to_string(::getpid()) + "-" + c.name);
        fs::remove_all(data);
        const fs::path file = data / OptionsFile::kFileName;
        AppOptions o;
        o.width = 320;
        o.height = 180;
        o.vsync = false;
        o.mute = true;
        o.noBrowser = true;
        o.fullscreen = c.flag;
        o.frameTime = 1.0 / 60.0;
        o.contentDir = testing_support::fixture("engine-only");
        o.dataDir = data.string();
        Application app(o);
        if (app.start()) GTEST_SKIP() << "no offscreen GLES 3 window";
        Runtime& rt = app.runtime();
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        ASSERT_NE(window, nullptr);
        const auto windowFull = [&] {
            return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
        };
        ASSERT_TRUE(app.frame());
        EXPECT_EQ(windowFull(), c.flag) << c.name;
        EXPECT_EQ(savedFullScreen(file), std::nullopt) << c.name;
        for (const Press& p : c.presses) {
            pushKey(p.key, p.code, p.mod);
            // SDL may hand a pushed event over one poll later.
            for (int i = 0; i < 3; ++i) ASSERT_TRUE(app.frame());
            EXPECT_EQ(rt.options().fullScreen(), p.full) << c.name << " " << p.key;
            EXPECT_EQ(rt.options().values.fullScreen, p.full) << c.name << " " << p.key;
            EXPECT_EQ(windowFull(), p.full) << c.name << " " << p.key;
            EXPECT_EQ(savedFullScreen(file), p.saved) << c.name << " " << p.key;
            // The chord is the window's: the game sees no Return.
            EXPECT_FALSE(rt.input().keyHeld(Key::Return)) << c.name << " " << p.key;
        }
        app.finish();
        fs::remove_all(data);
    }
}

}  // namespace
}  // namespace vr
