// Stored and authored numbers at the ends of the 32-bit range: every counter the run adds to or
// takes from stops at the end instead of wrapping (the sanitizer build aborts on a wrap).
#include <climits>

#include "platform/physics/Collider.h"
#include "run/SimpleCollectibleScript.h"
#include "tests/run/RunFixture.h"

namespace vr::testing {
namespace {

// Drives the run's score and outcome with numbers at and near INT_MIN and INT_MAX and checks where
// the results stop. SetUp is emptied so that one test can build the scene many times: start fills
// the store and then starts the scene, and each loop pass ends with its own TearDown. Contacts are
// made by calling triggerEntered directly, so no physics overlap is needed. The last test calls
// the fixture's set-up itself, because it stores a different key and reads the reports.
class RunLimitsTest : public RunFixture {
protected:
    void SetUp() override {}
    void start(int storedLevel) {
        RunFixture::SetUp();
        buildScene();
        plainBullet();
        rt.settings.loadingScreenSeconds = 1000;  // a requested scene never replaces this one
        // The level has to be in the store before startScene, because the run reads it while it is
        // being set up.
        rt.store().setInt("CURRENTLEVEL", storedLevel);
        startScene();
        expectNoFailures();
    }
    Collider& volume(const std::string& tag) {
        SceneObject& o = tagged(tag, tag);
        o.setPosition({0, 0, -50});
        return o.add<Collider>();
    }
    SimpleCollectibleScript& collectible(CollectibleTypes kind) {
        SceneObject& o = scene->create("Collectible");
        auto& c = o.add<SimpleCollectibleScript>();
        c.CollectibleType = kind;
        c.collectEffect = makeTemplate("Effect");
        // The kind and the effect are filled in before this call, which is what makes the object's
        // created call.
        scene->start(o);
        return c;
    }
};

TEST_F(RunLimitsTest, StoredLevelGivesATargetAtEveryValue) {
    struct Case {
        int stored, target;
    };
    // The target is ten times the stored level, held to the int range: 214748364 gives 2147483640,
    // which still fits, while 214748365 would give 2147483650 and so stops at INT_MAX. The
    // negative rows do the same at INT_MIN.
    for (const Case& c :
         {Case{4, 40}, Case{-3, -30}, Case{214748364, 2147483640}, Case{214748365, INT_MAX},
          Case{INT_MAX, INT_MAX}, Case{-214748364, -2147483640}, Case{-214748365, INT_MIN},
          Case{INT_MIN, INT_MIN}}) {
        start(c.stored);
        EXPECT_EQ(run->score.PlayerLevelTarget, c.target) << c.stored;
        EXPECT_EQ(run->outcome.CurrentLevelInt, c.stored);
        TearDown();
    }
}

TEST_F(RunLimitsTest, TheLevelAfterTheLastStaysTheLast) {
    for (const auto& [stored, next] : {std::pair{INT_MAX - 1, INT_MAX}, std::pair{INT_MAX, INT_MAX},
                                       std::pair{INT_MIN, INT_MIN + 1}}) {
        start(1);
        run->outcome.CurrentLevelInt = stored;  // as set-up read it
        // The next level is counted from CurrentLevelInt and not from the store, which still holds
        // 1 here: INT_MAX - 1 leads to INT_MAX, and INT_MAX stays.
        run->ChangeLevel();
        EXPECT_EQ(rt.store().getInt("CURRENTLEVEL"), next) << stored;
        expectNoFailures();
        TearDown();
    }
}

TEST_F(RunLimitsTest, LifeAndPowerStopAtTheEnds) {
    struct Case {
        const char* what;
        int life, power, level;
        int lifeAfter, powerAfter, levelAfter;
    };
    // An obstacle takes 20 plus the level from life: 100 - 20 - 7 = 73. Life -100 at level INT_MAX
    // would come to -2147483767, so it stops at INT_MIN. A level of INT_MIN turns the loss into a
    // gain: 100 - 20 + 2147483648 is past the top, so life stops at INT_MAX.
    const std::vector<Case> cases = {
        // In range, as ever.
        {"Obstacle", 100, 0, 7, 73, 0, 7},
        {"Obstacle", -100, 0, INT_MAX - 200, -2147483567, 0, INT_MAX - 200},
        // Past the ends.
        {"Obstacle", INT_MIN, 0, 0, INT_MIN, 0, 0},
        {"Obstacle", -100, 0, INT_MAX, INT_MIN, 0, INT_MAX},
        {"Obstacle", 100, 0, INT_MIN, INT_MAX, 0, INT_MIN},
        {"Food", INT_MAX, 0, 0, INT_MAX, 0, 0},
        {"FoodGreen", INT_MAX - 3, 0, 0, INT_MAX, 0, 0},
        {"Points", 100, INT_MAX, 0, 100, INT_MAX, 0},
        {"PointsTwo", 100, INT_MAX - 99, 0, 100, INT_MAX, 0},
        {"toss", 100, INT_MIN, 0, 100, INT_MIN, 0},
        {"toss", 100, INT_MIN + 9, 0, 100, INT_MIN, 0},
        {"collect Food", INT_MAX, 0, 0, INT_MAX, 0, 0},
        {"collect Points", 100, INT_MAX - 5, 0, 100, INT_MAX, 0},
        {"bullet hit", 100, INT_MAX, INT_MAX, 100, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " life " + std::to_string(c.life) + " power " +
                     std::to_string(c.power) + " level " + std::to_string(c.level));
        start(1);
        // Set after start, which builds a new scene and run for each row.
        run->score.PlayerLife = c.life;
        run->score.Points = c.power;
        run->score.PlayerLevel = c.level;
        // A std::string, so that the comparisons below match text and not pointers.
        const std::string what = c.what;
        if (what == "toss") {
            run->Toss();
        } else if (what == "collect Food") {
            collectible(CollectibleTypes::Food).triggerEntered(volume("Player"));
        } else if (what == "collect Points") {
            collectible(CollectibleTypes::Points).triggerEntered(volume("Player"));
        } else if (what == "bullet hit") {
            collectible(CollectibleTypes::Bullet).triggerEntered(volume("Obstacle"));
        } else {
            // Every other name doubles as the tag of the volume the player enters.
            run->triggerEntered(volume(what));
        }
        EXPECT_EQ(run->score.PlayerLife, c.lifeAfter);
        EXPECT_EQ(run->score.Points, c.powerAfter);
        EXPECT_EQ(run->score.PlayerLevel, c.levelAfter);
        expectNoFailures();
        TearDown();
    }
}

TEST_F(RunLimitsTest, ChosenPlayerOutsideTheCharactersShowsCharacterZeroAndSaysSo) {
    // The nearest values outside 0 to 98 are 99 and -1; the rest lie further out, up to both ends
    // of int.
    for (int stored : {99, 100, 101, 150, -1, -3, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(stored);
        RunFixture::SetUp();
        buildScene();
        // Marks where the reports stand before the start, so that since() returns only what this
        // stored value caused.
        const size_t before = rt.reports().messages().size();
        const auto since = [&] {
            const auto& all = rt.reports().messages();
            return std::vector<std::string>(all.begin() + long(before), all.end());
        };
        rt.store().setInt("CHOSENPLAYER", stored);
        startScene();
        EXPECT_TRUE(player->child(0).activeSelf());
        EXPECT_EQ(&run->anim.get(), &player->child(0).get<AnimationController>());
        EXPECT_EQ(liveSegments(), 4);  // the run started
        const std::vector<std::string> expected = {
            "progress store: \"CHOSENPLAYER\" holds " + std::to_string(stored) +
            ", not a character from 0 to 98; showing character 0"};
        EXPECT_EQ(since(), expected);
        frames(3);
        EXPECT_EQ(since(), expected);  // once, and the ticks run clean
        TearDown();
    }
}

}  // namespace
}  // namespace vr::testing
