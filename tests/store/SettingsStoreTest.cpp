/*
 * Checks the key and integer store behind the game's progress, from plain sets and gets to damaged
 * files, failed writes and rival instances. Values change in memory, and flush puts them on disk
 * through a temporary file that replaces the old one, so most tests set, flush, and then read
 * through a new store or look at the folder itself. The right to write depends on a lock on the
 * folder, held for as long as a store lives, so inner scopes matter: they end one store before
 * another takes over. Reports are compared by count or exact text. The last tests cover the choice
 * of the default data folder.
 */
#include "platform/app/DataFolder.h"
#include "platform/store/SettingsStore.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>
#include <unistd.h>  // getpid, for a folder no other test run shares

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vr {
namespace {

namespace fs = std::filesystem;
using testing_support::entries;
using testing_support::readBytes;
using testing_support::writeBytes;

class SettingsStoreTest : public ::testing::Test {
protected:
    // Quiet reports are still collected, so the tests can compare messages().
    void SetUp() override { reports.setQuiet(true); }

    testing_support::TempFolder temp{"vr-store"};
    fs::path folder = temp.path();
    fs::path file = folder / SettingsStore::kFileName;
    Reports reports;
};

TEST_F(SettingsStoreTest, MissingFileIsAnEmptyStore) {
    SettingsStore store(file, &reports);
    EXPECT_EQ(store.getInt("CURRENTLEVEL"), 0);
    EXPECT_FALSE(store.hasKey("CURRENTLEVEL"));
    EXPECT_TRUE(reports.messages().empty());
    // Opening a store creates nothing, neither the progress file nor any trace of the lock.
    EXPECT_TRUE(entries(folder).empty());
}

TEST_F(SettingsStoreTest, SetThenGet) {
    SettingsStore onDisk(file, &reports);
    SettingsStore inMemory;
    for (SettingsStore* store : {&onDisk, &inMemory}) {
        store->setInt("CURRENTLEVEL", 3);
        store->setInt("CURRENTLEVEL", 5);
        store->setInt("CHOSENPLAYER", 0);
        EXPECT_EQ(store->getInt("CURRENTLEVEL"), 5);
        EXPECT_TRUE(store->hasKey("CHOSENPLAYER"));  // a stored 0 is still a key
        EXPECT_FALSE(store->hasKey("BESTSCORE"));
    }
    // With no file behind it, a flush has nothing to write and counts as a success.
    EXPECT_TRUE(inMemory.flush());
    EXPECT_EQ(inMemory.getInt("CURRENTLEVEL"), 5);
}

TEST_F(SettingsStoreTest, NothingReachesDiskBeforeFlush) {
    SettingsStore store(file, &reports);
    store.setInt("CURRENTLEVEL", 1);
    EXPECT_TRUE(entries(folder).empty());

    ASSERT_TRUE(store.flush());
    store.setInt("CURRENTLEVEL", 2);
    // The first store is still open and holds the folder, but a second one may read. It finds the
    // flushed 1, not the 2 that is still in memory.
    EXPECT_EQ(SettingsStore(file).getInt("CURRENTLEVEL"), 1);
}

TEST_F(SettingsStoreTest, FlushThenReopenSeesValues) {
    // The two ends of the int range and a stored 0 are the values most easily lost on the way
    // through JSON.
    const std::vector<std::pair<std::string, int>> cases = {{"CURRENTLEVEL", 4},
                                                            {"CHOSENPLAYER", 0},
                                                            {"LOW", INT_MIN},
                                                            {"HIGH", INT_MAX},
                                                            {"DEBT", -7}};
    {
        SettingsStore store(file, &reports);
        for (const auto& [key, value] : cases) store.setInt(key, value);
        ASSERT_TRUE(store.flush());
    }
    SettingsStore reopened(file, &reports);
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(reopened.hasKey(key));
        EXPECT_EQ(reopened.getInt(key), value);
    }
    // The file is parsed directly as well, because a store reading its own output would not notice
    // a change of format.
    const nlohmann::json doc = nlohmann::json::parse(readBytes(file));
    EXPECT_EQ(doc["version"], 1);
    EXPECT_EQ(doc["values"].size(), cases.size());
    // The temporary file took the progress file's place, so nothing else is left in the folder.
    EXPECT_EQ(entries(folder), std::vector<std::string>{SettingsStore::kFileName});
    EXPECT_TRUE(reports.messages().empty());
}

TEST_F(SettingsStoreTest, CrashBeforeRenameLeavesOldValues) {
    {
        SettingsStore store(file, &reports);
        store.setInt("CURRENTLEVEL", 1);
        ASSERT_TRUE(store.flush());

        store.setInt("CURRENTLEVEL", 2);
        store.setInt("CHOSENPLAYER", 3);
        // Makes flush stop once the temporary file is written but before it replaces the old one,
        // as if the game had died there.
        store.simulateCrashBeforeRename = true;
        EXPECT_FALSE(store.flush());
        // The new values sit in an uncommitted temporary file.
        EXPECT_EQ(entries(folder).size(), 2u);
    }  // the crashed instance is gone, and with it its lock

    SettingsStore reopened(file, &reports);
    EXPECT_EQ(reopened.getInt("CURRENTLEVEL"), 1);
    EXPECT_FALSE(reopened.hasKey("CHOSENPLAYER"));
    // The new store got the lock, so it could clear away the leftover temporary file. It does so
    // without a report, since no committed progress was lost.
    EXPECT_EQ(entries(folder), std::vector<std::string>{SettingsStore::kFileName});
    EXPECT_TRUE(reports.messages().empty());
}

TEST_F(SettingsStoreTest, DamagedFileIsKeptAsideAndStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // In "fraction" a valid B comes before the bad A, so loading must be all or nothing.
    // 2147483648 and -2147483649 lie one step outside the int range, and 18446744073709551616 is 2
    // to the 64th, too big for any 64-bit integer. In "bytes after a NUL" the part before the NUL
    // is a complete document, which a reader stopping there would accept.
    const std::vector<Case> cases = {
        {"not JSON", R"({"version":1,"values":{"A":1)"},
        {"empty", ""},
        {"array", "[1,2,3]"},
        {"values not an object", R"({"version":1,"values":[1]})"},
        {"no version", R"({"values":{"A":1}})"},
        {"unknown version", R"({"version":2,"values":{"A":1}})"},
        {"fraction", R"({"version":1,"values":{"B":2,"A":1.5}})"},
        {"string", R"({"version":1,"values":{"A":"1"}})"},
        {"above 32 bits", R"({"version":1,"values":{"A":2147483648}})"},
        {"below 32 bits", R"({"version":1,"values":{"A":-2147483649}})"},
        {"above 64 bits", R"({"version":1,"values":{"A":18446744073709551616}})"},
        {"bytes after a NUL", R"({"version":1,"values":{"A":1}})" + std::string(1, '\0') + "x"},
        {"a NUL inside", std::string(R"({"version":1,"values":{"A":1)") + '\0' + "}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case gives each its own lock and keeps one case's set-aside file out of the
        // next one's count.
        const fs::path caseFolder = folder / c.name;
        const fs::path caseFile = caseFolder / SettingsStore::kFileName;
        fs::create_directories(caseFolder);
        writeBytes(caseFile, c.bytes);
        Reports caseReports;
        caseReports.setQuiet(true);

        SettingsStore store(caseFile, &caseReports);
        EXPECT_FALSE(store.hasKey("A"));
        EXPECT_FALSE(store.hasKey("B"));  // nothing half-read from a damaged file
        const std::vector<std::string> names = entries(caseFolder);
        // One entry means the damaged file was renamed, not copied: the original name is free
        // again.
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(names[0].starts_with("progress.json.damaged-")) << names[0];
        EXPECT_EQ(readBytes(caseFolder / names[0]), c.bytes);
        ASSERT_EQ(caseReports.messages().size(), 1u);
        // The report must name the kept file, so that the player can find it.
        EXPECT_NE(caseReports.messages()[0].find(names[0]), std::string::npos);

        // Setting a file aside doesn't end saving: the store goes on from empty, and the new file
        // leaves the kept copy alone.
        store.setInt("A", 4);
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(SettingsStore(caseFile).getInt("A"), 4);
        EXPECT_EQ(readBytes(caseFolder / names[0]), c.bytes);
    }
}

TEST_F(SettingsStoreTest, DamagedAgainKeepsEveryEarlierCopy) {
    const std::vector<std::string> damaged = {"first", "second", "third"};
    // Each pass opens and closes a store, which sets that pass's file aside. The openings follow
    // at once, so the names given must differ even then, or a later copy would replace an earlier
    // one.
    for (const std::string& bytes : damaged) {
        writeBytes(file, bytes);
        SettingsStore store(file, &reports);
    }
    std::vector<std::string> kept;
    for (const std::string& name : entries(folder)) kept.push_back(readBytes(folder / name));
    // The names needn't sort in the order of the damage, so contents are sorted instead. The three
    // words are already in alphabetical order.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, damaged);
    EXPECT_EQ(reports.messages().size(), damaged.size());
}

TEST_F(SettingsStoreTest, UnreadableFileIsKeptAside) {
    // A folder where the file should be can't be read as a file, whatever rights the test runs
    // with.
    fs::create_directories(file);
    writeBytes(file / "inside", "kept");

    SettingsStore store(file, &reports);
    const std::vector<std::string> names = entries(folder);
    ASSERT_EQ(names.size(), 1u);
    // The folder was moved whole, with what it held.
    EXPECT_EQ(readBytes(folder / names[0] / "inside"), "kept");
    EXPECT_EQ(reports.messages().size(), 1u);
    // The move freed the path, so the progress file can now be written there.
    EXPECT_TRUE(store.flush());
}

TEST_F(SettingsStoreTest, FlushIntoUnwritableFolderFails) {
    // Made with entries rather than permissions, which do not stop a test run as root.
    struct Case {
        const char* name;
        fs::path file;
        // Puts the obstacle in place. It runs after the store is constructed, so the failure comes
        // from flush and not from opening.
        void (*block)(const fs::path& file);
    };
    // In the first case the parent can't be made into a folder because a plain file has its name.
    // In the second the final rename fails, as a file can't replace a folder.
    const std::vector<Case> cases = {
        {"folder is a file", folder / "plain" / SettingsStore::kFileName,
         [](const fs::path& file) { writeBytes(file.parent_path(), "plain"); }},
        {"store file is a full folder", folder / "full" / SettingsStore::kFileName,
         [](const fs::path& file) {
             fs::create_directories(file);
             writeBytes(file / "inside", "kept");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reports caseReports;
        caseReports.setQuiet(true);
        SettingsStore store(c.file, &caseReports);
        c.block(c.file);
        store.setInt("CURRENTLEVEL", 1);
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(caseReports.messages().size(), 1u);
    }
    // The failed flush removed its temporary file, and it did not move the obstacle aside the way
    // opening a store would.
    EXPECT_EQ(entries(folder / "full"), std::vector<std::string>{SettingsStore::kFileName});
    EXPECT_EQ(readBytes(folder / "full" / SettingsStore::kFileName / "inside"), "kept");
}

TEST_F(SettingsStoreTest, PlantedTemporaryLinkIsNeverFollowed) {
    const fs::path victim = folder / "victim";
    writeBytes(victim, "untouched");
    {
        SettingsStore store(file, &reports);
        // Planted while the game runs, under the temporary name older builds used.
        fs::create_symlink(victim, folder / "progress.json.tmp");
        store.setInt("CURRENTLEVEL", 2);
        // Had the flush opened the planted name, its bytes would have gone through the link into
        // the victim. The two checks below tell the cases apart: a changed victim means the link
        // was followed, and a link at the final path means it was renamed into place.
        ASSERT_TRUE(store.flush());
    }
    EXPECT_EQ(readBytes(victim), "untouched");
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(SettingsStore(file).getInt("CURRENTLEVEL"), 2);
}

TEST_F(SettingsStoreTest, OversizedFileIsKeptAsideUnread) {
    // JSON allows spaces after the document, so size is the one thing wrong with this file.
    const std::string big =
        R"({"version":1,"values":{"A":1}})" + std::string(SettingsStore::kMaxFileBytes, ' ');
    writeBytes(file, big);
    SettingsStore store(file, &reports);
    EXPECT_FALSE(store.hasKey("A"));
    const std::vector<std::string> names = entries(folder);
    ASSERT_EQ(names.size(), 1u);
    // The kept file has its full size, so it was moved without being cut.
    EXPECT_EQ(fs::file_size(folder / names[0]), big.size());
    ASSERT_EQ(reports.messages().size(), 1u);
    EXPECT_NE(reports.messages()[0].find("is larger than 1048576 bytes"), std::string::npos)
        << reports.messages()[0];

    // Just under the cap is still a progress file.
    writeBytes(file, big.substr(0, SettingsStore::kMaxFileBytes));
    // Cut to exactly kMaxFileBytes the file is accepted, so the limit is inclusive. The cut takes
    // nothing but spaces.
    EXPECT_EQ(SettingsStore(file).getInt("A"), 1);
}

TEST_F(SettingsStoreTest, RepeatedKeysAreReportedAndTheLastKept) {
    // A nested object's keys are its own; only the repeats within one object count.
    writeBytes(file, R"({"version":1,"values":{"A":1,"B":5,"A":2,"B":6}, "other":{"A":0}})");
    SettingsStore store(file, &reports);
    // The 0 under "other" comes last in the text, yet it must not replace the 2.
    EXPECT_EQ(store.getInt("A"), 2);
    EXPECT_EQ(store.getInt("B"), 6);
    ASSERT_EQ(reports.messages().size(), 1u);
    // Both repeated keys share one report, and the file counts as usable, so it isn't set aside.
    EXPECT_EQ(reports.messages()[0], "progress store: " + file.string() +
                                         R"( gives "A", "B" more than once; the last is kept)");
    EXPECT_EQ(entries(folder), std::vector<std::string>{SettingsStore::kFileName});
}

TEST_F(SettingsStoreTest, SecondInstanceReadsSaysSoOnceAndNeverWrites) {
    // Stays open to the end of the test and so holds the folder throughout.
    SettingsStore first(file, &reports);
    first.setInt("CURRENTLEVEL", 3);
    ASSERT_TRUE(first.flush());
    // Half a flush of the first instance's, in progress as the second one starts.
    const fs::path inFlight = folder / "progress.json.tmp-inflight";
    writeBytes(inFlight, "{");
    // The owner of a folder may clear such leftovers when it starts. An instance without the lock
    // must not, since the file could be another's write in progress.
    writeBytes(folder / "progress.json.tmp", "{");

    Reports secondReports;
    secondReports.setQuiet(true);
    SettingsStore second(file, &secondReports);
    EXPECT_EQ(second.getInt("CURRENTLEVEL"), 3);
    second.setInt("CURRENTLEVEL", 9);
    EXPECT_FALSE(second.flush());
    // A repeated failure for the same cause adds no second report, as the comparison below shows.
    EXPECT_FALSE(second.flush());
    EXPECT_EQ(secondReports.messages(),
              std::vector<std::string>{"progress store: " + folder.string() +
                                       " is in use by another instance of the game; progress "
                                       "will not be saved this session"});
    EXPECT_TRUE(fs::exists(inFlight));
    EXPECT_TRUE(fs::exists(folder / "progress.json.tmp"));

    // The rival changed nothing for the owner, which can still save, and the 9 set by the second
    // never reached the file.
    first.setInt("CHOSENPLAYER", 4);
    EXPECT_TRUE(first.flush());
    EXPECT_EQ(SettingsStore(file).getInt("CURRENTLEVEL"), 3);
    EXPECT_TRUE(reports.messages().empty());
}

TEST_F(SettingsStoreTest, SecondInstanceLeavesADamagedFileWhereItIs) {
    // The lock covers the folder rather than one file, so a store for another file name is enough
    // to shut the second one out.
    SettingsStore first(folder / "other.json");  // holds the folder
    writeBytes(file, "damaged");
    Reports secondReports;
    secondReports.setQuiet(true);
    SettingsStore second(file, &secondReports);
    // Setting a file aside means renaming it, and that needs the lock just as writing does.
    EXPECT_EQ(readBytes(file), "damaged");
    EXPECT_EQ(secondReports.messages().size(), 2u);  // in use; damaged
}

TEST_F(SettingsStoreTest, FolderThatIsAFileIsReportedAtStart) {
    const fs::path plain = folder / "plain";
    writeBytes(plain, "plain");
    SettingsStore store(plain / SettingsStore::kFileName, &reports);
    // The path of the plain file is reported on opening, and the later flush fails without saying
    // it again.
    EXPECT_EQ(reports.messages(), std::vector<std::string>{
                                      "progress store: " + plain.string() +
                                      " is not a folder; progress will not be saved this session"});
    store.setInt("CURRENTLEVEL", 1);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(reports.messages().size(), 1u);
    EXPECT_EQ(readBytes(plain), "plain");
}

TEST_F(SettingsStoreTest, FolderMadeAtFirstFlushIsLockedThen) {
    const fs::path later = folder / "later";
    // The folder doesn't exist yet, so neither store can lock it and neither reports anything. The
    // first flush creates and locks it, and the second store then finds it taken.
    SettingsStore first(later / SettingsStore::kFileName, &reports);
    SettingsStore second(later / SettingsStore::kFileName, &reports);
    first.setInt("CURRENTLEVEL", 1);
    second.setInt("CURRENTLEVEL", 2);
    EXPECT_TRUE(first.flush());
    EXPECT_FALSE(second.flush());
    EXPECT_EQ(SettingsStore(later / SettingsStore::kFileName).getInt("CURRENTLEVEL"), 1);
    // The one report comes from the second store's refused flush.
    EXPECT_EQ(reports.messages().size(), 1u);
}

// A browser copies the folder to lasting storage from this hook, so it must see the new file
// already in place, and never run for a flush that did not commit.
TEST_F(SettingsStoreTest, CommittedHookSeesTheNewFileAndOnlyAfterACommit) {
    SettingsStore store(file, &reports);
    std::vector<std::string> seen;
    // Reads the file from within the hook, so the parse below proves that the complete new
    // contents were in place when it ran.
    store.committed = [&] { seen.push_back(readBytes(file)); };
    store.setInt("CURRENTLEVEL", 4);
    ASSERT_TRUE(store.flush());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(seen[0])["values"]["CURRENTLEVEL"], 4);

    store.setInt("CURRENTLEVEL", 5);
    // Two ways to fail follow: a flush that stops before the rename, and one whose folder is a
    // plain file. Neither may run a hook, so the count stays at 1.
    store.simulateCrashBeforeRename = true;
    EXPECT_FALSE(store.flush());
    // The switch stays on until it is cleared.
    store.simulateCrashBeforeRename = false;
    writeBytes(folder / "blocked", "plain");
    SettingsStore blocked(folder / "blocked" / SettingsStore::kFileName, &reports);
    blocked.committed = [&] { seen.push_back("blocked"); };
    EXPECT_FALSE(blocked.flush());
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(SettingsStoreTest, ObserverSeesSetsAndFlushesInOrder) {
    std::vector<std::string> calls;
    // Receives the event name, the key and the value. A flush has neither, so it passes an empty
    // key and 0, which explains the two spaces in "store_flush  0".
    const auto record = [&calls](const char* event, const std::string& key, int value) {
        calls.push_back(std::string(event) + " " + key + " " + std::to_string(value));
    };
    SettingsStore onDisk(file, &reports);
    SettingsStore inMemory;
    // The observer must be told the same things whether or not a file stands behind the store.
    for (SettingsStore* store : {&onDisk, &inMemory}) {
        calls.clear();
        store->observer = record;
        store->setInt("CURRENTLEVEL", 2);
        store->flush();
        store->setInt("CHOSENPLAYER", -1);
        EXPECT_EQ(calls, (std::vector<std::string>{"store_set CURRENTLEVEL 2", "store_flush  0",
                                                   "store_set CHOSENPLAYER -1"}));
    }
}

// The keys the game keeps, as the run tells the store.
const std::set<std::string> kGameKeys = {"CURRENTLEVEL", "CHOSENPLAYER", "RECORDBESTLEVEL",
                                         "RECORDOBSTACLES", "RECORDRUNS"};

// A progress file within a few bytes of the largest one read back: the level and as many
// unknown keys as fit.
std::string nearlyFullProgress(int level) {
    const std::string head = R"({"version":1,"values":{"CURRENTLEVEL":)" + std::to_string(level);
    const std::string tail = "}}\n";
    std::string text = head;
    // An entry takes 15 bytes: three for the comma, quote and J, nine digits, and three for the
    // closing quote, colon and 1. The loop stops when fewer than 16 bytes would be left beside the
    // tail, so the result ends 1 to 15 bytes below the limit.
    for (int n = 0; text.size() + 16 + tail.size() <= SettingsStore::kMaxFileBytes; ++n) {
        const std::string number = std::to_string(n);
        // Padding to nine digits keeps the entries equally long and makes the keys sort by number,
        // so the first one dropped is J000000000.
        text += ",\"J" + std::string(9 - number.size(), '0') + number + "\":1";  // 15 bytes
    }
    return text + tail;
}

TEST_F(SettingsStoreTest, AFlushNeverWritesMoreThanTheStoreReadsBack) {
    struct Case {
        const char* name;
        // With an empty set the store has nothing it may call unknown, so it may drop nothing and
        // has to refuse.
        std::set<std::string> own;  // what the game says is its own
        bool saved;                 // the new level reaches the disk
        const char* report;         // a part of the one report
    };
    const std::vector<Case> cases = {
        {"unknown keys are dropped for the game's own", kGameKeys, true,
         "keys the game does not use (\"J000000000\", \"J000000001\""},
        {"nothing may be dropped: refused",
         {},
         false,
         " would be larger than 1048576 bytes; the old file is kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path caseFolder = folder / c.name;
        const fs::path caseFile = caseFolder / SettingsStore::kFileName;
        fs::create_directories(caseFolder);
        // At most 15 bytes are free. The two new keys need at least 20 and 26 more, counted as
        // ,"RECORDBESTLEVEL":4 and ,"RECORDOBSTACLES":1234567, so the flush below can't fit
        // without dropping something.
        const std::string before = nearlyFullProgress(3);
        ASSERT_LE(before.size(), SettingsStore::kMaxFileBytes);
        writeBytes(caseFile, before);
        Reports caseReports;
        caseReports.setQuiet(true);
        {
            SettingsStore store(caseFile, &caseReports);
            ASSERT_EQ(store.getInt("CURRENTLEVEL"), 3);
            store.setOwnKeys(c.own);
            store.setInt("CURRENTLEVEL", 4);
            store.setInt("RECORDBESTLEVEL", 4);
            store.setInt("RECORDOBSTACLES", 1234567);
            EXPECT_EQ(store.flush(), c.saved);
        }
        ASSERT_EQ(caseReports.messages().size(), 1u);
        EXPECT_NE(caseReports.messages()[0].find(c.report), std::string::npos)
            << caseReports.messages()[0];
        // Holds in both cases, because a larger file would be set aside at the next start and the
        // progress in it lost.
        EXPECT_LE(fs::file_size(caseFile), SettingsStore::kMaxFileBytes);
        EXPECT_EQ(entries(caseFolder), std::vector<std::string>{SettingsStore::kFileName});
        SettingsStore next(caseFile, &caseReports);
        EXPECT_EQ(caseReports.messages().size(), 1u);  // read back whole, nothing set aside
        if (c.saved) {
            EXPECT_EQ(next.getInt("CURRENTLEVEL"), 4);
            EXPECT_EQ(next.getInt("RECORDBESTLEVEL"), 4);
            EXPECT_EQ(next.getInt("RECORDOBSTACLES"), 1234567);
            EXPECT_FALSE(next.hasKey("J000000000"));
        } else {
            // A refused flush leaves the old file the same to the byte.
            EXPECT_EQ(readBytes(caseFile), before);
        }
    }
}

TEST_F(SettingsStoreTest, TheGamesOwnKeysAloneTooLargeAreRefusedAndTheOldFileKept) {
    {
        SettingsStore store(file, &reports);
        store.setInt("CURRENTLEVEL", 2);
        ASSERT_TRUE(store.flush());
    }
    const std::string before = readBytes(file);
    SettingsStore store(file, &reports);
    std::set<std::string> own;
    // Five-digit entries such as "OWN12345":12345 with a comma take 17 bytes. The 60000 of them
    // make 1020000, and the 9000 with four digits add 135000 at 15 each, which is already past
    // 1048576.
    for (int n = 0; n < 70000; ++n) {
        own.insert("OWN" + std::to_string(n));
        store.setInt("OWN" + std::to_string(n), n);
    }
    store.setOwnKeys(own);
    EXPECT_FALSE(store.flush());
    // Dropping CURRENTLEVEL would save a few bytes out of more than a hundred thousand too many,
    // so the flush is refused outright.
    EXPECT_EQ(readBytes(file), before);
    EXPECT_TRUE(store.hasKey("CURRENTLEVEL"));  // not the game's, but dropping it would not help
    ASSERT_EQ(reports.messages().size(), 1u);
    EXPECT_NE(
        reports.messages()[0].find("would be larger than 1048576 bytes; the old file is kept"),
        std::string::npos)
        << reports.messages()[0];
}

// The lock holds the folder it opened. A folder removed, or removed and made again, under the
// same path is not that folder: another copy of the game may hold it, and writing there would
// overwrite that copy's progress.
TEST_F(SettingsStoreTest, AFolderRemovedOrReplacedUnderTheLockStopsSavingWithOneReport) {
    struct Case {
        const char* name;
        bool madeAgain;
        const char* what;
    };
    const std::vector<Case> cases = {
        {"made again", true, " was replaced by another folder while the game ran"},
        {"removed", false, " was removed while the game ran"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path d3 = folder / c.name;
        const fs::path caseFile = d3 / SettingsStore::kFileName;
        fs::create_directories(d3);
        Reports aReports;
        aReports.setQuiet(true);
        SettingsStore a(caseFile, &aReports);
        a.setInt("CURRENTLEVEL", 5);
        ASSERT_TRUE(a.flush());

        // Removes the folder while the first store still holds its lock on it.
        fs::remove_all(d3);
        std::optional<SettingsStore> b;
        if (c.madeAgain) {
            fs::create_directories(d3);
            // This store can lock the new folder although the first is still open, because the
            // lock belongs to the folder itself and not to its path.
            b.emplace(caseFile, &reports);
            b->setInt("CURRENTLEVEL", 2);
            ASSERT_TRUE(b->flush());
        }
        a.setInt("CURRENTLEVEL", 9);
        // The store must notice that the path no longer leads to the folder it locked. Two flushes
        // show that it goes on refusing and reports the cause once.
        EXPECT_FALSE(a.flush());
        EXPECT_FALSE(a.flush());
        EXPECT_EQ(aReports.messages(),
                  std::vector<std::string>{"progress store: " + d3.string() + c.what +
                                           "; progress will not be saved this session"});
        if (c.madeAgain) {
            // The rival's 2 is still there, so the first store's 9 went nowhere.
            EXPECT_EQ(SettingsStore(caseFile).getInt("CURRENTLEVEL"), 2);
            b->setInt("CURRENTLEVEL", 3);
            EXPECT_TRUE(b->flush());  // the folder is B's
        } else {
            EXPECT_FALSE(fs::exists(d3));  // not made again behind the lock's back
        }
    }
    EXPECT_TRUE(reports.messages().empty());
}

// Fails every write the way a full disk does.
long writeToAFullDisk(int, const void*, std::size_t) {
    // The error text in the reports, "No space left on device", comes from this errno, so it must
    // be set before the failure is returned.
    errno = ENOSPC;
    return -1;
}

TEST_F(SettingsStoreTest, AFailingDiskIsReportedOncePerCauseWithACount) {
    SettingsStore store(file, &reports);
    store.setInt("CURRENTLEVEL", 1);
    ASSERT_TRUE(store.flush());
    const std::string before = readBytes(file);

    // Replaces the store's write call with the failing one. Setting it back to nullptr further
    // down restores ordinary writing.
    store.writeCall = writeToAFullDisk;
    for (int n = 0; n < 9; ++n) {
        store.setInt("CURRENTLEVEL", 2 + n);
        EXPECT_FALSE(store.flush());
    }
    EXPECT_EQ(readBytes(file), before);
    // Nine failed flushes left no temporary files behind.
    EXPECT_EQ(entries(folder), std::vector<std::string>{SettingsStore::kFileName});
    const std::string cause =
        "progress store: cannot write " + file.string() + ": No space left on device";
    // Reports come when the count reaches 1, 2, 4 and 8, so the ninth failure is silent. It still
    // counts in the message that follows the first good save.
    EXPECT_EQ(reports.messages(),
              (std::vector<std::string>{cause, cause + " (2 times)", cause + " (4 times)",
                                        cause + " (8 times)"}));

    store.writeCall = nullptr;
    EXPECT_TRUE(store.flush());
    // The values set during the failures stayed in memory, the last being 2 + 8 = 10, so one good
    // flush saves the latest.
    EXPECT_EQ(SettingsStore(file).getInt("CURRENTLEVEL"), 10);
    ASSERT_EQ(reports.messages().size(), 5u);
    EXPECT_EQ(reports.messages()[4],
              "progress store: saved again after 9 failed saves (cannot write " + file.string() +
                  ": No space left on device: 9 times)");

    // Many more failures still leave the budget to other reports.
    store.writeCall = writeToAFullDisk;
    // Reporting at doubled counts gives at most ten lines for a thousand failures, from 1 up to
    // 512. With the five before and the notice after, that is at most 16, below the 20 checked
    // here.
    for (int n = 0; n < 1000; ++n) store.flush();
    reports.notice("a later notice");
    EXPECT_EQ(reports.droppedCount(), 0);
    EXPECT_EQ(reports.messages().back(), "a later notice");
    EXPECT_LT(reports.messages().size(), 20u);
}

TEST_F(SettingsStoreTest, APathTooLongIsSaidSoOnceAndNothingElse) {
    struct Case {
        const char* name;
        fs::path dataFolder;
    };
    // Linux takes 255 bytes for one name and 4096 for a path. This path passes the second limit
    // with names of five letters, so the two cases hit different limits.
    std::string deep;
    while (deep.size() < 4200) deep += "/level";
    // The long path is joined as text because deep starts with a slash, and the path operator /
    // would drop the folder before it.
    const std::vector<Case> cases = {
        {"a name longer than the system takes", folder / std::string(300, 'n')},
        {"a path longer than the system takes", folder.string() + deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reports caseReports;
        caseReports.setQuiet(true);
        SettingsStore store(c.dataFolder / SettingsStore::kFileName, &caseReports);
        store.setInt("CURRENTLEVEL", 2);
        EXPECT_FALSE(store.flush());
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(caseReports.messages(),
                  std::vector<std::string>{"progress store: the data folder's path is too long: " +
                                           c.dataFolder.string() +
                                           "; progress will not be saved this session"});
    }
    // Neither case created part of its path before giving up.
    EXPECT_TRUE(entries(folder).empty());
}

// Sets XDG_DATA_HOME for one call of defaultDataFolder.
fs::path dataFolderWith(const fs::path& dataHome, Reports* reports) {
    // The pointer may go stale once setenv runs, so the text is copied first. Afterwards the
    // pointer serves just to tell whether the variable was set at all.
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    const fs::path got = defaultDataFolder(reports);
    // The environment is shared by the whole process, so the old state is put back for later
    // tests, including being unset.
    old ? ::setenv("XDG_DATA_HOME", saved.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    return got;
}

TEST_F(SettingsStoreTest, DefaultFolderFollowsXdgDataHome) {
    // Doesn't exist yet, so defaultDataFolder has to create both this folder and the game's own
    // inside it.
    const fs::path dataHome = folder / "data";
    const fs::path got = dataFolderWith(dataHome, &reports);
    EXPECT_EQ(got, dataHome / "VolleyRun");
    EXPECT_TRUE(fs::is_directory(got));
    EXPECT_TRUE(reports.messages().empty());
}

TEST_F(SettingsStoreTest, UnusableXdgDataHomeSaysWhereProgressGoes) {
    const fs::path dataHome = folder / "plain";
    // A plain file at this path keeps any folder from being made below it.
    writeBytes(dataHome, "plain");
    const fs::path got = dataFolderWith(dataHome, &reports);
    // The fallback is the working directory, and the report must name both the unusable folder and
    // this one.
    EXPECT_EQ(got, fs::current_path());
    ASSERT_EQ(reports.messages().size(), 1u);
    const std::string& line = reports.messages()[0];
    EXPECT_TRUE(line.starts_with("progress store: XDG_DATA_HOME (" + dataHome.string() +
                                 ") cannot hold the game's data"))
        << line;
    // Start and end of the line are checked, and the wording between them is left open.
    EXPECT_TRUE(line.ends_with("; progress is kept in " + got.string())) << line;
}

}  // namespace
}  // namespace vr
