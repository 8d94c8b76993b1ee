// The options file as the store keeps it: a value the game cannot use costs only that option,
// repeated keys are said, a NUL ends nothing, a failing disk or a replaced folder is said once,
// and a path too long to use is called that.
#include "platform/store/OptionsFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/store/SettingsStore.h"
#include "tests/support/Files.h"

namespace vr {
namespace {

namespace fs = std::filesystem;
using testing_support::entries;
using testing_support::readBytes;
using testing_support::writeBytes;

// Members are built in the order declared: folder reads temp, and file reads folder, so they must
// stay in this order. Every test gets its own temporary folder and its own reports.
class OptionsFileTest : public ::testing::Test {
protected:
    void SetUp() override { reports.setQuiet(true); }

    testing_support::TempFolder temp{"vr-options"};
    fs::path folder = temp.path();
    fs::path file = folder / OptionsFile::kFileName;
    Reports reports;
};

TEST_F(OptionsFileTest, OneBadValueTakesItsDefaultAndTheOthersAreKept) {
    struct Case {
        const char* key;
        std::string value;  // as written in the file
        // Only the start of the reason, matched as a prefix. The two "is outside " rows stop
        // before the range, so the range's wording is not fixed here.
        std::string report;
    };
    const std::vector<Case> cases = {
        {"musicVolume", R"("loud")", R"("musicVolume" is not a number)"},
        {"effectsVolume", "2", R"("effectsVolume" is outside )"},
        {"reducedMotion", "1", R"("reducedMotion" is not true or false)"},
        {"touchControls", R"("sometimes")",
         R"("touchControls" is not "auto", "always" or "never")"},
        {"controlsScale", "9", R"("controlsScale" is outside )"},
        {"hintsSeen", "true", R"("hintsSeen" is not an object)"},
        {"renderScale", "0.6", R"("renderScale" is not "auto", 1.0, 0.75 or 0.5)"},
        {"renderScale", R"("fast")", R"("renderScale" is not "auto", 1.0, 0.75 or 0.5)"},
        {"renderScale", "true", R"("renderScale" is not "auto", 1.0, 0.75 or 0.5)"},
    };
    // Starting from values the player chose shows which ones survive. With a bad renderScale, for
    // example, 0.75 must give way to auto while leftHanded stays true.
    PlayerOptions chosen;
    chosen.musicVolume = 0.25f;
    chosen.effectsVolume = 0.5f;
    chosen.reducedMotion = true;
    chosen.touchControls = TouchControls::Never;
    chosen.controlsScale = 1.25f;
    chosen.leftHanded = true;
    chosen.renderScale = 0.75f;
    chosen.hintsSeenPad = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        nlohmann::json doc = nlohmann::json::parse(OptionsFile::toText(chosen));
        // Overwrites one key in an otherwise good file, so the row's value is the single thing
        // wrong with it: effectsVolume goes from 0.5 to 2, say.
        doc[c.key] = nlohmann::json::parse(c.value);
        const std::string bytes = doc.dump();
        writeBytes(file, bytes);
        Reports caseReports;
        caseReports.setQuiet(true);

        OptionsFile options(file, &caseReports);
        // What the file would read as with that one key left out.
        doc.erase(c.key);
        // The expected options come from reading the same text without the key, not from defaults
        // written out here, so this test need not change when a default does.
        PlayerOptions expected;
        ASSERT_EQ(OptionsFile::fromText(doc.dump(), expected), "");
        EXPECT_EQ(options.values, expected);
        EXPECT_TRUE(options.values.leftHanded);  // the rest are the player's own
        ASSERT_EQ(caseReports.messages().size(), 1u);
        // rfind with position 0 looks for a match only at the very start, so a result of 0 means
        // the message begins with this text.
        EXPECT_EQ(caseReports.messages()[0].rfind("options: " + file.string() + ": " + c.report, 0),
                  0u)
            << caseReports.messages()[0];
        EXPECT_TRUE(caseReports.messages()[0].ends_with("; that option takes its default"));
        // Not set aside: the file stays until the next save writes it whole again.
        EXPECT_EQ(entries(folder), std::vector<std::string>{OptionsFile::kFileName});
        EXPECT_EQ(readBytes(file), bytes);
        // Saving writes the default in place of the bad value, so the second read gives the same
        // options and has nothing to report.
        ASSERT_TRUE(options.save());
        Reports again;
        EXPECT_EQ(OptionsFile(file, &again).values, expected);
        EXPECT_TRUE(again.messages().empty());
    }
}

TEST(OptionsFileText, TheRenderScaleIsAutoOrAShareAndAutoByDefault) {
    struct Case {
        float scale;
        nlohmann::json written;
    };
    // These shares are exact in binary, so they can be compared with == after going from float to
    // JSON and back. A share such as 0.6 could not be relied on for that.
    const std::vector<Case> cases = {
        {PlayerOptions::kAutoRenderScale, "auto"}, {1.0f, 1.0}, {0.75f, 0.75}, {0.5f, 0.5}};
    for (const Case& c : cases) {
        PlayerOptions o;
        o.renderScale = c.scale;
        const nlohmann::json doc = nlohmann::json::parse(OptionsFile::toText(o));
        EXPECT_EQ(doc.at("renderScale"), c.written) << c.scale;
        PlayerOptions back;
        // Set away from the auto default, so the auto row passes only if reading the text really
        // assigns the field.
        back.renderScale = 0.5f;
        ASSERT_EQ(OptionsFile::fromText(doc.dump(), back), "");
        EXPECT_EQ(back.renderScale, c.scale);
    }
    PlayerOptions missing;
    ASSERT_EQ(OptionsFile::fromText(R"({"version":1})", missing), "");
    EXPECT_EQ(missing.renderScale, PlayerOptions::kAutoRenderScale);
    // Written by hand as a whole number.
    PlayerOptions whole;
    ASSERT_EQ(OptionsFile::fromText(R"({"version":1,"renderScale":1})", whole), "");
    EXPECT_EQ(whole.renderScale, 1.0f);
}

TEST_F(OptionsFileTest, ANulByteIsDamageWhereverItStands) {
    // In the first row the JSON is already complete before the NUL, so a reader that stopped there
    // would accept musicVolume 0.5. In the second the NUL stands inside the object, just before
    // its closing brace.
    const std::vector<std::string> damaged = {
        std::string(R"({"version":1,"musicVolume":0.5})") + '\0' + "trailing",
        std::string(R"({"version":1,"musicVolume":0.5)") + '\0' + "}",
    };
    for (const std::string& bytes : damaged) {
        // The row before left its set-aside file behind. Clearing the folder lets the count of one
        // below speak for this row alone.
        for (const std::string& name : entries(folder)) fs::remove(folder / name);
        writeBytes(file, bytes);
        Reports caseReports;
        caseReports.setQuiet(true);
        OptionsFile options(file, &caseReports);
        // Unlike a single bad value, damage costs the whole file: even the readable musicVolume of
        // 0.5 is dropped. The bytes are not lost, though, as they are kept unchanged under the new
        // name.
        EXPECT_EQ(options.values, PlayerOptions{});
        const std::vector<std::string> names = entries(folder);
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(names[0].starts_with("options.json.damaged-")) << names[0];
        EXPECT_EQ(readBytes(folder / names[0]), bytes);
        ASSERT_EQ(caseReports.messages().size(), 1u);
        EXPECT_NE(caseReports.messages()[0].find("is damaged (not JSON)"), std::string::npos)
            << caseReports.messages()[0];
    }
}

TEST_F(OptionsFileTest, RepeatedKeysAreReportedAsTheProgressStoreDoesAndTheLastKept) {
    // One key is repeated at the top level and one inside hintsSeen. In both the later value wins:
    // 0.6 over 0.2, and true over false.
    writeBytes(file, R"({"version":1,"musicVolume":0.2,"leftHanded":true,"musicVolume":0.6,)"
                     R"("hintsSeen":{"pad":false,"pad":true}})");
    OptionsFile options(file, &reports);
    EXPECT_FLOAT_EQ(options.values.musicVolume, 0.6f);
    EXPECT_TRUE(options.values.hintsSeenPad);
    EXPECT_TRUE(options.values.leftHanded);
    // Both repeats share one message, and the nested key is named plainly as "pad", without
    // hintsSeen before it.
    EXPECT_EQ(reports.messages(),
              std::vector<std::string>{
                  "options: " + file.string() +
                  R"( gives "musicVolume", "pad" more than once; the last is kept)"});
    EXPECT_EQ(entries(folder), std::vector<std::string>{OptionsFile::kFileName});
}

// Takes the place of the write call and fails as POSIX write does on a full disk, returning -1
// with errno set. The cause in the report is the text for that errno.
long optionsOnAFullDisk(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}

TEST_F(OptionsFileTest, AFailingDiskIsReportedOnceWithACount) {
    OptionsFile options(file, &reports);
    ASSERT_TRUE(options.save());
    const std::string before = readBytes(file);
    options.writeCall = optionsOnAFullDisk;
    for (int n = 0; n < 5; ++n) {
        options.values.musicVolume = 0.1f * float(n);
        EXPECT_FALSE(options.save());
    }
    // Five failed saves leave the last good file byte for byte as it was, with no partly written
    // file beside it.
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(entries(folder), std::vector<std::string>{OptionsFile::kFileName});
    const std::string cause =
        "options: cannot write " + file.string() + ": No space left on device";
    // Of five failures the first, second and fourth are reported; the third and fifth add no line.
    EXPECT_EQ(reports.messages(),
              (std::vector<std::string>{cause, cause + " (2 times)", cause + " (4 times)"}));
    // A null writeCall puts real writing back. The message after recovery gives the full count of
    // 5, including the failures that had no line of their own.
    options.writeCall = nullptr;
    EXPECT_TRUE(options.save());
    EXPECT_EQ(reports.messages().back(),
              "options: saved again after 5 failed saves (cannot write " + file.string() +
                  ": No space left on device: 5 times)");
}

TEST_F(OptionsFileTest, AFolderReplacedUnderTheSharedLockStopsSavingWithOneReport) {
    const fs::path d3 = folder / "d3";
    fs::create_directories(d3);
    SettingsStore a(d3 / SettingsStore::kFileName, &reports);
    // The options share the folder lock held by the store, so the store is declared first and
    // outlives them.
    OptionsFile aOptions(d3 / OptionsFile::kFileName, &reports, a.folderLock());
    ASSERT_TRUE(aOptions.save());

    // The path is the same afterwards but the folder is a new one, so a still holds the lock of
    // the old folder while b can take that of the new.
    fs::remove_all(d3);
    fs::create_directories(d3);
    Reports bReports;
    SettingsStore b(d3 / SettingsStore::kFileName, &bReports);
    OptionsFile bOptions(d3 / OptionsFile::kFileName, &bReports, b.folderLock());
    bOptions.values.musicVolume = 0.3f;
    ASSERT_TRUE(bOptions.save());

    aOptions.values.musicVolume = 0.9f;
    // Two refused saves, yet one report: the message covers the rest of the session.
    EXPECT_FALSE(aOptions.save());
    EXPECT_FALSE(aOptions.save());
    EXPECT_EQ(reports.messages(),
              std::vector<std::string>{"options: not saved this session: " + d3.string() +
                                       " was replaced by another folder while the game ran"});
    // Had a's save gone through, this would read 0.9; the file still holds what b wrote.
    EXPECT_FLOAT_EQ(OptionsFile(d3 / OptionsFile::kFileName).values.musicVolume, 0.3f);
}

TEST_F(OptionsFileTest, APathTooLongIsCalledThatNotDamageNorAnotherCopy) {
    // Common file systems allow 255 bytes for one name, so a folder name of 300 cannot be created.
    const fs::path data = folder / std::string(300, 'n');
    SettingsStore store(data / SettingsStore::kFileName, &reports);
    OptionsFile options(data / OptionsFile::kFileName, &reports, store.folderLock());
    EXPECT_FALSE(options.save());
    EXPECT_FALSE(store.flush());
    // One line from each of the two, although both have also been asked to save since, and neither
    // speaks of damage or of another running copy.
    EXPECT_EQ(reports.messages(),
              (std::vector<std::string>{
                  "progress store: the data folder's path is too long: " + data.string() +
                      "; progress will not be saved this session",
                  "options: the data folder's path is too long: " + data.string() +
                      "; using the default options, which will not be saved this session"}));
}

}  // namespace
}  // namespace vr
