// The character generator makes bodies and motions; the states, flags and tagged parts come from
// the content that asks for them.
#include <gtest/gtest.h>

#include "platform/app/Runtime.h"
#include "platform/content/ComponentParsers.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/JsonReader.h"
#include "tests/support/Headless.h"

namespace vr::testing_support {
namespace {

// Each test gets its own headless Runtime, which supplies the scene services a ContentLibrary
// needs. generate() runs the character generator straight on a request and hands back the object
// descriptions as JSON, so a test can inspect them without building a scene.
class CharacterGeneratorTest : public ::testing::Test {
protected:
    CharacterGeneratorTest() { setUpHeadless(rt, {}); }

    // The generator is fetched under the fixed name "characters", so "kind" is read from the
    // request but does not choose it. Each description the generator emits is moved into one list,
    // in the order it was made.
    Json generate(const Json& request) {
        ContentLibrary library(rt.sceneServices(), VR_CONTENT_DIR);
        ContentContext ctx(library, "Test.json");
        JsonReader r(request, "Test.json", "/generate");
        r.requiredText("kind");
        Json made = Json::array();
        (*ContentGenerators::global().find("characters"))(
            r, ctx, [&](Json description) { made.push_back(std::move(description)); });
        r.finish();
        return made;
    }

    // Searches depth first and gives the first match, or null when no part has the name. The
    // result points into `o`, so it lasts no longer than that document. An object without a name
    // counts as named "".
    static const Json* findPart(const Json& o, const std::string& name) {
        if (o.value("name", "") == name) return &o;
        if (const auto kids = o.find("children"); kids != o.end())
            for (const Json& kid : *kids)
                if (const Json* found = findPart(kid, name)) return found;
        return nullptr;
    }

    Runtime rt;
};

TEST_F(CharacterGeneratorTest, BuildsTheStatesFlagsAndTagsTheContentNames) {
    const Json made = generate(Json::parse(R"({"kind": "characters", "count": 2,
        "states": [{"name": "Stroll", "tag": "WALKING", "motion": "run", "speed": 2, "ownPace": true,
                    "events": [{"at": 0.25, "operation": "Step"}],
                    "transitions": [{"to": "Hop", "when": {"UP": true}}]},
                   {"name": "Hop", "motion": "jump", "transitions": [{"to": "Stroll", "atClipEnd": true}]}],
        "fromAny": [{"to": "Hop", "when": {"UP": true}}],
        "flags": ["UP", "DOWN"],
        "partTags": {"HandL": "LeftHand", "Torso": "Chest"}})"));
    ASSERT_EQ(made.size(), 2u);
    std::vector<float> strollSpeeds;
    for (const Json& c : made) {
        ASSERT_EQ(c["components"].size(), 1u);
        const Json& controller = c["components"][0];
        EXPECT_EQ(controller["type"], "AnimationController");
        // The request lists flags as bare names; the controller holds them as an object in which
        // each one starts false.
        EXPECT_EQ(controller["flags"], Json::parse(R"({"UP": false, "DOWN": false})"));
        EXPECT_EQ(controller["fromAny"], Json::parse(R"([{"to": "Hop", "when": {"UP": true}}])"));
        const Json& states = controller["states"];
        ASSERT_EQ(states.size(), 2u);
        EXPECT_EQ(states[0]["name"], "Stroll");
        EXPECT_EQ(states[0]["tag"], "WALKING");
        EXPECT_FALSE(states[1].contains("tag"));
        // Hop asks for neither a speed nor its own pace, so it comes out at exactly 1, the same
        // for both characters.
        EXPECT_EQ(states[1]["speed"], 1.0);
        EXPECT_EQ(states[1]["transitions"][0]["to"], "Stroll");
        EXPECT_TRUE(states[0]["clip"]["loop"]);
        EXPECT_FALSE(states[1]["clip"]["loop"]);
        // The event falls a quarter into the motion, whatever its length.
        const Json& clip = states[0]["clip"];
        ASSERT_EQ(clip["events"].size(), 1u);
        EXPECT_FLOAT_EQ(clip["events"][0]["time"].get<float>(),
                        clip["length"].get<float>() * 0.25f);
        EXPECT_EQ(clip["events"][0]["operation"], "Step");
        EXPECT_FALSE(states[1]["clip"].contains("events"));
        strollSpeeds.push_back(states[0]["speed"].get<float>());

        for (const auto& [part, tag] : {std::pair{"HandL", "LeftHand"}, {"Torso", "Chest"}}) {
            const Json* found = findPart(c, part);
            ASSERT_NE(found, nullptr) << part;
            EXPECT_EQ(found->value("tag", ""), tag) << part;
        }
        // HandR is a part of the body but is not listed in partTags, so tagging HandL must leave
        // it alone.
        EXPECT_FALSE(findPart(c, "HandR")->contains("tag"));
    }
    // Each character keeps its own pace, scaled by the state's speed.
    EXPECT_NE(strollSpeeds[0], strollSpeeds[1]);
    // The state asks for speed 2, so a result above 1.7 means the character's own pace is above
    // 0.85.
    for (float s : strollSpeeds) EXPECT_GT(s, 2 * 0.85f);
}

TEST_F(CharacterGeneratorTest, WithoutStatesTheCharactersHaveNoControllerAndNoTags) {
    const Json made = generate(Json::parse(R"({"kind": "characters", "count": 1})"));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0]["components"].empty());
    EXPECT_FALSE(findPart(made[0], "Torso")->contains("tag"));
}

