// The flight recorder (--trace): one JSON object a line, written by the engine.
#include <fstream>
#include <map>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/app/Runtime.h"
#include "platform/content/ContentLibrary.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Schema.h"
#include "platform/store/SettingsStore.h"
#include "tests/app/AppHarness.h"
#include "tests/content/TempContent.h"
#include "tests/support/Headless.h"

namespace vr::testing_support {
namespace {

using nlohmann::json;

// Every 0.1 s clones a ball that lives 0.05 s and stores how many it made; quits at 0.45 s.
class RecorderProbe : public BehaviourOf<RecorderProbe> {
public:
    // The tests pass this same name to --trace-watch and look the behaviour's entries up under it,
    // so the two must stay equal.
    static constexpr const char* kTypeName = "RecorderProbe";
    static const BehaviourType* registeredType;
    int count = 0;
    float speed = 0;
    bool on = false;
    std::string label;
    Vec3 offset{0};
    Color tint{1, 1, 1, 1};
    TemplateRef ball = nullptr;
    std::vector<int> spares;

    // With steps of 0.05 s the first Spawn falls in frame 2 and the rest in frames 4, 6 and 8,
    // which gives four balls before the quit.
    void whenCreated() override { scheduleRepeating("Spawn", 0.1f, 0.1f); }
    void frameTick() override {
        // Counts the ticks, so a frame's recorded offset shows whether its values were taken after
        // that frame's tick.
        offset.z += 1;
        // The small tolerance lets frame 9 quit even if the float clock lands just under 0.45. One
        // frame more would reach 0.5 s, where a fifth Spawn is due.
        if (time() >= 0.45f - 1e-4f) service<GameHost>().quit();
    }
    void Spawn() {
        // The count before its increment is the x position, so the balls appear at 0, 1, 2 and 3
        // and each clone can be told from the others.
        const ObjectRef b = scene().clone(*ball, {float(count), 0, 0}, Quat(1, 0, 0, 0));
        b->destroy(0.05f);
        ++count;
        service<SettingsStore>().setInt("SPAWNS", count);
    }
    void Poke() { label = "poked"; }
};
VR_BEHAVIOUR(RecorderProbe, s) {
    // The field names given here are the keys under "fields" in a watch entry, and the op names
    // are what the "call" events report.
    s.field("count", &RecorderProbe::count)
        .field("speed", &RecorderProbe::speed)
        .field("on", &RecorderProbe::on)
        .field("label", &RecorderProbe::label)
        .field("offset", &RecorderProbe::offset)
        .color("tint", &RecorderProbe::tint)
        .field("ball", &RecorderProbe::ball)
        .field("spares", &RecorderProbe::spares)
        .op("Spawn", &RecorderProbe::Spawn)
        .op("Poke", &RecorderProbe::Poke);
}

// The whole run happens in the constructor, so each test gets its own run, folder and trace, and
// only has to inspect the results.
class FlightRecorder : public ::testing::Test {
protected:
    FlightRecorder() {
        const std::string trace = (dir.root / "trace.jsonl").string();
        // The 100 frames are only a ceiling: the probe quits in frame 9. A quit that failed would
        // show up as extra frame events.
        status = runInProcess({"--headless", "--frames", "100", "--frame-time", "0.05",
                               "--content-dir", fixture("trace"), "--data-dir", dir.root.string(),
                               "--input", fixture("trace") + "/input.txt", "--trace", trace,
                               "--trace-watch", "RecorderProbe", "--trace-watch", "CallProbe"});
        std::ifstream in(trace);
        std::string line;
        while (std::getline(in, line)) lines.push_back(json::parse(line));
    }
    // Returns the events of one kind in the order they were written. The lookup is on a const
    // object, so every line must have an "ev" key.
    std::vector<json> of(const std::string& kind) const {
        std::vector<json> out;
        for (const auto& l : lines)
            if (l["ev"] == kind) out.push_back(l);
        return out;
    }

