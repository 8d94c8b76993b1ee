#pragma once
// An audio source plays one clip at a time on its own channel.
#include <deque>
#include <string>
#include <vector>

#include "platform/scene/Assets.h"
#include "platform/scene/Component.h"

namespace vr {

// Which of the game's pauses a sound stands still in (and carries on from where it was after).
enum class SoundClock {
    Game,   // every pause: a menu, an advert card, the player away
    Menus,  // runs on under a menu, so the title's music is heard while the options are tuned
    Ui,     // runs through every pause: the menus' own sounds, heard while a menu holds the game
};

// Why the game stands, as far as sounds care (the runtime says so at each pause and resume).
struct GamePause {
    bool menu = false;   // a menu holds the game
    bool other = false;  // an advert card is up, or the player is away
    bool operator==(const GamePause&) const = default;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts a clip (never null); returns a handle for the other calls. A backend that reads the
    // samples later keeps the clip alive with the reference while it plays. A sound that starts
    // while its clock stands waits, paused, until the clock runs again.
    virtual int play(const AudioClipRef& clip, bool loop, float volume, SoundClock clock) = 0;
    virtual void stop(int handle) = 0;
    // A paused sound is still playing.
    virtual bool isPlaying(int handle) const = 0;
    virtual void setVolume(int handle, float volume) = 0;
    // All sound at once, whatever its clock (the window hidden or out of focus).
    virtual void setPaused(bool paused) = 0;
    // Pauses and resumes the sounds whose clock `pause` stops or lets run.
    virtual void setGamePause(GamePause pause) = 0;
    // Whether the clips' samples are heard, and so worth making as the content loads rather
    // than at a clip's first play.
    virtual bool hearsSamples() const { return false; }
    // Opens the sound device where that waits until the game's first frame is drawn.
    virtual void startDevice() {}
};

// Whether a sound on `clock` stands while the game stands for `pause`.
bool standsStill(SoundClock clock, GamePause pause);

class Clock;

// Plays nothing, but a clip "plays" for its length on its clock: the game clock for the game's
// sounds, the real frame time less the pauses that hold it for the others. So behaviours that
// wait for a sound to end act the same with and without a sound device. Tests read what it
// plays.
class NullAudio final : public AudioBackend {
public:
    explicit NullAudio(const Clock& clock) : clock(clock) {}
    int play(const AudioClipRef& clip, bool loop, float volume, SoundClock clock) override;
    void stop(int handle) override;
    bool isPlaying(int handle) const override;
    void setVolume(int handle, float volume) override;
    void setPaused(bool paused) override;
    void setGamePause(GamePause pause) override;

    struct Voice {
        int handle = -1;
        std::string clip;  // the clip's name
        float volume = 0;  // as started, then as last set while it plays
        bool loop = false;
        SoundClock clock = SoundClock::Game;
        double start = 0;  // on its clock
        double length = 0;
    };
    // The sounds playing now, their own and the mix's changes to them kept; an ended or stopped
    // one is let go of, so a long game holds only what plays.
    const Voice* voice(int handle) const;
    // The last kKeptPlays plays, oldest first, as they started.
    static constexpr size_t kKeptPlays = 64;
    const std::deque<Voice>& plays() const { return recent; }
    // Seconds into its clip the sound of `handle` has got (looped sounds wrap round); a sound
    // that stands keeps its place. 0 when it is not playing.
    double position(int handle) const;
    // Whether the sound of `handle` plays and stands still now, as the pauses told say.
    bool standing(int handle) const;

private:
    // Seconds on `c` since the game started.
    double now(SoundClock c) const;
    // Real seconds so far in which `c` stood, the one going on now included.
    double stoodFor(SoundClock c) const;
    // The lapse of real time in which sounds on a clock other than the game's stood.
    struct Stand {
        bool on = false;
        double since = 0;
        double total = 0;
    };
    void standFor(Stand& stand, bool on);

    bool ended(const Voice& v) const;

    const Clock& clock;
    std::vector<Voice> playing;
    std::deque<Voice> recent;
    int nextHandle = 0;
    bool devicePaused = false;
    GamePause gamePause;
    Stand menusStand, uiStand;
};

// How loud each kind of sound plays, 0..1: the player's options, offered by the runtime.
struct AudioMix {
    float music = 1.0f;
    float effects = 1.0f;
};

class AudioSource : public ComponentOf<AudioSource> {
public:
    static constexpr const char* kTypeName = "AudioSource";
    AudioClipRef clip;
    bool loop = false;
    float volume = 1.0f;
    bool playWhenCreated = false;
    // Music plays at the music volume of the mix, everything else at the effects volume.
    bool music = false;
    // The game's sounds stand while it is paused; the title's music and the menus' sounds
    // carry on under menus (see SoundClock).
    SoundClock clock = SoundClock::Game;

    void play();
    // Tells a playing sound the mix's current volume for it.
    void applyMix();
    void stop();
    bool isPlaying() const;
    void onEnable() override;
    void onDisable() override;

private:
    float mixedVolume() const;
    int handle = -1;
};

}  // namespace vr