TEST_F(CharacterGeneratorTest, EachRunnerIsBuiltWhenFirstNeededAsItWouldHaveBeenAtOnce) {
    const Json request = readContentJson(std::string(VR_CONTENT_DIR) + "/templates/Runner.json");
    const Json whole = generate(request["generate"]);
    ContentLibrary library(rt.sceneServices(), VR_CONTENT_DIR);
    SceneObject& runner = *library.findTemplate("Runner")->root;
    ASSERT_EQ(size_t(runner.childCount()), whole.size());
    for (int i = 0; i < runner.childCount(); ++i) {
        // Until makeParts() is called a runner is an inactive placeholder that knows it still has
        // parts to come.
        EXPECT_TRUE(runner.child(i).hasPartsLater()) << i;
        EXPECT_FALSE(runner.child(i).activeSelf()) << i;
    }
    // Made out of order, as scenes show them; the ids come out in tree order all the same, as
    // building every one at once gives them.
    for (int i = runner.childCount() - 1; i >= 0; i -= 2) runner.child(i).makeParts();
    // With five runners the loop above makes 4, 2 and 0; this one then asks all five. Asking a
    // finished runner again must add nothing, or the child counts and ids below would be off.
    for (int i = 0; i < runner.childCount(); ++i) runner.child(i).makeParts();
    // Ids are expected in tree order: the root's id, then the first runner and everything below
    // it, then the second. The counter is shared by all calls of `same`, so one extra or skipped
    // id shows in each object after it.
    uint64_t next = runner.id() + 1;
    // A lambda cannot name itself, so it gets itself as `self`. The written return type is needed
    // for the recursive call to compile, and ASSERT_EQ needs it to be void.
    auto same = [&](auto& self, const SceneObject& o, const Json& d,
                    const std::string& at) -> void {
        EXPECT_EQ(o.id(), next++) << at;
        EXPECT_EQ(o.name(), d.value("name", "")) << at;
        EXPECT_EQ(o.tag(), d.value("tag", "")) << at;
        EXPECT_EQ(o.activeSelf(), d.value("active", true)) << at;
        EXPECT_EQ(o.components().size(), d.value("components", Json::array()).size()) << at;
        const Json kids = d.value("children", Json::array());
        // Stops this level before the loop below can index a child that one of the two sides
        // lacks.
        ASSERT_EQ(size_t(o.childCount()), kids.size()) << at;
        for (size_t k = 0; k < kids.size(); ++k)
            self(self, o.child(int(k)), kids[k], at + "/" + o.child(int(k)).name());
    };
    for (size_t i = 0; i < whole.size(); ++i)
        same(same, runner.child(int(i)), whole[i], runner.child(int(i)).name());
}

}  // namespace
}  // namespace vr::testing_support
