/*
 * Checks the file primitives the stores build on: reading a small file with a size cap, replacing
 * a file through a temporary and a rename, clearing leftover temporaries, setting a damaged file
 * aside and locking a folder. Each test gets a temporary folder, arranges real files, links or
 * folders in it, and then checks both the result and the exact list of names left behind. That
 * list shows whether a temporary, a lock or a moved file stayed where it should not. Failures come
 * back as a status, an empty path or an error text, which the tests check too.
 */
#include "platform/store/AtomicFile.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // getpid

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vr {
namespace {

namespace fs = std::filesystem;
using testing_support::entries;
using testing_support::readBytes;
using testing_support::writeBytes;

class AtomicFileTest : public ::testing::Test {
protected:
    // Members are initialized in the order they are declared, so temp must stay ahead of folder,
    // and folder ahead of file.
    testing_support::TempFolder temp{"vr-atomic"};
    fs::path folder = temp.path();
    fs::path file = folder / "options.json";
};

TEST_F(AtomicFileTest, ReadsSmallRegularFilesAndRefusesTheRest) {
    using Status = SmallFile::Status;
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table can't capture anything and work
        // only from the path they are given.
        void (*make)(const fs::path& file);
        Status status;
        std::string bytes;
        std::string why;
    };
    // The cap passed below is 64, so 64 bytes are read whole and 65 are refused with no partial
    // bytes. Links are judged by what they lead to: a good target is read, and a dangling one
    // counts as missing, not damaged.
    const std::vector<Case> cases = {
        {"missing", [](const fs::path&) {}, Status::Missing, "", ""},
        {"empty", [](const fs::path& f) { writeBytes(f, ""); }, Status::Ok, "", ""},
        {"at the cap", [](const fs::path& f) { writeBytes(f, std::string(64, 'a')); }, Status::Ok,
         std::string(64, 'a'), ""},
        {"one past the cap", [](const fs::path& f) { writeBytes(f, std::string(65, 'a')); },
         Status::Damaged, "", "is larger than 64 bytes"},
        {"folder", [](const fs::path& f) { fs::create_directories(f); }, Status::Damaged, "",
         "is not a regular file"},
        {"fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         Status::Damaged, "", "is not a regular file"},
        {"link to a file",
         [](const fs::path& f) {
             // The link holds only a file name, which is resolved against the link's own folder,
             // so the real file has to sit beside it.
             writeBytes(f.string() + ".real", "linked");
             fs::create_symlink(f.filename().string() + ".real", f);
         },
         Status::Ok, "linked", ""},
        {"dangling link", [](const fs::path& f) { fs::create_symlink("nowhere", f); },
         Status::Missing, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case keeps the file, fifo or link made by one from getting in the way
        // of the next.
        const fs::path caseFile = folder / c.name / "options.json";
        fs::create_directories(caseFile.parent_path());
        c.make(caseFile);
        const SmallFile got = readSmallFile(caseFile, 64);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.bytes, c.bytes);
        EXPECT_EQ(got.why, c.why);
    }
}

TEST_F(AtomicFileTest, WriteReplacesTheFileAndLeavesNothingElse) {
    std::string error;
    ASSERT_TRUE(writeFileAtomically(file, "first", &error)) << error;
    ASSERT_TRUE(writeFileAtomically(file, "second", &error)) << error;
    EXPECT_EQ(readBytes(file), "second");
    // The single name shows that both temporaries were renamed into place and not copied and left.
    EXPECT_EQ(entries(folder), std::vector<std::string>{"options.json"});
}

TEST_F(AtomicFileTest, WriteNeverFollowsAPlantedLink) {
    // Links under the target's own name and under the fixed temporary name of older builds: the
    // first is replaced, not written through, and the second is never opened.
    const fs::path victim = folder / "victim";
    writeBytes(victim, "untouched");
    fs::create_symlink(victim, file);
    fs::create_symlink(victim, folder / "options.json.tmp");

    std::string error;
    ASSERT_TRUE(writeFileAtomically(file, "new", &error)) << error;
    EXPECT_EQ(readBytes(victim), "untouched");
    // A rename replaces the link itself, so the name now belongs to a regular file and the victim
    // keeps its contents.
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(readBytes(file), "new");
}

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFileAndNoTemporary) {
    // The obstacle sits at the target, so the failure comes at the rename, when the new bytes have
    // already been written to a temporary that must then be removed.
    fs::create_directories(file / "inside");  // a full folder cannot be renamed over
    std::string error;
    EXPECT_FALSE(writeFileAtomically(file, "new", &error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_EQ(entries(folder), std::vector<std::string>{"options.json"});
    // A missing parent folder is reported as a failure too, not created along the way.
    EXPECT_FALSE(writeFileAtomically(folder / "missing" / "options.json", "new", &error));
}

TEST_F(AtomicFileTest, LeftoverTemporariesGoButNothingElse) {
    writeBytes(file, "kept");
    writeBytes(folder / (tempFilePrefix(file) + "0123456789abcdef"), "left over");
    writeBytes(folder / "options.json.tmp", "older build");
    // The link's target does not exist, so the cleanup has to judge the link itself and not what
    // it points to.
    fs::create_symlink("anything", folder / (tempFilePrefix(file) + "link"));
    fs::create_directories(folder / (tempFilePrefix(file) + "folder"));
    writeBytes(folder / "progress.json.tmp-0123456789abcdef", "another file's");
    writeBytes(folder / "options.json.damaged-1", "damaged");

    // The three are the prefixed file, the older fixed name and the prefixed link. A folder stays
    // even under the prefix, as do another file's temporary and the damaged copy.
    EXPECT_EQ(removeLeftoverTempFiles(file), 3);
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"options.json", "options.json.damaged-1",
                                                         "options.json.tmp-folder",
                                                         "progress.json.tmp-0123456789abcdef"}));
}

