#pragma once
// Where the level's outcome stands: decided (a win, or a loss being played out), and what the
// progress store has been told of it.
namespace vr {

struct RunOutcome {
    bool restartLevel = false;  // internal; a scene change is on its way
    bool PlayerWon = false;
    int CurrentLevelInt = 0;     // read at set-up
    bool ChangedIsDone = false;  // internal; the next level is stored
    // A scene change of this run has stored its level; leaving adds nothing to it.
    bool levelStored = false;

    // The runner stops for both outcomes.
    bool decided() const { return restartLevel || PlayerWon; }
    // Marks the next level stored and gives it: one more than the level the run started at.
    int advanceLevel();
};

}  // namespace vr