    // Declared first, so the folder exists before the constructor body uses it and outlives the
    // other members.
    TempContent dir;
    // Starts as a failure value, so only a run that returned 0 passes the status checks.
    int status = -1;
    std::vector<json> lines;
};

TEST_F(FlightRecorder, EveryLineHasFrameClockAndKindAndTheRunIsInOrder) {
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(lines.empty());
    // Compares the whole object, so an additional key fails too. Frame 0 is the time before the
    // first step.
    EXPECT_EQ(lines.front(), json::parse(R"({"f":0,"t":0.0,"ev":"scene_loaded","name":"Trace"})"));
    uint64_t lastFrame = 0;
    for (const auto& l : lines) {
        ASSERT_TRUE(l.contains("f") && l.contains("t") && l.contains("ev")) << l;
        // Several events can share a frame, so the number may repeat but must not go back.
        EXPECT_GE(l["f"].get<uint64_t>(), lastFrame) << l;
        lastFrame = l["f"];
    }
    // One frame line per frame, written last in its frame; the run quit in frame 9.
    const auto frames = of("frame");
    ASSERT_EQ(frames.size(), 9u);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i]["f"], i + 1);
        EXPECT_NEAR(frames[i]["dt"].get<double>(), 0.05, 1e-6);
        EXPECT_NEAR(frames[i]["t"].get<double>(), 0.05 * double(i + 1), 1e-6);
    }
    const auto quit = of("quit");
    ASSERT_EQ(quit.size(), 1u);
    EXPECT_EQ(quit[0]["f"], 9);
    // The quit flushes the store, after the quit itself.
    EXPECT_EQ(lines.back()["ev"], "store_flush");
    // Reads the file through a separate store object, so the 4 must have reached the disk and not
    // just the memory of the run.
    SettingsStore stored(dir.root / SettingsStore::kFileName);
    EXPECT_EQ(stored.getInt("SPAWNS"), 4);
}

TEST_F(FlightRecorder, ClonesDestructionsCallsAndStoreWritesAreRecorded) {
    ASSERT_EQ(status, 0);
    const auto clones = of("clone");
    const auto destroyed = of("destroyed");
    ASSERT_EQ(clones.size(), 4u);
    ASSERT_EQ(destroyed.size(), 4u);
    for (size_t i = 0; i < clones.size(); ++i) {
        SCOPED_TRACE(i);
        // Clones come in frames 2, 4, 6 and 8 and are destroyed in 3, 5, 7 and 9. The last one
        // goes in the very frame that quits, and its event must still be written.
        EXPECT_EQ(clones[i]["f"], 2 * (i + 1));
        EXPECT_EQ(clones[i]["template"], "Ball");
        EXPECT_EQ(clones[i]["position"], json::array({double(i), 0.0, 0.0}));
        EXPECT_TRUE(clones[i]["parent"].is_null());
        // Destroyed 0.05 s later, at the end of the next frame, under the same id.
        EXPECT_EQ(destroyed[i]["id"], clones[i]["id"]);
        EXPECT_EQ(destroyed[i]["f"], clones[i]["f"].get<int>() + 1);
        EXPECT_EQ(destroyed[i]["template"], "Ball");
        EXPECT_EQ(destroyed[i]["tag"], "Ball");
    }
    const auto calls = of("call");
    std::vector<std::string> seen;
    for (const auto& c : calls) {
        EXPECT_EQ(c["class"], "RecorderProbe");
        seen.push_back(c["operation"].get<std::string>() + " by " + c["by"].get<std::string>());
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Spawn by schedule", "Poke by name", "Spawn by schedule",
                                        "Spawn by schedule", "Spawn by schedule"}));
    const auto sets = of("store_set");
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[3]["key"], "SPAWNS");
    EXPECT_EQ(sets[3]["value"], 4);
}

