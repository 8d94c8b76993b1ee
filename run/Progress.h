#pragma once
// The player's progress as the game keeps it in the progress store: the level the next run
// plays, the character the title chose for it, and the records across runs. Every key the game
// stores is named here and nowhere else; the names are those of the files players already have,
// so they never change.
//
// Writes stay in memory: the run's flush at the end of each level keeps them all together.
#include "platform/store/SettingsStore.h"

namespace vr {

class Reports;

// The level the next run plays: the stored one, or 1 before any run has stored a level.
int storedLevel(const SettingsStore& store);
void storeLevel(SettingsStore& store, int level);
// The run's set-up: the first run stores level 1 before it reads it back.
int startLevel(SettingsStore& store);

// The character the title chose, from 0 to count - 1. Any other stored value (another build's,
// a hand-edited file's) is reported as a notice and reads 0, so that the run can still start.
int storedCharacter(const SettingsStore& store, int count, Reports& reports);
void storeCharacter(SettingsStore& store, int character);

// The records: the best level reached, the obstacles destroyed in all and the runs played;
// each reads 0 until the first run has ended.
struct Records {
    int bestLevel = 0;
    int obstacles = 0;
    int runs = 0;
};
Records storedRecords(const SettingsStore& store);
// Add to the totals, stopping at the largest stored integer rather than wrapping; a negative
// total read back counts from 0, and a negative amount adds nothing.
void addObstacles(SettingsStore& store, int count);
void addRun(SettingsStore& store);
// Stores `level` as the best when it beats the stored best; true when it did.
bool raiseBestLevel(SettingsStore& store, int level);

}  // namespace vr
