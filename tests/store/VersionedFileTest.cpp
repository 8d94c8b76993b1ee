/*
 * Writes small JSON texts into a fresh folder for each test and checks what VersionedFile and
 * setDamagedFileAside make of them. Reading is judged by three results together: the status, the
 * exact wording of the reason, and the document, which must stay null unless the status is Ok. One
 * test calls the parser directly on strings in memory; the others go through a file on disk.
 */
#include "platform/store/VersionedFile.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vr {
namespace {

namespace fs = std::filesystem;
using testing_support::entries;
using testing_support::readBytes;
using testing_support::writeBytes;

class VersionedFileTest : public ::testing::Test {
protected:
    testing_support::TempFolder temp{"vr-versioned"};
    // Members initialise in declaration order, so temp has to stay above the two paths built from
    // it.
    fs::path folder = temp.path();
    fs::path file = folder / "stored.json";
};

TEST_F(VersionedFileTest, ReadsTheDocumentOfItsVersionAndSaysWhyAnotherIsDamaged) {
    using Status = VersionedFile::Status;
    struct Case {
        const char* name;
        const char* bytes;  // nullptr: no file
        Status status;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"missing", nullptr, Status::Missing, ""},
        {"right version", R"({"version":2,"a":1})", Status::Ok, ""},
        {"not JSON", R"({"version":2,"a":)", Status::Damaged, "is damaged (not JSON)"},
        {"a list", R"([{"version":2}])", Status::Damaged, "is damaged (not a JSON object)"},
        {"no version", R"({"a":1})", Status::Damaged,
         "is damaged (missing or unsupported \"version\")"},
        {"older version", R"({"version":1,"a":1})", Status::Damaged,
         "is damaged (missing or unsupported \"version\")"},
        {"version as text", R"({"version":"2","a":1})", Status::Damaged,
         "is damaged (missing or unsupported \"version\")"},
        {"refused by its owner", R"({"version":2,"a":-1})", Status::Damaged,
         "is damaged (\"a\" is negative)"},
        {"too large", R"({"version":2,"a":1}                              )", Status::Damaged,
         "is larger than 40 bytes"},
    };
    // The owner's own check: an empty string accepts the document, and other text ends up inside
    // "is damaged (...)". It must run only on objects, since value() throws on a list.
    const auto positive = [](const nlohmann::json& doc) -> std::string {
        return doc.value("a", 0) < 0 ? "\"a\" is negative" : "";
    };
    for (const Case& c : cases) {
        // Starts each case without a file, so the one with null bytes really finds none wherever
        // it stands in the table.
        fs::remove(file);
        if (c.bytes) writeBytes(file, c.bytes);
        // The limit is 40 bytes and the wanted version 2. The "too large" text is valid JSON of 19
        // bytes padded with spaces beyond 40, so only its size can refuse it.
        const VersionedFile read = VersionedFile::read(file, 40, 2, positive);
        EXPECT_EQ(read.status, c.status) << c.name;
        EXPECT_EQ(read.why, c.why) << c.name;
        if (c.status == Status::Ok) {
            EXPECT_EQ(read.document["a"], 1) << c.name;
        } else {
            EXPECT_TRUE(read.document.is_null()) << c.name;
        }
    }
}

// The parser would stop at a NUL and take what stands before it for the whole text.
TEST_F(VersionedFileTest, ANulByteAnywhereIsNotJson) {
    const std::string good = R"({"version":2,"a":"text"})";
    // The NUL stands at the end, before a second document, at the front, and inside the string
    // value: the first 18 characters end just after the opening quote of "text".
    const std::vector<std::string> texts = {good + '\0', good + '\0' + "{}", '\0' + good,
                                            good.substr(0, 18) + '\0' + good.substr(18)};
    for (const std::string& text : texts) {
        nlohmann::json doc;
        EXPECT_EQ(VersionedFile::parse(text, 2, doc), "not JSON") << ::testing::PrintToString(text);
        EXPECT_TRUE(doc.is_null());
    }
    // The same text without a NUL parses, so the refusals above come from that byte alone.
    nlohmann::json doc;
    EXPECT_EQ(VersionedFile::parse(good, 2, doc), "");
}

TEST_F(VersionedFileTest, NamesKeysGivenTwiceInOneObjectAndKeepsTheLast) {
    // "A" repeats inside "v" and "B" at the top level. The "A" in "w" and the "B" in "v" are
    // single in their own objects and do not count.
    writeBytes(file, R"({"version":1,"v":{"A":1,"B":2,"A":3},"w":{"A":0},"B":1,"B":2})");
    const VersionedFile read = VersionedFile::read(file, 1024, 1);
    ASSERT_EQ(read.status, VersionedFile::Status::Ok);
    EXPECT_EQ(read.repeatedKeys, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(read.document["v"]["A"], 3);
    EXPECT_EQ(read.document["B"], 2);
}

TEST_F(VersionedFileTest, MovesADamagedFileAsideOnlyForTheFolderOwner) {
    writeBytes(file, "damaged");
    // Without ownership the file must stay in place with its bytes unchanged.
    const SetAside left = setDamagedFileAside(file, /*ours=*/false);
    EXPECT_FALSE(left.moved());
    EXPECT_EQ(readBytes(file), "damaged");

    const SetAside moved = setDamagedFileAside(file, /*ours=*/true);
    ASSERT_TRUE(moved.moved()) << moved.error;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readBytes(moved.keptAs), "damaged");
    EXPECT_TRUE(moved.keptAs.filename().string().starts_with("stored.json.damaged-"));
    // One entry means the file was renamed rather than copied.
    EXPECT_EQ(entries(folder).size(), 1u);
}

}  // namespace
}  // namespace vr
