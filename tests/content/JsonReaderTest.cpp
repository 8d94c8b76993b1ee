// The one checked reader of content objects: the loader's words for every bad value, ranges
// and the known fields.
#include "platform/content/JsonReader.h"

#include <gtest/gtest.h>

#include <functional>

namespace vr {
namespace {

// Pairs the words of describe() with the answers of holds(), so that the message a user reads and
// the check behind it can't drift apart.
TEST(JsonReader, RangesSayWhatTheyHoldAndKeepTheirBounds) {
    struct Case {
        Range range;
        const char* words;
        // For a closed bound the inside value is the bound itself; for an open one the bound is
        // the outside value, as with 0 in "above 0".
        double inside, outside;  // a boundary pair
    };
    // Two closed bounds read "from 3 to 64"; one open bound changes the wording of both sides, and
    // a missing bound is left out. The last row needs double precision: as floats, 2147483647 and
    // 2147483648 would be the same number.
    const Case cases[] = {
        {{.lo = 3, .hi = 64}, "from 3 to 64", 64, 64.5},
        {{.lo = 3, .hi = 64}, "from 3 to 64", 3, 2.999},
        {{.lo = 0, .hi = 60, .loOpen = true, .unit = " s"}, "above 0 and at most 60 s", 1e-9, 0},
        {{.lo = 0, .hi = 1, .hiOpen = true}, "at least 0 and below 1", 0.999, 1},
        {{.lo = 0, .loOpen = true}, "above 0", 1e-9, 0},
        {{.lo = 0}, "at least 0", 0, -1e-9},
        {{.hi = 10, .unit = " s"}, "at most 10 s", 10, 10.001},
        {{.lo = 0, .hi = 2147483647}, "from 0 to 2147483647", 2147483647, 2147483648.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(c.range.describe(), c.words);
        EXPECT_TRUE(c.range.holds(c.inside));
        EXPECT_FALSE(c.range.holds(c.outside));
    }
}

TEST(JsonReader, AbsentAndNullKeysTakeTheirDefaults) {
    // The key "gone" is present with a null value and "never" isn't there at all; the reader has
    // to treat them alike.
    const Json doc = {{"gone", nullptr}, {"size", 2}, {"asked", 1}};
    JsonReader r(doc, "things.json", "/things/0");
    EXPECT_FALSE(r.has("gone"));
    EXPECT_FALSE(r.has("never"));
    EXPECT_TRUE(r.has("asked"));
    EXPECT_EQ(r.real("gone", 4, {0, 10}), 4.0f);
    // The exact comparison holds only if the default stays a double, since 0.1 changes on its way
    // through a float.
    EXPECT_EQ(r.number("never", 0.1, {0, 1}), 0.1);
    EXPECT_EQ(r.integer("gone", 7, {0, 9}), 7);
    // A single number stands for all three components, so 2 becomes (2, 2, 2).
    EXPECT_EQ(r.vec3OrNumber("size", Vec3(1)), Vec3(2));
    EXPECT_EQ(r.vec3OrNumber("never", Vec3(1, 2, 3)), Vec3(1, 2, 3));
    // Every key was asked about (has() counts), so none is unknown.
    EXPECT_NO_THROW(r.finish());
}

// The problem is compared as a whole here, not in part, so a change to the reader's wording has to
// be made in this table too.
TEST(JsonReader, BadValuesNameTheFileThePathAndTheProblem) {
    struct Case {
        const char* what;
        Json doc;
        std::function<void(JsonReader&)> read;
        const char* path;     // under /things/0
        const char* problem;  // the whole problem
    };
    const Case cases[] = {
        {"integer above its range",
         {{"n", 70}},
         [](JsonReader& r) {
             r.integer("n", 1, {1, 64});
         },
         "/n",
         "must be from 1 to 64, got 70"},
        {"fraction for an integer",
         {{"n", 2.5}},
         [](JsonReader& r) {
             // The range 1 to 64 would hold 2.5, so it is the type that must be refused, without
             // rounding.
             r.integer("n", 1, {1, 64});
         },
         "/n",
         "wrong type: expected an integer"},
        {"text for a number",
         {{"x", "far"}},
         [](JsonReader& r) {
             r.real("x", 0, {0, 1});
         },
         "/x",
         "wrong type: expected a number"},
        {"number on an open bound",
         {{"d", 0}},
         [](JsonReader& r) {
             // Zero is the bound itself, which loOpen shuts out.
             r.requiredNumber("d", {.lo = 0, .hi = 60, .loOpen = true, .unit = " s"});
         },
         "/d",
         "must be above 0 and at most 60 s, got 0"},
        {"required number missing", Json::object(),
         [](JsonReader& r) {
             // The document is an empty object, because empty braces would make a JSON null and
             // test something else.
             r.requiredNumber("d", {0, 1});
         },
         "/d", "missing field"},
        {"short list for a size",
         {{"size", {1, 2}}},
         [](JsonReader& r) { r.vec3OrNumber("size", Vec3(1)); },
         "/size",
         "wrong type: expected a list of 3 numbers or one number"},
        {"member that is no object",
         {{"m", 3}},
         [](JsonReader& r) { r.member("m"); },
         "/m",
         "expected an object"},
        {"name outside its list",
         {{"wave", "pulse"}},
         [](JsonReader& r) {
             r.choice("wave", {"sine", "square"}, 0);
         },
         "/wave",
         "expected one of: sine, square"},
        {"unknown key, with what the object is",
         {{"kind", "box"}, {"colour", 1}},
         [](JsonReader& r) {
             // Asking for a key makes it known, whether or not the document has it. So "size" is
             // listed among the known fields although it is absent, and "colour", which was not
             // asked for, is the one reported.
             r.text("kind");
             r.has("size");
             r.finish("a box mesh");
         },
         "/colour",
         "unknown field of a box mesh; known fields: kind, size"},
        {"unknown key",
         {{"launch", "X"}},
         [](JsonReader& r) {
             // Reading the absent "launchScene" is no error by itself; it is finish() that finds
             // the misspelt key.
             r.text("launchScene");
             r.finish();
         },
         "/launch",
         "unknown field; known fields: launchScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A reader remembers the keys it was asked for, so each case needs its own.
        JsonReader r(c.doc, "things.json", "/things/0");
        try {
            c.read(r);
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file, "things.json");
            EXPECT_EQ(e.jsonPath, std::string("/things/0") + c.path);
            EXPECT_EQ(e.problem, c.problem);
            // what() joins the three parts as file, path and problem, for example "things.json:
            // /things/0/n: must be from 1 to 64, got 70".
            EXPECT_EQ(std::string(e.what()),
                      std::string("things.json: /things/0") + c.path + ": " + c.problem);
        }
    }
}

}  // namespace
}  // namespace vr