TEST_F(AtomicFileTest, SetAsideNeverReplacesAnEarlierCopy) {
    std::vector<std::string> kept;
    for (const std::string bytes : {"one", "two", "three"}) {
        writeBytes(file, bytes);
        std::string error;
        // Moves the file to a fresh name and returns that path; an empty path means failure, with
        // the reason in error.
        const fs::path aside = setFileAside(file, &error);
        ASSERT_FALSE(aside.empty()) << error;
        EXPECT_TRUE(aside.filename().string().starts_with("options.json.damaged-"));
        EXPECT_FALSE(fs::exists(file));
        kept.push_back(readBytes(aside));
    }
    // Each copy was read right after its move; the count of three names below then shows that none
    // took another's place.
    EXPECT_EQ(kept, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(entries(folder).size(), 3u);

    std::string error;
    // The last pass already moved the file away, so there is nothing to set aside, and that counts
    // as an error.
    EXPECT_TRUE(setFileAside(file, &error).empty());
    EXPECT_FALSE(error.empty());
}

TEST_F(AtomicFileTest, FolderLockExcludesASecondHolder) {
    {
        FolderLock first(folder);
        // Both holders live in the same process, so the lock has to exclude per holder and not
        // merely per process.
        FolderLock second(folder);
        EXPECT_TRUE(first.held());
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(second.busy());
        EXPECT_EQ(second.why(), "is in use by another instance of the game");
        EXPECT_FALSE(second.acquire());  // busy stays busy, even once the first lets go
    }
    // The block above has ended and destroyed both holders, which is what frees the folder.
    FolderLock afterwards(folder);
    EXPECT_TRUE(afterwards.held());
    EXPECT_EQ(entries(folder), std::vector<std::string>{});  // the lock leaves nothing behind
}

TEST_F(AtomicFileTest, FolderLockOnAMissingFolderCanTryAgain) {
    const fs::path later = folder / "later";
    FolderLock lock(later);
    EXPECT_FALSE(lock.held());
    // Missing and busy are told apart because only the first can be cured by trying again: acquire
    // succeeds once the folder exists.
    EXPECT_FALSE(lock.busy());
    EXPECT_EQ(lock.why(), "does not exist");
    fs::create_directories(later);
    EXPECT_TRUE(lock.acquire());

    writeBytes(folder / "plain", "");
    FolderLock onFile(folder / "plain");
    EXPECT_FALSE(onFile.held());
    EXPECT_EQ(onFile.why(), "is not a folder");
}

}  // namespace
}  // namespace vr
