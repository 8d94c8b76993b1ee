// A run won at the top of the level range, played by the built game on the real content: the
// store holds a level next to the largest integer and the run scene's content starts the run
// with every obstacle of the level already destroyed, so the first frame wins; the win reloads
// the run at the next level, which wins again at once. The next level,
// the best level and the obstacles destroyed stop at the largest integer instead of wrapping
// (a wrap is undefined behaviour, and the sanitizer build stops the game at it).
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/store/SettingsStore.h"
#include "tests/app/AppHarness.h"
#include "tests/content/TempContent.h"

namespace vr::testing_support {
namespace {

namespace fs = std::filesystem;

constexpr int kMax = std::numeric_limits<int>::max();

struct Case {
    int stored;     // "CURRENTLEVEL" before the run
    int nextLevel;  // after the win
    int bestLevel;  // "RECORDBESTLEVEL" after the win
};

class HighestLevel : public ::testing::TestWithParam<Case> {};

TEST_P(HighestLevel, AWinStoresTheNextLevelAndTheBestWithoutPassingTheLargestInteger) {
    const Case& c = GetParam();
    TempContent dir;
    const fs::path content = dir.root / "content";
    fs::copy(VR_CONTENT_DIR, content, fs::copy_options::recursive);
    // The run's content says the level's obstacles are all destroyed before it starts.
    const fs::path scene = content / "scenes" / "SampleScene.json";
    std::string text = dir.read("content/scenes/SampleScene.json");
    const std::string authored = "\"PlayerLevel\": 0";
    const size_t at = text.find(authored);
    ASSERT_NE(at, std::string::npos) << "the run scene no longer authors its level count";
    text.replace(at, authored.size(), "\"PlayerLevel\": " + std::to_string(kMax));
    std::ofstream(scene) << text;

    const fs::path data = dir.root / "data";
    fs::create_directories(data);
    {
        SettingsStore store(data / SettingsStore::kFileName);
        store.setInt("CURRENTLEVEL", c.stored);
        store.flush();
    }
    // The win comes on the first frame and its scene change 3 s later; in five seconds the run
    // at the next level has started and won as well.
    const int status =
        runBinary({"--headless", "--frames", "300", "--seed", "5", "--content-dir",
                   content.string(), "--data-dir", data.string(), "--scene", "SampleScene"},
                  (dir.root / "out.log").string());
    EXPECT_EQ(status, 0) << dir.read("out.log");

    SettingsStore after(data / SettingsStore::kFileName);
    EXPECT_EQ(after.getInt("CURRENTLEVEL"), c.nextLevel);
    EXPECT_EQ(after.getInt("RECORDBESTLEVEL"), c.bestLevel);
    EXPECT_EQ(after.getInt("RECORDOBSTACLES"), kMax);
    EXPECT_EQ(after.getInt("RECORDRUNS"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Boundary, HighestLevel,
    ::testing::Values(Case{kMax - 1, kMax, kMax},  // the last level that has a next one
                      Case{kMax, kMax, kMax}),     // the highest level stays the highest
    [](const ::testing::TestParamInfo<Case>& info) {
        return info.param.stored == kMax ? std::string("AtTheLargestInteger")
                                         : std::string("OneBelowTheLargestInteger");
    });

}  // namespace
}  // namespace vr::testing_support
