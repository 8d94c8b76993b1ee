/*
 * Keeps the progress of the player as plain integers in the settings store, under five fixed keys.
 * Writes all pass through one helper, which names the game's keys to the store before the first
 * value goes in. Reads go straight to the store, and the level alone asks whether its key exists,
 * since its default is 1 and not 0.
 */
#include "run/Progress.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/core/Reports.h"

namespace vr {

namespace {
// Strings made once: the run's texts read the level every frame.
const std::string kLevelKey = "CURRENTLEVEL";
const std::string kCharacterKey = "CHOSENPLAYER";
const std::string kBestLevelKey = "RECORDBESTLEVEL";
const std::string kObstaclesKey = "RECORDOBSTACLES";
const std::string kRunsKey = "RECORDRUNS";

// Every write names the game's keys to the store: those it keeps when the file would grow past
// what it reads back, dropping the rest.
void setProgressKey(SettingsStore& store, const std::string& key, int value) {
    if (!store.hasOwnKeys())
        store.setOwnKeys({kLevelKey, kCharacterKey, kBestLevelKey, kObstaclesKey, kRunsKey});
    store.setInt(key, value);
}

void addTo(SettingsStore& store, const std::string& key, int amount) {
    const int now = std::max(store.getInt(key), 0);
    // Measuring the room first avoids signed overflow. With 2147483640 stored the room is 7, so an
    // amount of 10 adds 7.
    const int room = std::numeric_limits<int>::max() - now;
    setProgressKey(store, key, now + std::min(std::max(amount, 0), room));
}
}  // namespace

int storedLevel(const SettingsStore& store) {
    // The default stands in only for a missing key; a stored value comes back as it is.
    return store.hasKey(kLevelKey) ? store.getInt(kLevelKey) : 1;
}

void storeLevel(SettingsStore& store, int level) {
    setProgressKey(store, kLevelKey, level);
}

int startLevel(SettingsStore& store) {
    if (!store.hasKey(kLevelKey)) storeLevel(store, 1);
    return storedLevel(store);
}

int storedCharacter(const SettingsStore& store, int count, Reports& reports) {
    const int character = store.getInt(kCharacterKey);
    // With a count of 99, 0 to 98 pass, while -1 and 99 are reported. The stored value is not
    // corrected, so a later read meets it again.
    if (character >= 0 && character < count) return character;
    reports.notice("progress store: \"" + kCharacterKey + "\" holds " + std::to_string(character) +
                   ", not a character from 0 to " + std::to_string(count - 1) +
                   "; showing character 0");
    return 0;
}

void storeCharacter(SettingsStore& store, int character) {
    setProgressKey(store, kCharacterKey, character);
}

Records storedRecords(const SettingsStore& store) {
    return Records{store.getInt(kBestLevelKey), store.getInt(kObstaclesKey),
                   store.getInt(kRunsKey)};
}

void addObstacles(SettingsStore& store, int count) {
    addTo(store, kObstaclesKey, count);
}

void addRun(SettingsStore& store) {
    addTo(store, kRunsKey, 1);
}

bool raiseBestLevel(SettingsStore& store, int level) {
    // A tie is no new best: with 7 stored, 7 writes nothing and 8 is stored.
    if (level <= store.getInt(kBestLevelKey)) return false;
    setProgressKey(store, kBestLevelKey, level);
    return true;
}

}  // namespace vr
