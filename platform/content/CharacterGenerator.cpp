// The runners: content asks for {"kind": "characters", "count": 99} and gets that many character
// models, each built from proportions, colours, a head style and a hat that follow from its index
// alone, so the title scene and the run scene always agree on which model an index means.
//
//   Character07                      animation controller; inactive as generated
//     Body                           hip pivot; bobs, leans, falls
//       Torso
//       Head / HeadMesh, eyes, hair, hat parts
//       ArmL, ArmR / sleeve, hand    shoulder pivots
//       LegL, LegR / thigh, KneeL|R / shin, foot
//
// Optional keys: "seed" (default 1) varies every character at once. The content says what a
// character does with its body: "states", [{"name", "tag", "motion" (one of kMotions), "speed",
// "ownPace" (scaled by the character's running pace), "transitions", "events" [{"at" (a fraction
// of the motion), "operation"}]}], with "fromAny" and "flags" for the animation controller; and
// "partTags", {"<part name>": "<tag>"}, for the parts the game finds by tag. Without "states" the
// characters stand still, without a controller.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/ComponentParsers.h"
#include "platform/content/MeshData.h"
#include "platform/core/Math.h"

namespace vr {

namespace {

constexpr int kMaxCharacters = 1000;
// Used twice, as the height of the foot box in leg() and as extra hip height in characterParts();
// together they put the soles at height 0.
constexpr float kFootHeight = 0.12f;
constexpr float kGoldenRatio = 0.618034f;

// The character's own stream of traits: the same index always draws the same values.
class Traits {
public:
    // An index owns 64 consecutive hash positions, so index 2 starts at 128. lookFor() makes at
    // most 29 draws; beyond 64 a character would begin to share values with the next index.
    Traits(uint64_t seed, int index) : seed(seed), base(uint64_t(index) * 64) {}
    float between(float lo, float hi) { return lo + (hi - lo) * hashUnit(seed, base + next++); }
    // Truncation gives 0 to n - 1; the min covers a draw that rounds up to n itself, which would
    // be one past the last choice.
    int pick(int n) { return std::min(n - 1, int(between(0, float(n)))); }

private:
    uint64_t seed;
    uint64_t base;
    uint64_t next = 0;
};

enum class Species { Human, Robot, Alien };
// The order matters: lookFor() casts a draw of 0 to 7 to this type, so Antenna, at 8, is out of
// the humans' reach. A new hat needs a case in addHat() and a matching count in hatParts().
enum class Hat { None, Cap, TopHat, Beanie, Cone, Crown, Headband, StrawHat, Antenna };

// One character's traits, filled by lookFor() and read by the part and clip builders. The swing is
// in degrees; runSpeed is a factor for states that ask for ownPace.
struct Look {
    Species species = Species::Human;
    Hat hat = Hat::None;
    bool hair = true;
    bool longSleeves = true;
    float legLength = 0.75f, torsoHeight = 0.62f, torsoWidth = 0.6f, torsoDepth = 0.38f;
    float headSize = 0.46f, armWidth = 0.16f, armLength = 0.6f, legWidth = 0.2f;
    Color skin, shirt, trousers, shoes, hairColor, hatColor, eyes;
    float runSpeed = 1, swing = 45;
};

// Draws come from one running sequence, so adding or removing one changes the traits after it for
// the same seed. The species follows from the index alone, so another seed keeps the robots where
// they are.
Look lookFor(int index, uint64_t seed) {
    Traits t(seed, index);
    Look k;
    // Robots fall on 4, 13, 22 and so on, aliens on 10, 24, 38. Index 94 meets both tests and
    // becomes a robot, because that test comes first.
    k.species = index % 9 == 4     ? Species::Robot
                : index % 14 == 10 ? Species::Alien
                                   : Species::Human;
    // One factor goes into legs and torso alike, and a further draw for each varies the balance.
    // Leg length thus runs from about 0.52 (0.66 * 0.88 * 0.9) to 0.81.
    const float height = t.between(0.88f, 1.12f);
    k.legLength = 0.66f * height * t.between(0.9f, 1.1f);
    k.torsoHeight = 0.6f * height * t.between(0.9f, 1.1f);
    k.torsoWidth = t.between(0.5f, 0.72f) * (k.species == Species::Robot ? 1.15f : 1.0f);
    k.torsoDepth = k.torsoWidth * t.between(0.55f, 0.7f);
    k.headSize = t.between(0.42f, 0.54f) * (k.species == Species::Alien ? 1.15f : 1.0f);
    k.armWidth = t.between(0.14f, 0.18f);
    k.armLength = k.torsoHeight * t.between(0.9f, 1.05f);
    k.legWidth = t.between(0.17f, 0.23f);

    // Neighbouring indices get shirt hues far apart, so a run of indices never looks alike.
    const float shirtHue = std::fmod(float(index) * kGoldenRatio + 0.11f, 1.0f);
    k.shirt = colorFromHsv(shirtHue, t.between(0.55f, 0.85f), t.between(0.72f, 0.95f));
    // Around the opposite side of the hue circle from the shirt. The sum is not wrapped here as
    // the shirt's hue was, so colorFromHsv is handed hues up to nearly 1.6.
    k.trousers = colorFromHsv(shirtHue + 0.5f + t.between(-0.1f, 0.1f), t.between(0.25f, 0.55f),
                              t.between(0.25f, 0.5f));
    k.shoes = colorFromHsv(t.between(0, 1), 0.3f, t.between(0.15f, 0.3f));
    k.hatColor = colorFromHsv(shirtHue + 0.33f, t.between(0.6f, 0.85f), t.between(0.65f, 0.9f));
    // Indices 3, 9, 15 and so on get a vivid colour of any hue, the others one from a narrow band
    // of hues. The draws are taken even when the character ends up without hair.
    k.hairColor = index % 6 == 3 ? colorFromHsv(t.between(0, 1), 0.7f, 0.8f)
                                 : colorFromHsv(t.between(0.03f, 0.1f), t.between(0.4f, 0.8f),
                                                t.between(0.1f, 0.55f));
    k.eyes = {0.08f, 0.08f, 0.1f, 1};
    switch (k.species) {
        case Species::Human:
            k.skin =
                colorFromHsv(t.between(0.04f, 0.1f), t.between(0.3f, 0.6f), t.between(0.4f, 0.95f));
            k.hat = Hat(t.pick(8));
            k.hair = t.between(0, 1) > 0.1f;
            break;
        case Species::Robot:
            k.skin = colorFromHsv(t.between(0.5f, 0.65f), 0.12f, t.between(0.65f, 0.85f));
            k.eyes = colorFromHsv(t.between(0.45f, 0.55f), 0.8f, 1.0f);
            k.hat = Hat::Antenna;
            k.hair = false;
            break;
        case Species::Alien:
            k.skin = colorFromHsv(t.between(0.25f, 0.45f), 0.55f, 0.8f);
            k.hat = t.pick(2) == 0 ? Hat::Antenna : Hat::Cone;
            k.hair = false;
            break;
    }
    k.longSleeves = t.between(0, 1) > 0.5f;
    k.runSpeed = t.between(0.9f, 1.15f);
    k.swing = t.between(38, 52);
    return k;
}

Json vec3(float x, float y, float z) {
    return Json::array({x, y, z});
}
Json rgb(const Color& c) {
    return Json::array({c.x, c.y, c.z});
}

// A visible part: a built-in mesh, scaled to size, with its own tint of a shared material.
Json leaf(const std::string& name, const char* mesh, const char* material, const Color& tint,
          Json position, Json scale) {
    // Placements in this file take a mesh as one unit in size and centred on its origin: the
    // torso, scaled to its height and placed at half of it, spans from 0 to that height.
    Json o = {{"name", name},
              {"position", std::move(position)},
              {"scale", std::move(scale)},
              {"components", Json::array({{{"type", "MeshRenderer"},
                                           {"mesh", mesh},
                                           {"material", material},
                                           {"color", rgb(tint)}}})}};
    return o;
}

// An object without a mesh whose origin is the joint. The clips turn these, and what hangs below
// turns with them, so children are placed relative to the joint.
Json pivot(const std::string& name, Json position, Json children) {
    return {{"name", name}, {"position", std::move(position)}, {"children", std::move(children)}};
}

// Appends the hat's parts to the head's children, in the head's coordinates and mostly scaled by
// its size. The number added for each hat has to agree with hatParts().
void addHat(Json& head, const Look& k) {
    // `top` is the highest point of a round head: its centre is at s * 0.5 + 0.02 and its radius
    // is s * 0.5.
    const float s = k.headSize, top = s + 0.02f;
    const Color gold = colorFromHsv(0.13f, 0.8f, 1.0f);
    const Color dark = {0.12f, 0.1f, 0.1f, 1};
    auto add = [&](Json part) { head.push_back(std::move(part)); };
    switch (k.hat) {
        case Hat::None:
            break;
        case Hat::Cap:
            add(leaf("HatCrown", "sphere", "CharacterCloth", k.hatColor,
                     vec3(0, top - s * 0.2f, -0.01f), vec3(s * 1.05f, s * 0.55f, s * 1.05f)));
            // The face looks along +z, where the eyes are, so the brim juts out over it.
            add(leaf("HatBrim", "box", "CharacterCloth", k.hatColor,
                     vec3(0, top - s * 0.3f, s * 0.45f), vec3(s * 0.7f, 0.04f, s * 0.5f)));
            break;
        case Hat::TopHat:
            add(leaf("HatBrim", "cylinder", "CharacterCloth", dark, vec3(0, top - 0.02f, 0),
                     vec3(s * 1.2f, 0.04f, s * 1.2f)));
            add(leaf("HatCrown", "cylinder", "CharacterCloth", dark, vec3(0, top + s * 0.42f, 0),
                     vec3(s * 0.72f, s * 0.85f, s * 0.72f)));
            add(leaf("HatBand", "cylinder", "CharacterCloth", k.hatColor,
                     vec3(0, top + s * 0.1f, 0), vec3(s * 0.74f, s * 0.14f, s * 0.74f)));
            break;
        case Hat::Beanie:
            add(leaf("HatCrown", "sphere", "CharacterCloth", k.hatColor,
                     vec3(0, top - s * 0.22f, 0), vec3(s * 1.08f, s * 0.66f, s * 1.08f)));
            add(leaf("HatPompom", "sphere", "CharacterCloth", colorFromHsv(0, 0, 0.95f),
                     vec3(0, top + s * 0.12f, 0), vec3(s * 0.26f, s * 0.26f, s * 0.26f)));
            break;
        case Hat::Cone:
            add(leaf("HatCrown", "cone", "CharacterCloth", k.hatColor, vec3(0, top + s * 0.45f, 0),
                     vec3(s * 0.8f, s * 1.1f, s * 0.8f)));
            break;
        case Hat::Crown:
            add(leaf("HatCrown", "cylinder", "CharacterShiny", gold, vec3(0, top + s * 0.08f, 0),
                     vec3(s * 0.74f, s * 0.28f, s * 0.74f)));
            for (int i = 0; i < 3; ++i) {
                const float a = glm::radians(-50.0f + 50.0f * float(i));
                add(leaf("HatPoint" + std::to_string(i), "cone", "CharacterShiny", gold,
                         vec3(std::sin(a) * s * 0.3f, top + s * 0.32f, std::cos(a) * s * 0.3f),
                         vec3(s * 0.16f, s * 0.24f, s * 0.16f)));
            }
            break;
        case Hat::Headband:
            add(leaf("HatBand", "torus", "CharacterCloth", k.hatColor, vec3(0, s * 0.78f, 0),
                     vec3(s * 1.08f, s * 0.5f, s * 1.08f)));
            break;
        case Hat::StrawHat:
            add(leaf("HatBrim", "cylinder", "CharacterCloth", colorFromHsv(0.12f, 0.5f, 0.95f),
                     vec3(0, top - s * 0.14f, 0), vec3(s * 1.75f, 0.03f, s * 1.75f)));
            add(leaf("HatCrown", "cylinder", "CharacterCloth", colorFromHsv(0.12f, 0.5f, 0.95f),
                     vec3(0, top, 0), vec3(s * 0.82f, s * 0.32f, s * 0.82f)));
            add(leaf("HatBand", "cylinder", "CharacterCloth", k.hatColor,
                     vec3(0, top - s * 0.08f, 0), vec3(s * 0.84f, s * 0.08f, s * 0.84f)));
            break;
        case Hat::Antenna:
            // The stick starts 0.05 s below `top`. A robot's box head is 0.9 s tall and ends at
            // just that height, so the two meet without a gap.
            add(leaf("HatStick", "cylinder", "CharacterDark", dark, vec3(0, top + s * 0.2f, 0),
                     vec3(0.03f, s * 0.5f, 0.03f)));
            add(leaf("HatBall", "sphere", "CharacterShiny",
                     k.species == Species::Robot ? k.eyes : gold, vec3(0, top + s * 0.48f, 0),
                     vec3(0.1f, 0.1f, 0.1f)));
            break;
    }
}

// The pivot is the neck, on top of the torso, so head rotations carry eyes, hair and hat along.
// partCount() adds up the parts made here, so the two change together.
Json head(const Look& k) {
    const float s = k.headSize;
    Json parts = Json::array();
    const bool boxy = k.species == Species::Robot;
    parts.push_back(leaf("HeadMesh", boxy ? "box" : "sphere", "CharacterSkin", k.skin,
                         vec3(0, s * 0.5f + 0.02f, 0),
                         boxy ? vec3(s, s * 0.9f, s) : vec3(s, s, s)));
    if (boxy) {
        parts.push_back(leaf("Visor", "box", "CharacterShiny", k.eyes,
                             vec3(0, s * 0.55f, s * 0.5f + 0.01f),
                             vec3(s * 0.72f, s * 0.18f, 0.04f)));
    } else {
        const float eye = k.species == Species::Alien ? 0.2f : 0.13f;
        // At 0.2 s aside and 0.46 s forward the centres lie about on the sphere's surface, so the
        // boxes stand out of the face instead of sinking in.
        for (int side : {-1, 1})
            parts.push_back(leaf(side < 0 ? "EyeL" : "EyeR", "box", "CharacterDark", k.eyes,
                                 vec3(float(side) * s * 0.2f, s * 0.58f, s * 0.46f),
                                 vec3(s * eye, s * (eye + 0.06f), 0.05f)));
    }
    if (k.hair)
        parts.push_back(leaf("Hair", "sphere", "CharacterCloth", k.hairColor,
                             vec3(0, s * 0.77f + 0.02f, -s * 0.05f),
                             vec3(s * 1.06f, s * 0.6f, s * 1.06f)));
    addHat(parts, k);
    return pivot("Head", vec3(0, k.torsoHeight, 0), std::move(parts));
}

// `side` is -1 for left and 1 for right. The parts hang from the shoulder at the origin: the
// sleeve down to 0.4 of the length, the forearm from there to 0.96, then the hand.
Json arm(const Look& k, int side) {
    const std::string s = side < 0 ? "L" : "R";
    // Half the torso, half the arm and a gap of 0.01: a torso of 0.6 and an arm of 0.16 give 0.39.
    const float x = float(side) * (k.torsoWidth * 0.5f + k.armWidth * 0.5f + 0.01f);
    const Color sleeve = k.longSleeves ? k.shirt : k.skin;
    Json parts = Json::array();
    parts.push_back(leaf("Sleeve" + s, "box", "CharacterCloth", k.shirt,
                         vec3(0, -k.armLength * 0.2f, 0),
                         vec3(k.armWidth * 1.05f, k.armLength * 0.4f, k.armWidth * 1.05f)));
    parts.push_back(leaf("Forearm" + s, "box", k.longSleeves ? "CharacterCloth" : "CharacterSkin",
                         sleeve, vec3(0, -k.armLength * 0.68f, 0),
                         vec3(k.armWidth, k.armLength * 0.56f, k.armWidth)));
    parts.push_back(leaf("Hand" + s, "sphere", "CharacterSkin", k.skin,
                         vec3(0, -k.armLength - 0.03f, 0),
                         vec3(k.armWidth * 1.25f, k.armWidth * 1.25f, k.armWidth * 1.25f)));
    return pivot("Arm" + s, vec3(x, k.torsoHeight - 0.06f, 0), std::move(parts));
}

// Two nested pivots: the hip turns the whole leg, and the knee, half the length down, turns shin
// and foot. The clips find them by paths such as Body/LegL/KneeL, so a rename here has to be made
// there too.
Json leg(const Look& k, int side) {
    const std::string s = side < 0 ? "L" : "R";
    const float half = k.legLength * 0.5f;
    // The second value sets the leg's outer side 0.03 inside the torso's; the first keeps the legs
    // 0.04 apart under a narrow torso. A torso of 0.6 with legs of 0.2 gives 0.17; 0.5 with 0.23
    // gives 0.135, from the first.
    const float x = float(side) * std::max(k.legWidth * 0.5f + 0.02f,
                                           k.torsoWidth * 0.5f - k.legWidth * 0.5f - 0.03f);
    Json shin = Json::array();
    shin.push_back(leaf("Shin" + s, "box", "CharacterCloth", k.trousers, vec3(0, -half * 0.5f, 0),
                        vec3(k.legWidth * 0.92f, half, k.legWidth * 0.92f)));
    // Its underside is kFootHeight below the end of the shin, which the hip height in
    // characterParts() counts on.
    shin.push_back(leaf("Foot" + s, "box", "CharacterDark", k.shoes,
                        vec3(0, -half - kFootHeight * 0.5f, 0.05f),
                        vec3(k.legWidth * 1.1f, kFootHeight, k.legWidth * 1.7f)));
    Json parts = Json::array();
    // The extra 0.08 all goes to the top: the box ends at the knee and reaches 0.08 above the hip,
    // into the torso, which hides the joint as the leg swings.
    parts.push_back(leaf("Thigh" + s, "box", "CharacterCloth", k.trousers,
                         vec3(0, -half * 0.5f + 0.04f, 0),
                         vec3(k.legWidth, half + 0.08f, k.legWidth)));
    parts.push_back(pivot("Knee" + s, vec3(0, -half, 0), std::move(shin)));
    return pivot("Leg" + s, vec3(x, 0, 0), std::move(parts));
}

// ----- animation -----

struct Track {
    const char* target;
    const char* property;
    Json keys = Json::array();
    // Appends a key and returns the track so that calls can be chained. Times are in seconds,
    // given in rising order; the values are a position, or angles in degrees.
    Track& key(float t, float x, float y, float z) {
        keys.push_back(Json::array({t, x, y, z}));
        return *this;
    }
};

// Takes the tracks by value so their keys can be moved out. The motions below pass no events;
// controller() puts in those the content gives.
Json clip(float length, bool loop, std::vector<Track> tracks, Json events = Json::array()) {
    Json list = Json::array();
    for (auto& t : tracks)
        list.push_back(
            {{"target", t.target}, {"property", t.property}, {"keys", std::move(t.keys)}});
    Json c = {{"length", length}, {"loop", loop}, {"tracks", std::move(list)}};
    if (!events.empty()) c["events"] = std::move(events);
    return c;
}

// Every clip keys the same parts, so no state inherits a stray pose from the one before.
Json runClip(const Look& k, float hip) {
    // One cycle of two steps. First and last keys are equal, so the loop has no jump. Arms go
    // against the leg of their side: with a swing of 45, ArmL starts at 40.5 and LegL at -45. The
    // right limbs repeat the left ones' x angles half a cycle later, so an edit on one side needs
    // its counterpart on the other.
    const float T = 0.62f, A = k.swing, arm = k.swing * 0.9f, bob = 0.06f;
    return clip(
        T, true,
        {Track{"Body", "position"}
             .key(0, 0, hip, 0)
             .key(T * 0.25f, 0, hip + bob, 0)
             .key(T * 0.5f, 0, hip, 0)
             .key(T * 0.75f, 0, hip + bob, 0)
             .key(T, 0, hip, 0),
         Track{"Body", "rotation"}.key(0, 8, 4, 0).key(T * 0.5f, 8, -4, 0).key(T, 8, 4, 0),
         Track{"Body/Head", "rotation"}
             .key(0, -4, 0, 0)
             .key(T * 0.25f, -8, 0, 0)
             .key(T * 0.5f, -4, 0, 0)
             .key(T * 0.75f, -8, 0, 0)
             .key(T, -4, 0, 0),
         Track{"Body/ArmL", "rotation"}
             .key(0, arm, 0, -8)
             .key(T * 0.5f, -arm, 0, -8)
             .key(T, arm, 0, -8),
         Track{"Body/ArmR", "rotation"}
             .key(0, -arm, 0, 8)
             .key(T * 0.5f, arm, 0, 8)
             .key(T, -arm, 0, 8),
         Track{"Body/LegL", "rotation"}.key(0, -A, 0, 0).key(T * 0.5f, A, 0, 0).key(T, -A, 0, 0),
         Track{"Body/LegR", "rotation"}.key(0, A, 0, 0).key(T * 0.5f, -A, 0, 0).key(T, A, 0, 0),
         Track{"Body/LegL/KneeL", "rotation"}
             .key(0, 15, 0, 0)
             .key(T * 0.25f, 10, 0, 0)
             .key(T * 0.5f, 30, 0, 0)
             .key(T * 0.75f, 95, 0, 0)
             .key(T, 15, 0, 0),
         Track{"Body/LegR/KneeR", "rotation"}
             .key(0, 30, 0, 0)
             .key(T * 0.25f, 95, 0, 0)
             .key(T * 0.5f, 15, 0, 0)
             .key(T * 0.75f, 10, 0, 0)
             .key(T, 30, 0, 0)});
}

// The unnamed Look is there to match Motion::make; only the hip height differs between characters.
// A negative x angle swings a limb forward, and a positive one on a knee bends the shin back.
Json jumpClip(const Look&, float hip) {
    const float T = 0.7f;
    return clip(
        T, false,
        {Track{"Body", "position"}
             .key(0, 0, hip, 0)
             .key(T * 0.5f, 0, hip + 0.15f, 0)
             .key(T, 0, hip, 0),
         Track{"Body", "rotation"}.key(0, 0, 0, 0).key(T * 0.5f, -8, 0, 0).key(T, 4, 0, 0),
         Track{"Body/Head", "rotation"}.key(0, -10, 0, 0).key(T, -4, 0, 0),
         Track{"Body/ArmL", "rotation"}
             .key(0, -40, 0, -20)
             .key(T * 0.3f, -160, 0, -15)
             .key(T, -60, 0, -10),
         Track{"Body/ArmR", "rotation"}
             .key(0, -40, 0, 20)
             .key(T * 0.3f, -160, 0, 15)
             .key(T, -60, 0, 10),
         Track{"Body/LegL", "rotation"}
             .key(0, -20, 0, 0)
             .key(T * 0.4f, -55, 0, 0)
             .key(T, -15, 0, 0),
         Track{"Body/LegR", "rotation"}.key(0, 20, 0, 0).key(T * 0.4f, 25, 0, 0).key(T, 10, 0, 0),
         Track{"Body/LegL/KneeL", "rotation"}
             .key(0, 20, 0, 0)
             .key(T * 0.4f, 80, 0, 0)
             .key(T, 15, 0, 0),
         Track{"Body/LegR/KneeR", "rotation"}
             .key(0, 30, 0, 0)
             .key(T * 0.4f, 100, 0, 0)
             .key(T, 20, 0, 0)});
}

Json attackClip(const Look& k, float hip) {
    // One blow with the right arm, raised highest at about 0.15 s, while the legs make one stride.
    // The leg angle is 0.7 of the running swing: 31.5 degrees for a swing of 45.
    const float T = 0.45f, A = k.swing * 0.7f;
    return clip(
        T, false,
        {Track{"Body", "position"}
             .key(0, 0, hip, 0)
             .key(T * 0.5f, 0, hip + 0.05f, 0)
             .key(T, 0, hip, 0),
         Track{"Body", "rotation"}.key(0, 8, -20, 0).key(T * 0.35f, 14, 25, 0).key(T, 8, 0, 0),
         Track{"Body/Head", "rotation"}
             .key(0, -6, 15, 0)
             .key(T * 0.35f, -6, -20, 0)
             .key(T, -4, 0, 0),
         Track{"Body/ArmL", "rotation"}.key(0, -30, 0, -15).key(T, -20, 0, -10),
         Track{"Body/ArmR", "rotation"}
             .key(0, 60, 0, 10)
             .key(T * 0.33f, -150, 0, 10)
             .key(T * 0.66f, -70, 0, 10)
             .key(T, 0, 0, 8),
         Track{"Body/LegL", "rotation"}.key(0, -A, 0, 0).key(T, A, 0, 0),
         Track{"Body/LegR", "rotation"}.key(0, A, 0, 0).key(T, -A, 0, 0),
         Track{"Body/LegL/KneeL", "rotation"}.key(0, 15, 0, 0).key(T, 30, 0, 0),
         Track{"Body/LegR/KneeR", "rotation"}.key(0, 60, 0, 0).key(T, 15, 0, 0)});
}

Json hurtClip(const Look&, float hip) {
    // The jolt peaks a fifth of the way in, at 0.12 s. The body starts and ends with the 8 degree
    // lean of the run, so it joins on at both ends.
    const float T = 0.6f;
    return clip(
        T, false,
        {Track{"Body", "position"}
             .key(0, 0, hip, 0)
             .key(T * 0.2f, 0, hip + 0.12f, -0.15f)
             .key(T, 0, hip, 0),
         Track{"Body", "rotation"}
             .key(0, 8, 0, 0)
             .key(T * 0.2f, -25, 0, 8)
             .key(T * 0.6f, -10, 0, -4)
             .key(T, 8, 0, 0),
         Track{"Body/Head", "rotation"}
             .key(0, 0, 0, 0)
             .key(T * 0.25f, -15, 25, 0)
             .key(T * 0.5f, -15, -25, 0)
             .key(T * 0.75f, -10, 15, 0)
             .key(T, -4, 0, 0),
         Track{"Body/ArmL", "rotation"}
             .key(0, 0, 0, -20)
             .key(T * 0.2f, -30, 0, -75)
             .key(T, 10, 0, -10),
         Track{"Body/ArmR", "rotation"}
             .key(0, 0, 0, 20)
             .key(T * 0.2f, -30, 0, 75)
             .key(T, -10, 0, 10),
         Track{"Body/LegL", "rotation"}
             .key(0, -10, 0, 0)
             .key(T * 0.2f, -30, 0, -5)
             .key(T, -10, 0, 0),
         Track{"Body/LegR", "rotation"}.key(0, 10, 0, 0).key(T * 0.2f, 20, 0, 5).key(T, 10, 0, 0),
         Track{"Body/LegL/KneeL", "rotation"}
             .key(0, 15, 0, 0)
             .key(T * 0.2f, 40, 0, 0)
             .key(T, 15, 0, 0),
         Track{"Body/LegR/KneeR", "rotation"}
             .key(0, 15, 0, 0)
             .key(T * 0.2f, 50, 0, 0)
             .key(T, 15, 0, 0)});
}

// Falls backwards and stays down: the run restarts from the state this clip belongs to.
Json deathClip(const Look& k, float hip) {
    // Once the body lies at -90 degrees its depth is what stands upright, so the hip has to rest
    // at half the thickness plus 0.02: a torso depth of 0.38 gives 0.21. Left at hip height, the
    // body would float. The keys at 0.75 T and T hold the pose, with the head alone still turning
    // a little.
    const float T = 1.0f, lying = std::max(k.torsoDepth, k.legWidth) * 0.5f + 0.02f;
    return clip(
        T, false,
        {Track{"Body", "position"}
             .key(0, 0, hip, 0)
             .key(T * 0.3f, 0, hip + 0.2f, -0.2f)
             .key(T * 0.75f, 0, lying, -hip * 0.6f)
             .key(T, 0, lying, -hip * 0.6f),
         Track{"Body", "rotation"}
             .key(0, 8, 0, 0)
             .key(T * 0.3f, -30, 0, 5)
             .key(T * 0.75f, -90, 0, 0)
             .key(T, -90, 0, 0),
         Track{"Body/Head", "rotation"}.key(0, 0, 0, 0).key(T * 0.75f, 10, 25, 0).key(T, 10, 30, 0),
         Track{"Body/ArmL", "rotation"}
             .key(0, -30, 0, -20)
             .key(T * 0.75f, 0, 0, -85)
             .key(T, 0, 0, -85),
         Track{"Body/ArmR", "rotation"}
             .key(0, -30, 0, 20)
             .key(T * 0.75f, 0, 0, 85)
             .key(T, 0, 0, 85),
         Track{"Body/LegL", "rotation"}
             .key(0, -20, 0, 0)
             .key(T * 0.75f, -5, 0, -12)
             .key(T, -5, 0, -12),
         Track{"Body/LegR", "rotation"}
             .key(0, 20, 0, 0)
             .key(T * 0.75f, -5, 0, 12)
             .key(T, -5, 0, 12),
         Track{"Body/LegL/KneeL", "rotation"}
             .key(0, 30, 0, 0)
             .key(T * 0.75f, 5, 0, 0)
             .key(T, 5, 0, 0),
         Track{"Body/LegR/KneeR", "rotation"}
             .key(0, 30, 0, 0)
             .key(T * 0.75f, 20, 0, 0)
             .key(T, 20, 0, 0)});
}

// Turns round to face the camera, then cheers with hops.
Json winTurnClip(const Look&, float hip) {
    // Ends where winClip() begins, but for a slight tilt of the head: turned by 180 degrees, arms
    // at 150, legs straight. The last keys here and the first keys there have to change together,
    // or the pose jumps between them.
    const float T = 0.5f;
    return clip(T, false,
                {Track{"Body", "position"}.key(0, 0, hip, 0).key(T, 0, hip, 0),
                 Track{"Body", "rotation"}.key(0, 0, 0, 0).key(T, 0, 180, 0),
                 Track{"Body/Head", "rotation"}.key(0, 0, 0, 0).key(T, -5, 0, 0),
                 Track{"Body/ArmL", "rotation"}.key(0, 0, 0, -10).key(T, 0, 0, -150),
                 Track{"Body/ArmR", "rotation"}.key(0, 0, 0, 10).key(T, 0, 0, 150),
                 Track{"Body/LegL", "rotation"}.key(0, 0, 0, 0).key(T, 0, 0, 0),
                 Track{"Body/LegR", "rotation"}.key(0, 0, 0, 0).key(T, 0, 0, 0),
                 Track{"Body/LegL/KneeL", "rotation"}.key(0, 10, 0, 0).key(T, 0, 0, 0),
                 Track{"Body/LegR/KneeR", "rotation"}.key(0, 10, 0, 0).key(T, 0, 0, 0)});
}

Json winClip(const Look&, float hip) {
    // Two hops of 0.35 in a loop of 0.8 s. The turn of 180 degrees is keyed although it does not
    // change, since it is what holds the body facing the camera.
    const float T = 0.8f;
    return clip(
        T, true,
        {Track{"Body", "position"}
             .key(0, 0, hip, 0)
             .key(T * 0.25f, 0, hip + 0.35f, 0)
             .key(T * 0.5f, 0, hip, 0)
             .key(T * 0.75f, 0, hip + 0.35f, 0)
             .key(T, 0, hip, 0),
         Track{"Body", "rotation"}.key(0, 0, 180, 0).key(T, 0, 180, 0),
         Track{"Body/Head", "rotation"}.key(0, -5, 0, 8).key(T * 0.5f, -5, 0, -8).key(T, -5, 0, 8),
         Track{"Body/ArmL", "rotation"}
             .key(0, 0, 0, -150)
             .key(T * 0.25f, 0, 0, -170)
             .key(T * 0.5f, 0, 0, -150)
             .key(T * 0.75f, 0, 0, -170)
             .key(T, 0, 0, -150),
         Track{"Body/ArmR", "rotation"}
             .key(0, 0, 0, 150)
             .key(T * 0.25f, 0, 0, 170)
             .key(T * 0.5f, 0, 0, 150)
             .key(T * 0.75f, 0, 0, 170)
             .key(T, 0, 0, 150),
         Track{"Body/LegL", "rotation"}
             .key(0, 0, 0, 0)
             .key(T * 0.25f, -10, 0, -6)
             .key(T * 0.5f, 0, 0, 0)
             .key(T * 0.75f, -10, 0, -6)
             .key(T, 0, 0, 0),
         Track{"Body/LegR", "rotation"}
             .key(0, 0, 0, 0)
             .key(T * 0.25f, -10, 0, 6)
             .key(T * 0.5f, 0, 0, 0)
             .key(T * 0.75f, -10, 0, 6)
             .key(T, 0, 0, 0),
         Track{"Body/LegL/KneeL", "rotation"}
             .key(0, 0, 0, 0)
             .key(T * 0.25f, 25, 0, 0)
             .key(T * 0.5f, 0, 0, 0)
             .key(T * 0.75f, 25, 0, 0)
             .key(T, 0, 0, 0),
         Track{"Body/LegR/KneeR", "rotation"}
             .key(0, 0, 0, 0)
             .key(T * 0.25f, 25, 0, 0)
             .key(T * 0.5f, 0, 0, 0)
             .key(T * 0.75f, 25, 0, 0)
             .key(T, 0, 0, 0)});
}

// ----- what the content asks for -----

// The motions a character can play. Which states play them, the flags that move between them and
// the tags they carry are the content's: the game that drives the controller names them.
struct Motion {
    const char* name;
    // The hip height is passed in because the Body position keys are absolute, not offsets from
    // the rest pose.
    Json (*make)(const Look& k, float hip);
};
// readRequest() builds its list of allowed names from this table, in this order, and StateSpec
// points into it, so a new motion needs a line here and its builder.
constexpr Motion kMotions[] = {{"run", runClip},       {"jump", jumpClip},
                               {"attack", attackClip}, {"flinch", hurtClip},
                               {"fall", deathClip},    {"turnToCamera", winTurnClip},
                               {"cheer", winClip}};

struct ClipEvent {
    float at;  // a fraction of the motion's length
    std::string operation;
};

struct StateSpec {
    std::string name, tag;
    const Motion* motion;
    float speed;
    bool ownPace;  // the speed is scaled by the character's own running pace
    Json transitions;
    std::vector<ClipEvent> events;
};

// What the content asks of all the characters together. It holds copies and nothing that refers to
// the reader, since it is used again when parts are made later.
struct Request {
    std::vector<StateSpec> states;  // none: the characters are made without a controller
    Json fromAny;
    std::vector<std::string> flags;
    std::map<std::string, std::string> partTags;  // part name -> tag
};

std::string readName(const Json& v, JsonReader& r, const std::string& key, size_t i) {
    // The type is tested first because get<std::string>() throws its own error on a value that is
    // not a string, without saying where in the content it stands.
    if (!v.is_string() || v.get<std::string>().empty())
        r.fail(key, "element " + std::to_string(i) + " is not a name");
    return v.get<std::string>();
}

Request readRequest(JsonReader& r) {
    Request q;
    std::vector<std::string> motionNames;
    for (const Motion& m : kMotions) motionNames.push_back(m.name);
    const Json& states = r.list("states");
    for (size_t i = 0; i < states.size(); ++i) {
        JsonReader sr(states[i], r.file(), r.pathOf("states", i));
        StateSpec st;
        st.name = sr.requiredText("name");
        st.tag = sr.text("tag");
        // Entry 0, the run, is the fallback handed to choice() below, so the key is tested for
        // first to make it required.
        if (!sr.has("motion")) sr.fail("motion", "missing field");
        st.motion = &kMotions[sr.choice("motion", motionNames, 0)];
        st.speed = sr.real("speed", 1, {.lo = 0, .loOpen = true});
        st.ownPace = sr.boolean("ownPace", false);
        st.transitions = sr.has("transitions") ? sr.raw("transitions") : Json::array();
        const Json& events = sr.list("events");
        for (size_t e = 0; e < events.size(); ++e) {
            JsonReader er(events[e], sr.file(), sr.pathOf("events", e));
            st.events.push_back(
                {er.real("at", 0, {.lo = 0, .hi = 1}), er.requiredText("operation")});
            er.finish("a clip event");
        }
        sr.finish("an animation state");
        q.states.push_back(std::move(st));
    }
    q.fromAny = r.has("fromAny") ? r.raw("fromAny") : Json::array();
    const Json& flags = r.list("flags");
    for (size_t i = 0; i < flags.size(); ++i) q.flags.push_back(readName(flags[i], r, "flags", i));
    if (r.has("partTags")) {
        const Json& tags = r.raw("partTags");
        if (!tags.is_object()) r.fail("partTags", "expected an object");
        // The number reported for a bad tag is the count of tags stored before it, so the first
        // one walked is element 0.
        for (const auto& [part, tag] : tags.items())
            q.partTags[part] = readName(tag, r, "partTags", q.partTags.size());
    }
    return q;
}

// Built anew for each character, since the clips depend on its proportions. `hip` has to be the
// height at which characterParts() puts Body, or the clips would lift or sink it.
Json controller(const Request& q, const Look& k, float hip) {
    Json states = Json::array();
    for (const StateSpec& st : q.states) {
        Json clipJson = st.motion->make(k, hip);
        if (!st.events.empty()) {
            // Events come as fractions and are turned into seconds of the clip: 0.5 of the jump,
            // which is 0.7 long, gives 0.35. The state's speed does not enter here.
            const float length = clipJson["length"].get<float>();
            Json events = Json::array();
            for (const ClipEvent& e : st.events)
                events.push_back({{"time", length * e.at}, {"operation", e.operation}});
            clipJson["events"] = std::move(events);
        }
        // With ownPace a speed of 1.2 becomes 1.08 for a character whose runSpeed is 0.9; without
        // it the speed stays 1.2.
        Json state = {{"name", st.name},
                      {"clip", std::move(clipJson)},
                      {"speed", st.ownPace ? st.speed * k.runSpeed : st.speed},
                      {"transitions", st.transitions}};
        if (!st.tag.empty()) state["tag"] = st.tag;
        states.push_back(std::move(state));
    }
    Json flags = Json::object();
    for (const std::string& f : q.flags) flags[f] = false;
    return {{"type", "AnimationController"},
            {"states", std::move(states)},
            {"fromAny", q.fromAny},
            {"flags", std::move(flags)}};
}

// Walks a part and everything below it, setting tags in place. A name this character has no part
// for, such as HatBrim on one without a brim, is passed over without an error.
void tagParts(Json& o, const std::map<std::string, std::string>& partTags) {
    if (const auto it = partTags.find(o.value("name", "")); it != partTags.end())
        o["tag"] = it->second;
    if (const auto kids = o.find("children"); kids != o.end())
        for (Json& kid : *kids) tagParts(kid, partTags);
}

// The objects each hat is made of, as addHat makes them.
int hatParts(Hat hat) {
    switch (hat) {
        case Hat::None:
            return 0;
        case Hat::Cone:
        case Hat::Headband:
            return 1;
        case Hat::Cap:
        case Hat::Beanie:
        case Hat::Antenna:
            return 2;
        case Hat::TopHat:
        case Hat::StrawHat:
            return 3;
        case Hat::Crown:
            return 4;
    }
    return 0;
}

// The objects below a character's own: Body, Torso and Belt; Head, its mesh, eyes or visor, hair
// and hat; two arms of four and two legs of five. A wrong count is caught when the parts are
// made, since they must take exactly the ids set aside for them.
uint64_t partCount(const Look& k) {
    // The 2 are the head's pivot and mesh. A human with hair and a top hat has 2 + 2 + 1 + 3 = 8
    // here and 3 + 8 + 8 + 10 = 29 in all; a robot has 5 and 26.
    const int head = 2 + (k.species == Species::Robot ? 1 : 2) + (k.hair ? 1 : 0) + hatParts(k.hat);
    return uint64_t(3 + head + 2 * 4 + 2 * 5);
}
// Body / LegL / KneeL / ShinL.
constexpr int kPartLevels = 4;

std::string characterName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "Character%02d", index);
    return name;
}

