// The soak's verdict on flight recorders made up here: a steady game passes; growing objects,
// clones left alive or memory, or a soak that never lost, fail.
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/app/AppHarness.h"
#include "tests/content/TempContent.h"

namespace vr::testing_support {
namespace {

using nlohmann::json;

struct Made {
    double objectsPerMinute = 0;  // growth of the live objects
    int clonesKeptPerSecond = 0;  // of the three made each second, never destroyed
    double kilobytesPerMinute = 0;
    bool loses = true;
};

// Two minutes of game time: a win at 50 s, a loss at 75 s, a few clones a second and a memory
// line each second whose counts wobble as a real run's do.
void writeTrace(const std::string& path, const Made& m) {
    std::ofstream out(path);
    auto line = [&](double t, const char* ev, json fields) {
        fields["f"] = int(t * 60);
        fields["t"] = t;
        fields["ev"] = ev;
        out << fields.dump() << "\n";
    };
    line(0, "scene_loaded", {{"name", "IntroScene"}});
    line(1, "scene_loaded", {{"name", "SampleScene"}});
    line(1, "store_set", {{"key", "CURRENTLEVEL"}, {"value", 1}});
    uint64_t id = 100;
    for (int s = 1; s <= 125; ++s) {
        const double t = s;
        if (s == 50) {
            line(t, "store_set", {{"key", "CURRENTLEVEL"}, {"value", 2}});
            line(t, "scene_loaded", {{"name", "SampleScene"}});
        }
        if (s == 75 && m.loses) {
            line(t, "store_set", {{"key", "CURRENTLEVEL"}, {"value", 1}});
            line(t, "scene_loaded", {{"name", "IntroScene"}});
            line(t + 0.5, "scene_loaded", {{"name", "SampleScene"}});
        }
        for (int c = 0; c < 3; ++c) {
            line(t, "clone", {{"id", ++id}, {"template", "Ball"}});
            if (c >= m.clonesKeptPerSecond)
                line(t + 0.5, "destroyed", {{"id", id}, {"template", "Ball"}, {"clone", true}});
        }
        const double wobble = 60 * std::sin(s * 0.7);
        line(t + 0.5, "memory",
             {{"objects", int(6500 + wobble + m.objectsPerMinute * t / 60)},
              {"scene_objects", 3400},
              {"rss_kb", long(37000 + 8 * wobble + m.kilobytesPerMinute * t / 60)}});
    }
}

TEST(SoakCheck, PassesASteadyGameAndFailsOnGrowth) {
    struct Case {
        const char* name;
        Made made;
        bool passes;
    };
    const Case cases[] = {
        {"steady", {}, true},
        {"a little object growth", {.objectsPerMinute = 40}, true},
        {"objects pile up", {.objectsPerMinute = 150}, false},
        {"clones pile up in the scene", {.clonesKeptPerSecond = 2}, false},
        {"memory leaks", {.kilobytesPerMinute = 12000}, false},
        {"never lost", {.loses = false}, false},
    };
    TempContent dir;
    const std::string script = std::string(VR_TEST_FIXTURES) + "/../../scripts/soak";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string trace = (dir.root / "trace.jsonl").string();
        writeTrace(trace, c.made);
        const std::string log = (dir.root / "soak.log").string();
        const int status = std::system((shellQuote(script) + " 2 --trace " + shellQuote(trace) +
                                        " >" + shellQuote(log) + " 2>&1")
                                           .c_str());
        ASSERT_TRUE(WIFEXITED(status));
        std::ifstream in(log);
        const std::string said((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(WEXITSTATUS(status), c.passes ? 0 : 1) << said;
    }
}

}  // namespace
}  // namespace vr::testing_support
