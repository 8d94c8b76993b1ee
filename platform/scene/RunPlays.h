#pragma once
// Runs as recordings. Every run the run scene plays is recorded from its start (its seed, the
// progress and options it starts from, and each frame's input); the game says how a run ended,
// and the runtime keeps the recording in the run store. The game also starts runs of its own
// kinds through here: a daily run on a seed every device draws from the date, and the playing
// back of a kept run. The runtime implements it and offers it in the service table; game code
// reaches it as service<RunPlays>().
#include <cstdint>
#include <string>
#include <vector>

namespace vr {

class RunStore;

// What a run came to, as the game counts it.
struct RunResult {
    bool won = false;
    int level = 1;        // the level the run was played at
    int destroyed = 0;    // obstacles destroyed
    double gameTime = 0;  // seconds of game time from the run's start
    double distance = 0;  // metres run along the track
    bool lost = false;    // neither won nor lost: left undecided (restart, quit)
};

// How the run scene now running is played.
enum class RunKind {
    Play,     // the player's own run, from START
    Daily,    // the day's run: its seed comes from the date, it never changes the stored level
    Replay,   // a kept run played back on demand (WATCH): any input stops it
    Attract,  // a kept run played back while the title waits: any input returns to the title
};

class RunPlays {
public:
    virtual ~RunPlays() = default;

    virtual RunKind runKind() const = 0;
    bool playingBack() const {
        return runKind() == RunKind::Replay || runKind() == RunKind::Attract;
    }
    // The daily run's date, "YYYY-MM-DD" (UTC); also while a daily run's recording plays back
    // (the run then plays level 1, as the daily run did, whatever the progress says); "" for
    // the other kinds.
    virtual std::string dailyDate() const = 0;

    // Loads the run scene as the daily run of `date` on `seed`. False when a load is under way.
    virtual bool startDailyRun(const std::string& date, uint64_t seed) = 0;
    // Loads the run scene and plays `replay` (the bytes of a replay file) in it, as Replay or
    // Attract; at its end, or at the player's first input, the title comes back. False, with a
    // report, when the recording cannot be played here (made with other content, a newer
    // format, damaged).
    virtual bool startPlayback(const std::vector<uint8_t>& replay, RunKind kind) = 0;

    // The run now playing ended with `result` (told once, when the run scene is left with its
    // outcome decided or not): its recording is kept in the run store with the result. Nothing
    // is kept for a play-back, but the result is remembered all the same: the last result told
    // is what --verify prints (a game that tells none verifies as "undecided", with the frames
    // and game time the runtime played).
    virtual void runEnded(const RunResult& result) = 0;

    // The runs kept so far (platform/store/RunStore.h), for the title to show and play back.
    virtual const RunStore& keptRuns() const = 0;
};

}  // namespace vr