TEST_F(FlightRecorder, FrameLinesWatchScalarFieldsAndPositionsUnderStableNeverReusedIds) {
    ASSERT_EQ(status, 0);
    const auto frames = of("frame");
    ASSERT_FALSE(frames.empty());
    std::set<uint64_t> spawnerIds;
    // The emplace below keeps the first frame in which an id was seen, so the map's size is the
    // number of different balls.
    std::map<uint64_t, size_t> ballIdFirstFrame;
    for (size_t i = 0; i < frames.size(); ++i) {
        const json& watch = frames[i]["watch"];
        ASSERT_EQ(watch["RecorderProbe"].size(), 1u);
        const json& p = watch["RecorderProbe"][0];
        spawnerIds.insert(p["id"].get<uint64_t>());
        EXPECT_EQ(p["pos"], json::array({0.0, 1.0, 0.0}));
        const json& f = p["fields"];
        // The probe's code never sets speed, on or tint, and these values differ from the defaults
        // in the class, so they show that the content's values are what gets recorded.
        EXPECT_EQ(f["speed"], 2.5);
        EXPECT_EQ(f["on"], true);
        EXPECT_EQ(f["offset"], json::array({0.0, 0.0, double(i + 1)}));
        EXPECT_EQ(f["tint"], json::array({1.0, 0.5, 0.0, 1.0}));
        EXPECT_EQ(f["label"], i + 1 >= 3 ? "poked" : "spawner");
        EXPECT_FALSE(f.contains("ball"));    // not a scalar
        EXPECT_FALSE(f.contains("spares"));  // a list
        // A ball is listed from the frame it is cloned in until it is gone.
        const json& balls = watch["CallProbe"];
        // The ball cloned in frame 2 is listed there, but not in frame 3, where it is destroyed:
        // the watch list is taken after the frame's destructions.
        EXPECT_EQ(balls.size(), (i + 1) % 2 == 0 ? 1u : 0u) << frames[i];
        for (const auto& b : balls) ballIdFirstFrame.emplace(b["id"].get<uint64_t>(), i);
    }
    EXPECT_EQ(spawnerIds.size(), 1u);
    ASSERT_EQ(ballIdFirstFrame.size(), 4u);  // four balls, four ids, none reused
    // The map is sorted, so its first key is the lowest ball id. It must be above the spawner's,
    // as the spawner was made earlier.
    EXPECT_GT(ballIdFirstFrame.begin()->first, *spawnerIds.begin());
    for (const auto& c : of("clone")) EXPECT_TRUE(ballIdFirstFrame.count(c["id"].get<uint64_t>()));
}

// A runtime built in code, its recorder writing to a file that the test reads back.
class RecorderInCode : public ::testing::Test {
protected:
    void SetUp() override {
        // A step of 0.25 s is exact in binary, so four frames make exactly one second. The scene
        // name "Run" is what "with_scene" is checked against later.
        setUpHeadless(rt, {.frameTime = 0.25, .emptyScene = "Run"});
        ASSERT_TRUE(rt.trace().open(path.string()));
    }
    // Builds a prototype with one child and returns a pointer to its template. The child is there
    // to show that only the root of a clone gets an event.
    TemplateRef makeTemplate(const std::string& name) {
        SceneObject& root = rt.content().prototypes().create(name);
        root.setTemplateName(name);
        rt.content().prototypes().create("Inside", &root);
        auto t = std::make_unique<Template>();
        t->name = name;
        t->root = root.ref();
        // Each template has its own allocation, so pointers handed out earlier stay valid when the
        // vector grows.
        templates.push_back(std::move(t));
        return templates.back().get();
    }
    std::vector<json> lines(const std::string& kind) {
        // Closing first puts everything written so far in the file before it is read. Nothing
        // after the first call is recorded, so the test must finish its actions before it.
        rt.trace().close();
        std::vector<json> out;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            if (json l = json::parse(line); l["ev"] == kind) out.push_back(l);
        return out;
    }

    // The order matters: path is built from dir, and the runtime is destroyed before the folder
    // that holds its trace.
    TempContent dir;
    std::filesystem::path path = dir.root / "trace.jsonl";
    Runtime rt;
    std::vector<std::unique_ptr<Template>> templates;
};