// Everything below the character's own object: its controller and its body.
Json characterParts(const Request& q, const Look& k) {
    // Puts the soles on the ground: the leg reaches legLength below the hip and the foot
    // kFootHeight more, so a leg of 0.75 needs the hip at 0.87.
    const float hip = k.legLength + kFootHeight;
    Json body = Json::array();
    body.push_back(leaf("Torso", "box", "CharacterCloth", k.shirt, vec3(0, k.torsoHeight * 0.5f, 0),
                        vec3(k.torsoWidth, k.torsoHeight, k.torsoDepth)));
    body.push_back(leaf("Belt", "box", "CharacterDark", k.trousers * 0.6f, vec3(0, 0.03f, 0),
                        vec3(k.torsoWidth * 1.03f, 0.08f, k.torsoDepth * 1.05f)));
    body.push_back(head(k));
    body.push_back(arm(k, -1));
    body.push_back(arm(k, 1));
    body.push_back(leg(k, -1));
    body.push_back(leg(k, 1));
    Json made = {{"components", Json::array()},
                 {"children", Json::array({pivot("Body", vec3(0, hip, 0), std::move(body))})}};
    // The controller is a component and not an object, so partCount() is the same with or without
    // it.
    if (!q.states.empty()) made["components"].push_back(controller(q, k, hip));
    for (Json& part : made["children"]) tagParts(part, q.partTags);
    return made;
}

}  // namespace

// Makes one inactive object for each index and leaves its body for later. The looks are worked out
// at once all the same, because the number of ids to set aside depends on them.
VR_CONTENT_GENERATOR(characters, r, ctx, made) {
    const int count = r.integer("count", 99, {1, kMaxCharacters});
    const int seed = r.integer("seed", 1);
    // Shared by the parts made later, which may be made long after this returns.
    const auto q = std::make_shared<const Request>(readRequest(r));
    // A scene shows one of them at a time: each one's parts are made when it is first shown.
    for (int i = 0; i < count; ++i) {
        // A negative seed wraps to a large unsigned number, which is well defined.
        const Look k = lookFor(i, uint64_t(seed));
        // The lambda owns a copy of the look and a share of the request, since references to these
        // locals would dangle by the time it runs. It has to make exactly partCount(k) objects, at
        // most kPartLevels deep.
        made.withPartsLater({{"name", characterName(i)}, {"active", false}}, partCount(k),
                            kPartLevels, [q, k] { return characterParts(*q, k); });
    }
}

}  // namespace vr
