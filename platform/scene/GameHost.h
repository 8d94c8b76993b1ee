#pragma once
// What the game asks of the application it runs in, beyond its scene: pausing, leaving, the
// addresses the project configures and the player's options. The runtime implements it and
// offers it in the service table (GameHost); game code reaches it as service<GameHost>() and
// never sees the application itself.
#include <string>

namespace vr {

class OptionsFile;
struct Screen;

// Why the game is paused; it runs again when no reason is left.
enum class PauseReason : unsigned { Away = 1, Menu = 2, Advert = 4 };

class GameHost {
public:
    virtual ~GameHost() = default;

    // Pause mode: the game clock stands while any reason holds (the runtime's frame order says
    // what else stands).
    virtual void pause(PauseReason reason) = 0;
    virtual void resume(PauseReason reason) = 0;
    virtual bool paused() const = 0;
    virtual bool pausedFor(PauseReason reason) const = 0;
    // How many times the player has gone away (PauseReason::Away began): a menu that answers
    // every leave compares it, since a leave can be over before the next frame runs.
    virtual unsigned timesAway() const = 0;

    // A scene load was asked for and has not replaced the scene yet.
    virtual bool loadUnderway() const = 0;

    // Leaves the game at the end of the frame.
    virtual void quit() = 0;
    virtual bool quitRequested() const = 0;

    // Hands the address the project configures under `key` ("urls" in project.json) to the
    // system; a key with no address is a content failure.
    virtual void openConfiguredUrl(const std::string& key) = 0;

    // The player's options, and putting them in force after a change (sound volumes, full
    // screen, the on-screen controls, the comfort of the picture).
    virtual OptionsFile& options() = 0;
    virtual void applyPlayerOptions() = 0;

    // The screen the game is shown on: its shape, its kind of device and the render resolution.
    virtual Screen& screen() = 0;
};

}  // namespace vr