TEST_F(RecorderInCode, EveryCloneThatLeavesIsRecordedWithWhatTookIt) {
    Scene& scene = rt.scene();
    const Quat still(1, 0, 0, 0);
    SceneObject& segment = *scene.clone(*makeTemplate("Segment"), {0, 0, 0}, still);
    SceneObject& piece = *scene.clone(*makeTemplate("Piece"), {1, 0, 0}, still);
    piece.setParent(&segment);
    SceneObject& pebble = *scene.clone(*makeTemplate("Pebble"), {2, 0, 0}, still);
    pebble.setParent(&piece);
    scene.create("Plain", &segment);  // made, not cloned: never recorded
    SceneObject& stays = *scene.clone(*makeTemplate("Stays"), {3, 0, 0}, still);
    scene.clone(*makeTemplate("Rider"), {4, 0, 0}, still)->setParent(&stays);
    scene.create("Fixture");
    // Taken before the destruction, since the reference must not be used once the object is gone.
    const uint64_t segmentId = segment.id();
    segment.destroy();
    // The destruction takes effect in a frame, so one is run before the scene is replaced;
    // otherwise the two causes could not be told apart.
    testing_support::stepFrames(rt, 1);
    EXPECT_TRUE(stays.ref().isValid());
    rt.replaceScene(rt.makeScene("Next"));  // takes the rest along

    const auto clones = lines("clone");
    std::map<std::string, json> gone;
    for (const json& d : lines("destroyed")) gone[d["template"].get<std::string>()] = d;
    ASSERT_EQ(clones.size(), 5u);
    ASSERT_EQ(gone.size(), clones.size());  // one line each, and none for the rest
    for (const auto& [name, line] : gone) EXPECT_EQ(line["clone"], true) << name;
    EXPECT_FALSE(gone["Segment"].contains("with"));
    EXPECT_EQ(gone["Piece"]["with"], segmentId);
    // Pebble hangs under Piece, yet names Segment: "with" is the object whose destruction started
    // it all, not the direct parent.
    EXPECT_EQ(gone["Pebble"]["with"], segmentId);
    for (const char* name : {"Stays", "Rider"}) {
        // Rider is a child of Stays, but the scene change took both, so each names the scene and
        // neither names an object.
        EXPECT_EQ(gone[name]["with_scene"], "Run") << name;
        EXPECT_FALSE(gone[name].contains("with")) << name;
    }
}

TEST_F(RecorderInCode, MemoryLineEverySecondOfGameTimeCountsTheLiveObjects) {
    Scene& scene = rt.scene();
    testing_support::stepFrames(rt, 4);  // 1 s
    for (int i = 0; i < 5; ++i) scene.create("Extra");
    testing_support::stepFrames(rt, 4);
    // Read after the last frame and with no change in between, so it must match the count in the
    // final memory event.
    const uint32_t live = rt.objects().liveCount();
    const auto memory = lines("memory");
    ASSERT_EQ(memory.size(), 3u);
    EXPECT_NEAR(memory[0]["t"].get<double>(), 0.25, 1e-9);  // the first frame, then whole seconds
    EXPECT_NEAR(memory[1]["t"].get<double>(), 1.0, 1e-9);
    EXPECT_NEAR(memory[2]["t"].get<double>(), 2.0, 1e-9);
    EXPECT_EQ(memory[2]["objects"].get<uint32_t>(), live);
    // The five extras were made between the events at 1 s and 2 s, so they are the whole
    // difference.
    EXPECT_EQ(memory[2]["objects"].get<uint32_t>() - memory[1]["objects"].get<uint32_t>(), 5u);
    EXPECT_EQ(memory[2]["scene_objects"].get<size_t>(), scene.objectCount());
    EXPECT_GT(memory[2]["rss_kb"].get<long>(), 1000);
}

TEST(FlightRecorderOff, NothingIsWrittenAndTheRunIsTheSame) {
    TempContent dir;
    // Twelve frames reach 0.6 s, past the probe's own quit at 0.45 s. If it did not quit, Spawn
    // would run six times instead of the four checked below.
    EXPECT_EQ(runInProcess({"--headless", "--frames", "12", "--frame-time", "0.05", "--content-dir",
                            fixture("trace"), "--data-dir", dir.root.string()}),
              0);
    SettingsStore stored(dir.root / SettingsStore::kFileName);
    EXPECT_EQ(stored.getInt("SPAWNS"), 4);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root),
                            std::filesystem::directory_iterator()),
              1);  // the store and nothing else
}

}  // namespace
}  // namespace vr::testing_support
