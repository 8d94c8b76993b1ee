// The runners: content asks for {"kind": "characters", "count": 99} and gets that many character
// models, each built from proportions, colours, a head style and a hat that follow from its index
// alone, so the title scene and the run scene always agree on which model an index means.
//
//   Character07                      animation controller; inactive as generated
//     Body                           hip pivot; bobs, leans, falls
//       Torso                        tagged "TheChosenPlayer": the run dresses it in a pattern
//       Head / HeadMesh, eyes, hair, hat parts
//       ArmL, ArmR / sleeve, hand    shoulder pivots
//       LegL, LegR / thigh, KneeL|R / shin, foot
//
// Optional keys: "seed" (default 1) varies every character at once.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/content/ComponentParsers.h"
#include "platform/content/MeshData.h"
#include "platform/core/Math.h"

namespace vr {

namespace {

constexpr int kMaxCharacters = 1000;
// The hip height is the leg length plus this, and the foot box is this high, so with straight legs
// the soles come out at the model's y = 0.
constexpr float kFootHeight = 0.12f;
// Stepping a hue by this fraction of the colour wheel keeps neighbours apart: indices 0, 1, 2 and
// 3 land on about 0.11, 0.73, 0.35 and 0.96.
constexpr float kGoldenRatio = 0.618034f;

// The character's own stream of traits: the same index always draws the same values.
class Traits {
public:
    // Each index owns 64 consecutive hash positions, so index 2 starts at 128. lookFor takes at
    // most 29 draws; more than 64 would run into the next character's values.
    Traits(uint64_t seed, int index) : seed(seed), base(uint64_t(index) * 64) {}
    // Every call uses up one position, so adding, removing or moving a draw in lookFor changes all
    // the traits drawn after it.
    float between(float lo, float hi) { return lo + (hi - lo) * hashUnit(seed, base + next++); }
    // The min holds the result to 0..n-1 even if the scaled value rounds up to n: for n = 8, 7.92
    // gives 7, and 8.0 would give 7 as well.
    int pick(int n) { return std::min(n - 1, int(between(0, float(n)))); }

private:
    uint64_t seed;
    uint64_t base;
    uint64_t next = 0;
};

enum class Species { Human, Robot, Alien };
// The order matters: lookFor casts a number from 0 to 7 to this type for humans, which covers None
// to StrawHat. Antenna is 8 and so stays out of their reach; a new human hat belongs before it,
// with the pick widened to match.
enum class Hat { None, Cap, TopHat, Beanie, Cone, Crown, Headband, StrawHat, Antenna };

// One character's traits, from which both the body parts and the clips are built so that they fit
// each other. lookFor overwrites every default here.
struct Look {
    Species species = Species::Human;
    Hat hat = Hat::None;
    bool hair = true;
    bool longSleeves = true;
    float legLength = 0.75f, torsoHeight = 0.62f, torsoWidth = 0.6f, torsoDepth = 0.38f;
    float headSize = 0.46f, armWidth = 0.16f, armLength = 0.6f, legWidth = 0.2f;
    Color skin, shirt, trousers, shoes, hairColor, hatColor, eyes;
    // The speed goes to the Run state alone; the swing is how far the legs turn from the hip while
    // running, in degrees, and the attack uses 0.7 of it.
    float runSpeed = 1, swing = 45;
};

Look lookFor(int index, uint64_t seed) {
    Traits t(seed, index);
    Look k;
    // Robots are 4, 13, 22 and so on, aliens 10, 24, 38 and so on. The robot test comes first, so
    // 94, which meets both, is a robot.
    k.species = index % 9 == 4     ? Species::Robot
                : index % 14 == 10 ? Species::Alien
                                   : Species::Human;
    // Legs and torso share this factor, so a tall character is tall in both; their own factors
    // then vary the balance. Legs range from about 0.52 to 0.81.
    const float height = t.between(0.88f, 1.12f);
    k.legLength = 0.66f * height * t.between(0.9f, 1.1f);
    k.torsoHeight = 0.6f * height * t.between(0.9f, 1.1f);
    k.torsoWidth = t.between(0.5f, 0.72f) * (k.species == Species::Robot ? 1.15f : 1.0f);
    // Taken from the finished width, so a robot's extra 15 percent makes it deeper as well as
    // wider.
    k.torsoDepth = k.torsoWidth * t.between(0.55f, 0.7f);
    k.headSize = t.between(0.42f, 0.54f) * (k.species == Species::Alien ? 1.15f : 1.0f);
    k.armWidth = t.between(0.14f, 0.18f);
    // Follows the torso, so the hands hang at a similar place on short and tall bodies.
    k.armLength = k.torsoHeight * t.between(0.9f, 1.05f);
    k.legWidth = t.between(0.17f, 0.23f);

    // Neighbouring indices get shirt hues far apart, so a run of indices never looks alike.
    const float shirtHue = std::fmod(float(index) * kGoldenRatio + 0.11f, 1.0f);
    k.shirt = colorFromHsv(shirtHue, t.between(0.55f, 0.85f), t.between(0.72f, 0.95f));
    // Trousers take a hue from the opposite side of the wheel, give or take a tenth. The sum is
    // passed on unwrapped and can come close to 1.6.
    k.trousers = colorFromHsv(shirtHue + 0.5f + t.between(-0.1f, 0.1f), t.between(0.25f, 0.55f),
                              t.between(0.25f, 0.5f));
    k.shoes = colorFromHsv(t.between(0, 1), 0.3f, t.between(0.15f, 0.3f));
    k.hatColor = colorFromHsv(shirtHue + 0.33f, t.between(0.6f, 0.85f), t.between(0.65f, 0.9f));
    // Indices 3, 9, 15 and so on get vivid hair of any hue, the others a natural tone. The first
    // branch takes one draw and the second three, so later traits start at different positions.
    // The colour is drawn for robots and aliens too, though they show no hair.
    k.hairColor = index % 6 == 3 ? colorFromHsv(t.between(0, 1), 0.7f, 0.8f)
                                 : colorFromHsv(t.between(0.03f, 0.1f), t.between(0.4f, 0.8f),
                                                t.between(0.1f, 0.55f));
    // The dark default serves humans and aliens; the robot case replaces it.
    k.eyes = {0.08f, 0.08f, 0.1f, 1};
    switch (k.species) {
        case Species::Human:
            k.skin =
                colorFromHsv(t.between(0.04f, 0.1f), t.between(0.3f, 0.6f), t.between(0.4f, 0.95f));
            // Hat::None is one of the eight picks, so some humans go bareheaded.
            k.hat = Hat(t.pick(8));
            k.hair = t.between(0, 1) > 0.1f;
            break;
        case Species::Robot:
            k.skin = colorFromHsv(t.between(0.5f, 0.65f), 0.12f, t.between(0.65f, 0.85f));
            // Used for the visor and again for the antenna's ball, so the two match.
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
    // These draws follow the switch, so where they fall in the stream depends on the species: a
    // human has used five draws there, a robot three and an alien two.
    k.longSleeves = t.between(0, 1) > 0.5f;
    k.runSpeed = t.between(0.9f, 1.15f);
    k.swing = t.between(38, 52);
    return k;
}

Json vec3(float x, float y, float z) {
    return Json::array({x, y, z});
}
// The fourth component is dropped, so the alpha given to a colour in this generator never reaches
// the content.
Json rgb(const Color& c) {
    return Json::array({c.x, c.y, c.z});
}

// A visible part: a built-in mesh, scaled to size, with its own tint of a shared material.
Json leaf(const std::string& name, const char* mesh, const char* material, const Color& tint,
          Json position, Json scale, const std::string& tag = "") {
    // Only leaves are scaled, and they have no children, so a stretched part never distorts
    // another one. Whatever has to turn as a group goes under a pivot instead.
    Json o = {{"name", name},
              {"position", std::move(position)},
              {"scale", std::move(scale)},
              {"components", Json::array({{{"type", "MeshRenderer"},
                                           {"mesh", mesh},
                                           {"material", material},
                                           {"color", rgb(tint)}}})}};
    // The key is left out when there is no tag; the torso is the one part that passes one.
    if (!tag.empty()) o["tag"] = tag;
    return o;
}

// An unscaled joint. The clips address joints by path, such as "Body/LegL/KneeL", so renaming or
// moving one means changing the track targets too.
Json pivot(const std::string& name, Json position, Json children) {
    return {{"name", name}, {"position", std::move(position)}, {"children", std::move(children)}};
}

void addHat(Json& head, const Look& k) {
    // The top of the head mesh: its centre is at s * 0.5 + 0.02 and a round head reaches s * 0.5
    // above that. Hat parts are placed from here in multiples of s, so they fit any head size.
    const float s = k.headSize, top = s + 0.02f;
    const Color gold = colorFromHsv(0.13f, 0.8f, 1.0f);
    const Color dark = {0.12f, 0.1f, 0.1f, 1};
    auto add = [&](Json part) { head.push_back(std::move(part)); };
    switch (k.hat) {
        case Hat::None:
            break;
        case Hat::Cap:
            // Slightly wider than the head and centred below its top, so the crown wraps the skull
            // instead of resting on it. The brim is pushed towards +z, the side the eyes are on.
            add(leaf("HatCrown", "sphere", "CharacterCloth", k.hatColor,
                     vec3(0, top - s * 0.2f, -0.01f), vec3(s * 1.05f, s * 0.55f, s * 1.05f)));
            add(leaf("HatBrim", "box", "CharacterCloth", k.hatColor,
                     vec3(0, top - s * 0.3f, s * 0.45f), vec3(s * 0.7f, 0.04f, s * 0.5f)));
            break;
        case Hat::TopHat:
            add(leaf("HatBrim", "cylinder", "CharacterCloth", dark, vec3(0, top - 0.02f, 0),
                     vec3(s * 1.2f, 0.04f, s * 1.2f)));
            // The crown's lower end, 0.005 s below the top, sinks into the brim, so no gap shows.
            // The band is a little wider than the crown, 0.74 against 0.72, or it would be hidden
            // inside it.
            add(leaf("HatCrown", "cylinder", "CharacterCloth", dark, vec3(0, top + s * 0.42f, 0),
                     vec3(s * 0.72f, s * 0.85f, s * 0.72f)));
            add(leaf("HatBand", "cylinder", "CharacterCloth", k.hatColor,
                     vec3(0, top + s * 0.1f, 0), vec3(s * 0.74f, s * 0.14f, s * 0.74f)));
            break;
        case Hat::Beanie:
            add(leaf("HatCrown", "sphere", "CharacterCloth", k.hatColor,
                     vec3(0, top - s * 0.22f, 0), vec3(s * 1.08f, s * 0.66f, s * 1.08f)));
            // The crown ends 0.11 s above the top of the head and the pompom is centred at 0.12 s,
            // so nearly half of it is sunk in.
            add(leaf("HatPompom", "sphere", "CharacterCloth", colorFromHsv(0, 0, 0.95f),
                     vec3(0, top + s * 0.12f, 0), vec3(s * 0.26f, s * 0.26f, s * 0.26f)));
            break;
        case Hat::Cone:
            // The cone's base lies 0.1 s below the top of the head, so its rim meets the curve of
            // the skull instead of hovering over it.
            add(leaf("HatCrown", "cone", "CharacterCloth", k.hatColor, vec3(0, top + s * 0.45f, 0),
                     vec3(s * 0.8f, s * 1.1f, s * 0.8f)));
            break;
        case Hat::Crown:
            add(leaf("HatCrown", "cylinder", "CharacterShiny", gold, vec3(0, top + s * 0.08f, 0),
                     vec3(s * 0.74f, s * 0.28f, s * 0.74f)));
            // Three points at -50, 0 and 50 degrees from straight ahead, so they all stand on the
            // front half. The first is at x = -0.23 s, z = 0.19 s. Each starts 0.02 s below the
            // crown's upper edge, which joins them to it.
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
            // Centred on the top of the head, so its lower half encloses the skull. The band is
            // slightly wider, to show, and sits just over the brim.
            add(leaf("HatCrown", "cylinder", "CharacterCloth", colorFromHsv(0.12f, 0.5f, 0.95f),
                     vec3(0, top, 0), vec3(s * 0.82f, s * 0.32f, s * 0.82f)));
            add(leaf("HatBand", "cylinder", "CharacterCloth", k.hatColor,
                     vec3(0, top - s * 0.08f, 0), vec3(s * 0.84f, s * 0.08f, s * 0.84f)));
            break;
        case Hat::Antenna:
            // The stick's lower end is at 0.95 s + 0.02, exactly the top of a robot's box head,
            // which is only 0.9 s high. On an alien's round head the same end is sunk in by 0.05
            // s.
            add(leaf("HatStick", "cylinder", "CharacterDark", dark, vec3(0, top + s * 0.2f, 0),
                     vec3(0.03f, s * 0.5f, 0.03f)));
            // Centred just past the stick's end, so the ball covers the tip.
            add(leaf("HatBall", "sphere", "CharacterShiny",
                     k.species == Species::Robot ? k.eyes : gold, vec3(0, top + s * 0.48f, 0),
                     vec3(0.1f, 0.1f, 0.1f)));
            break;
    }
}

Json head(const Look& k) {
    const float s = k.headSize;
    Json parts = Json::array();
    const bool boxy = k.species == Species::Robot;
    // The mesh starts 0.02 above the pivot, which leaves a short neck.
    parts.push_back(leaf("HeadMesh", boxy ? "box" : "sphere", "CharacterSkin", k.skin,
                         vec3(0, s * 0.5f + 0.02f, 0),
                         boxy ? vec3(s, s * 0.9f, s) : vec3(s, s, s)));
    if (boxy) {
        // One visor takes the place of both eyes. It is 0.04 thick and centred 0.01 in front of
        // the face, so its back is inside the head and 0.03 stands out.
        parts.push_back(leaf("Visor", "box", "CharacterShiny", k.eyes,
                             vec3(0, s * 0.55f, s * 0.5f + 0.01f),
                             vec3(s * 0.72f, s * 0.18f, 0.04f)));
    } else {
        // The width as a share of the head; the height is 0.06 more. On a head of size 0.5 an
        // alien's eye is 0.1 by 0.13, a human's 0.065 by 0.095.
        const float eye = k.species == Species::Alien ? 0.2f : 0.13f;
        for (int side : {-1, 1})
            parts.push_back(leaf(side < 0 ? "EyeL" : "EyeR", "box", "CharacterDark", k.eyes,
                                 vec3(float(side) * s * 0.2f, s * 0.58f, s * 0.46f),
                                 vec3(s * eye, s * (eye + 0.06f), 0.05f)));
    }
    // Wider than the head, so it shows all round, but shifted back, away from the eyes. A hat is
    // added over it, not in its place.
    if (k.hair)
        parts.push_back(leaf("Hair", "sphere", "CharacterCloth", k.hairColor,
                             vec3(0, s * 0.77f + 0.02f, -s * 0.05f),
                             vec3(s * 1.06f, s * 0.6f, s * 1.06f)));
    addHat(parts, k);
    // The joint is at the top of the torso, and hair, eyes and hat are its children, so they turn
    // with the head.
    return pivot("Head", vec3(0, k.torsoHeight, 0), std::move(parts));
}

// Side is -1 for left and 1 for right; it picks the name suffix and mirrors x.
Json arm(const Look& k, int side) {
    const std::string s = side < 0 ? "L" : "R";
    // Half the torso, half the arm and a gap of 0.01, so the arm hangs beside the body: a torso of
    // 0.6 and an arm of 0.16 give 0.39.
    const float x = float(side) * (k.torsoWidth * 0.5f + k.armWidth * 0.5f + 0.01f);
    const Color sleeve = k.longSleeves ? k.shirt : k.skin;
    Json parts = Json::array();
    // The parts follow on from each other down the arm: for a length of 0.6 the sleeve spans 0 to
    // -0.24, the forearm -0.24 to about -0.58, and the hand is centred at -0.63, overlapping the
    // wrist.
    parts.push_back(leaf("Sleeve" + s, "box", "CharacterCloth", k.shirt,
                         vec3(0, -k.armLength * 0.2f, 0),
                         vec3(k.armWidth * 1.05f, k.armLength * 0.4f, k.armWidth * 1.05f)));
    // With short sleeves both colour and material switch to skin; the upper arm stays in the
    // shirt's colour either way.
    parts.push_back(leaf("Forearm" + s, "box", k.longSleeves ? "CharacterCloth" : "CharacterSkin",
                         sleeve, vec3(0, -k.armLength * 0.68f, 0),
                         vec3(k.armWidth, k.armLength * 0.56f, k.armWidth)));
    parts.push_back(leaf("Hand" + s, "sphere", "CharacterSkin", k.skin,
                         vec3(0, -k.armLength - 0.03f, 0),
                         vec3(k.armWidth * 1.25f, k.armWidth * 1.25f, k.armWidth * 1.25f)));
    // The shoulder is 0.06 below the top of the torso, and an arm rotation in a clip swings the
    // whole arm about that point.
    return pivot("Arm" + s, vec3(x, k.torsoHeight - 0.06f, 0), std::move(parts));
}

Json leg(const Look& k, int side) {
    const std::string s = side < 0 ? "L" : "R";
    const float half = k.legLength * 0.5f;
    // Legs normally stand 0.03 in from the torso's sides: width 0.6 with legs of 0.2 gives 0.17.
    // On a narrow body with thick legs, 0.5 and 0.23, that would be 0.105 and the legs would
    // overlap, so the other limit wins with 0.135 and leaves 0.04 between them.
    const float x = float(side) * std::max(k.legWidth * 0.5f + 0.02f,
                                           k.torsoWidth * 0.5f - k.legWidth * 0.5f - 0.03f);
    // Shin and foot are measured from the knee, not the hip, so bending the knee carries both.
    Json shin = Json::array();
    shin.push_back(leaf("Shin" + s, "box", "CharacterCloth", k.trousers, vec3(0, -half * 0.5f, 0),
                        vec3(k.legWidth * 0.92f, half, k.legWidth * 0.92f)));
    // Longer than it is wide and moved forward by 0.05, so the toes stick out in front of the
    // shin. Its top meets the shin's lower end.
    shin.push_back(leaf("Foot" + s, "box", "CharacterDark", k.shoes,
                        vec3(0, -half - kFootHeight * 0.5f, 0.05f),
                        vec3(k.legWidth * 1.1f, kFootHeight, k.legWidth * 1.7f)));
    Json parts = Json::array();
    // Spans from 0.08 above the hip down to the knee. The extra length is inside the torso, so no
    // gap opens at the hip when the leg swings.
    parts.push_back(leaf("Thigh" + s, "box", "CharacterCloth", k.trousers,
                         vec3(0, -half * 0.5f + 0.04f, 0),
                         vec3(k.legWidth, half + 0.08f, k.legWidth)));
    parts.push_back(pivot("Knee" + s, vec3(0, -half, 0), std::move(shin)));
    return pivot("Leg" + s, vec3(x, 0, 0), std::move(parts));
}

// ----- animation -----

struct Track {
    // A path below the character's root, or the Body joint itself. Only string literals are stored
    // here, so the bare pointers stay valid.
    const char* target;
    const char* property;
    Json keys = Json::array();
    // One keyframe: time in seconds, then a position or the angles in degrees. It returns the
    // track, so calls can be chained; the clips here add their keys in ascending time.
    Track& key(float t, float x, float y, float z) {
        keys.push_back(Json::array({t, x, y, z}));
        return *this;
    }
};

// Tracks come by value because their keys are moved out into the result.
Json clip(float length, bool loop, std::vector<Track> tracks, Json events = Json::array()) {
    Json list = Json::array();
    for (auto& t : tracks)
        list.push_back(
            {{"target", t.target}, {"property", t.property}, {"keys", std::move(t.keys)}});
    Json c = {{"length", length}, {"loop", loop}, {"tracks", std::move(list)}};
    // A clip without events has no "events" key at all, rather than an empty list.
    if (!events.empty()) c["events"] = std::move(events);
    return c;
}

// Every clip keys the same parts, so no state inherits a stray pose from the one before.
Json runClip(const Look& k, float hip) {
    // One cycle is two steps: each limb swings out and back once while the body rises twice. An
    // arm swings against the leg on its own side, and the left and right legs are half a cycle
    // apart. A knee bends most, to 95 degrees, while its leg comes forward again. First and last
    // keys are equal in every track, so the loop closes without a jerk. A swing of 45 gives arms
    // of 40.5.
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
             .key(T, 30, 0, 0)},
        // A dust puff at every other foot strike.
        Json::array({{{"time", T * 0.5f}, {"operation", "RunPuff"}}}));
}

Json jumpClip(float hip) {
    // Played once. The arms are highest at 0.21 s and the body at 0.35 s; the legs bend unequally,
    // left in front and right behind. The hip ends at its normal height, so the return to Run
    // causes no vertical step.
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
    // The right arm strikes: it goes from 60 degrees to -150 within about 0.15 s, then comes down,
    // while the body twists from -20 to 25 degrees. The legs make a single half stride of reduced
    // size, 31.5 degrees for a swing of 45, so the runner does not seem to halt.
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

Json hurtClip(float hip) {
    // The knock is at its strongest at 0.12 s: the body is up, back by 0.15 and leaning backwards,
    // with both arms thrown out. The rest is recovery, with the head shaking from side to side.
    // The body ends on the 8 degree forward lean that Run also uses.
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
    // Once the body has turned by -90 degrees, its depth points up, so the joint must rest at half
    // the depth: 0.38 gives 0.19 + 0.02 = 0.21. With a larger value the corpse would float, with a
    // smaller one sink in. The legs count in case they are thicker, though lookFor's ranges always
    // make the torso deeper. From 0.75 s on only the head still moves.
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
Json winTurnClip(float hip) {
    // Body, arms and legs end in the pose in which winClip starts: turned by 180 degrees, arms at
    // 150, legs straight. A change to one of these poses needs the same change in the other. The
    // legs get keys although they keep still, because a pose from the interrupted state could
    // otherwise remain.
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

Json winClip(float hip) {
    // Two hops of 0.35 per cycle, with the knees bent and the arms highest at the top of each. The
    // turn of 180 degrees is keyed throughout, so the runner keeps facing the way winTurnClip left
    // it. First and last keys match, so the loop is seamless.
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

// Builds the condition object of a transition, flag by flag. It starts as an object, so an empty
// list would give {} and not null.
Json when(std::initializer_list<std::pair<const char*, bool>> flags) {
    Json w = Json::object();
    for (const auto& [flag, value] : flags) w[flag] = value;
    return w;
}

Json toState(const char* to, Json condition) {
    return {{"to", to}, {"when", std::move(condition)}};
}
// Names no flags: the one-shot states use this to move on by themselves.
Json atClipEnd(const char* to) {
    return {{"to", to}, {"atClipEnd", true}};
}

// The states and flags the run relies on. The run clears JUMP, ATTACK and HURT in the first tick
// whose state carries the tag, so those states are entered on the flag and left at clip end.
// The win pose is entered from the ordinary states only: from "any" it would restart itself.
Json controller(const Look& k, float hip) {
    // Requires DEATH to be off, so a runner who has died does not get up to cheer.
    const Json toWin = toState("WinTurn", when({{"PLAYERWON", true}, {"DEATH", false}}));
    // Name and tag are separate because transitions go by name, while several states may share one
    // tag, as Run, WinTurn and Win do.
    auto state = [](const char* name, const char* tag, Json clipJson, Json transitions,
                    float speed = 1) {
        return Json{{"name", name},
                    {"tag", tag},
                    {"clip", std::move(clipJson)},
                    {"speed", speed},
                    {"transitions", std::move(transitions)}};
    };
    Json states = Json::array();
    // Only this state gets the character's own speed; the others stay at 1, so a jump or an attack
    // does not vary from runner to runner.
    states.push_back(state("Run", "RUN", runClip(k, hip), Json::array({toWin}), k.runSpeed));
    states.push_back(state("Jump", "JUMP", jumpClip(hip), Json::array({toWin, atClipEnd("Run")})));
    states.push_back(
        state("Attack", "ATTACK", attackClip(k, hip), Json::array({toWin, atClipEnd("Run")})));
    states.push_back(state("Hurt", "HURT", hurtClip(hip), Json::array({toWin, atClipEnd("Run")})));
    // No transitions of its own, so neither the clip's end nor a win leads out of it.
    states.push_back(state("Death", "DEATH", deathClip(k, hip), Json::array()));
    // Tagged as running: the camera treats the cheer like the run, and nothing restarts from it.
    states.push_back(state("WinTurn", "RUN", winTurnClip(hip), Json::array({atClipEnd("Win")})));
    // Its clip loops and it has no transitions, so the cheer goes on until a transition from "any"
    // applies.
    states.push_back(state("Win", "RUN", winClip(hip), Json::array()));
    // The part common to the three action transitions. aliveAnd works on a copy, so each gets just
    // its own flag: for HURT, DEATH and PLAYERWON false and HURT true.
    const Json alive = when({{"DEATH", false}, {"PLAYERWON", false}});
    auto aliveAnd = [&](const char* flag) {
        Json w = alive;
        w[flag] = true;
        return w;
    };
    // Death asks for its own flag alone, so it applies even after a win; hurt, jump and attack are
    // barred by either DEATH or PLAYERWON.
    Json fromAny =
        Json::array({toState("Death", when({{"DEATH", true}})), toState("Hurt", aliveAnd("HURT")),
                     toState("Jump", aliveAnd("JUMP")), toState("Attack", aliveAnd("ATTACK"))});
    // Declares every flag that the conditions above test, all of them off at the start. A flag
    // added to a transition belongs in this list too.
    Json flags = Json::object();
    for (const char* f : {"JUMP", "ATTACK", "HURT", "DEATH", "PLAYERWON"}) flags[f] = false;
    return {{"type", "AnimationController"},
            {"states", std::move(states)},
            {"fromAny", std::move(fromAny)},
            {"flags", std::move(flags)}};
}

Json character(int index, uint64_t seed) {
    const Look k = lookFor(index, seed);
    // The same value places the Body joint and goes into the clips, whose position keys are
    // absolute heights, not offsets. If the two differed, the figure would jump or sink as soon as
    // a clip played. Legs of 0.75 give 0.87.
    const float hip = k.legLength + kFootHeight;
    Json body = Json::array();
    // Its lower edge is at the hip joint and its upper edge at the torso height, where the head
    // joint sits.
    body.push_back(leaf("Torso", "box", "CharacterCloth", k.shirt, vec3(0, k.torsoHeight * 0.5f, 0),
                        vec3(k.torsoWidth, k.torsoHeight, k.torsoDepth), "TheChosenPlayer"));
    // Covers the seam between torso and legs. It is slightly larger than the torso in width and
    // depth, so its faces stand clear of the torso's and do not flicker against them.
    body.push_back(leaf("Belt", "box", "CharacterDark", k.trousers * 0.6f, vec3(0, 0.03f, 0),
                        vec3(k.torsoWidth * 1.03f, 0.08f, k.torsoDepth * 1.05f)));
    body.push_back(head(k));
    body.push_back(arm(k, -1));
    body.push_back(arm(k, 1));
    body.push_back(leg(k, -1));
    body.push_back(leg(k, 1));
    char name[32];
    // Two digits at least: index 7 gives Character07 and index 100 gives Character100. The buffer
    // has room for any int.
    std::snprintf(name, sizeof name, "Character%02d", index);
    return {{"name", name},
            {"active", false},
            {"components", Json::array({controller(k, hip)})},
            {"children", Json::array({pivot("Body", vec3(0, hip, 0), std::move(body))})}};
}

}  // namespace

// Each model depends on its index and the seed alone, so raising the count adds characters at the
// end and leaves the earlier ones as they were. A different seed changes proportions and colours,
// but not the species, which follows from the index.
VR_CONTENT_GENERATOR(characters, r, ctx) {
    const int count = r.integer("count", 99, {1, kMaxCharacters});
    const int seed = r.integer("seed", 1);
    Json made = Json::array();
    // A negative seed wraps round to a large unsigned number and still gives a repeatable set.
    for (int i = 0; i < count; ++i) made.push_back(character(i, uint64_t(seed)));
    return made;
}

}  // namespace vr
