// The real title scene laid out on the screens the game meets: the character is seen whole from
// every viewpoint the drifting camera takes, clear of the texts and the buttons; those stay on
// screen and apart; and on a TV they keep clear of the edge a TV may crop.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/AttractMode.h"
#include "frontend/RotatingCamera.h"
#include "platform/content/MeshData.h"
#include "platform/render/CameraView.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OverlayPass.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/ScreenLayout.h"
#include "platform/ui/UiButton.h"
#include "run/DailyRun.h"
#include "tests/support/FakeRunPlays.h"
#include "tests/support/Headless.h"

namespace vr::testing {
namespace {

// The same pixel size comes up with different devices in the table below, because the device alone
// decides whether the tests apply the TV margin and whether QUIT is counted.
struct TitleShape {
    int width, height;
    FormFactor device;
};

std::string describeOnTitle(const TitleShape& s) {
    const char* device = s.device == FormFactor::Tv      ? "tv"
                         : s.device == FormFactor::Phone ? "phone"
                                                         : "desktop";
    return std::to_string(s.width) + "x" + std::to_string(s.height) + " " + device;
}

// The casts drop the fraction, so this is for messages only: a width of 96.9 prints as 96, and a
// rectangle that sticks out by less than a pixel can look as if it fits.
std::string describeOnTitle(const ScreenRect& r) {
    return "[" + std::to_string(int(r.min.x)) + "," + std::to_string(int(r.min.y)) + " " +
           std::to_string(int(r.size.x)) + "x" + std::to_string(int(r.size.y)) + "]";
}

// The borders count as inside, so a rectangle that exactly fills `area` passes. A NaN coordinate
// makes a comparison false, so a broken layout fails here instead of slipping through.
bool inside(const ScreenRect& r, const ScreenRect& area) {
    return r.min.x >= area.min.x && r.min.y >= area.min.y &&
           r.min.x + r.size.x <= area.min.x + area.size.x &&
           r.min.y + r.size.y <= area.min.y + area.size.y;
}

const TitleShape kTitleShapes[] = {
    {960, 540, FormFactor::Desktop},   {960, 540, FormFactor::Phone},
    {540, 960, FormFactor::Phone},     {540, 960, FormFactor::Desktop},
    {1920, 1080, FormFactor::Desktop}, {1920, 1080, FormFactor::Tv},
    {3840, 2160, FormFactor::Tv},      {1280, 720, FormFactor::Tv},
    {1080, 2340, FormFactor::Phone},   {2340, 1080, FormFactor::Phone},
};

class TitleLayoutTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, because gathering the character box is slow. The order
    // matters: the store and the kept run are filled before the scene is loaded, so the title
    // starts with its longest texts, and the box is gathered last because it steps the loaded
    // scene.
    static void SetUpTestSuite() {
        rt = new Runtime;
        // The records at their longest show, so their panel is as large as it gets.
        rt->store().setInt("RECORDBESTLEVEL", 99);
        rt->store().setInt("RECORDOBSTACLES", 99999);
        rt->store().setInt("RECORDRUNS", 9999);
        rt->store().setInt("CURRENTLEVEL", 99);
        // A run to watch, and the daily lines at their longest.
        plays = new testing_support::FakeRunPlays(*rt);
        KeptRun daily;
        daily.result = RunResult{true, 99, 99999, 999, 99999};
        daily.kind = RunKind::Daily;
        // Dated with the current day rather than a fixed one, since this fixture leaves the
        // title's own clock in place and the run has to count as today's.
        daily.date = todayUtc();
        plays->runs.keep(daily);
        ASSERT_TRUE(testing_support::setUpHeadless(*rt, {.frameTime = 1.0 / 60.0,
                                                         .project = true,
                                                         .input = true,
                                                         .seed = 5,
                                                         .scene = "IntroScene"}));
        // The title stays up however long the gathering below runs.
        rt->scene().findByPath("AttractMode")->get<AttractMode>().Seconds = 1e9f;
        std::string error;
        // release() gives up the smart pointer's ownership; the static pointer holds the atlas
        // until TearDownTestSuite deletes it.
        font = FontAtlas::load(FontAtlas::kDefaultFont, 64, error).release();
        ASSERT_NE(font, nullptr) << error;
        // With 99 characters at 24 frames each this steps 2376 frames, about 39.6 s of title time
        // at 60 frames a second. That is why the attract mode's wait was raised above.
        characterBox = new Box(everyCharactersBox());
    }
    static void TearDownTestSuite() {
        // `plays` was built on the runtime, so it goes first.
        delete plays;
        delete rt;
        delete font;
        delete characterBox;
    }

    struct Box {
        // Starts inside out, so the first point added sets both corners. If nothing is ever added,
        // the height stays hugely negative and the height check in the viewpoint test fails.
        Vec3 lo{1e9f}, hi{-1e9f};
        void add(Vec3 p) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    };

    // The world box that holds every one of the 99 characters through its run cycle: each is
    // shown in turn and its meshes' corners are gathered over a stride of the cycle.
    static Box everyCharactersBox() {
        Scene& sc = rt->scene();
        SceneObject& holder = *sc.findByPath("Characters");
        Box box;
        for (int i = 0; i < holder.childCount(); ++i) {
            // Switches on one character and all the others off, so the frames stepped next animate
            // just that one.
            for (int j = 0; j < holder.childCount(); ++j) holder.child(j).setActive(j == i);
            // Samples are taken after the step on frames 0, 4, 8, 12, 16 and 20: six poses over
            // 0.4 s for each character.
            for (int frame = 0; frame < 24; ++frame) {
                testing_support::stepFrames(*rt, 1);
                if (frame % 4 != 0) continue;
                sc.forEachLive<MeshRenderer>([&](MeshRenderer& m) {
                    // Meshes outside the holder are scenery; taking them in would blow the box up
                    // far beyond a character.
                    if (!m.mesh || !isBelow(m.object(), holder)) return;
                    const Mat4& world = m.object().worldMatrix();
                    // The three bits of `c` choose the minimum or maximum on each axis: c = 5
                    // (binary 101) takes the largest x, the smallest y and the largest z.
                    for (int c = 0; c < 8; ++c) {
                        const Vec3 local{c & 1 ? m.mesh->boundsMax.x : m.mesh->boundsMin.x,
                                         c & 2 ? m.mesh->boundsMax.y : m.mesh->boundsMin.y,
                                         c & 4 ? m.mesh->boundsMax.z : m.mesh->boundsMin.z};
                        // The corners are transformed one by one because a turned mesh box no
                        // longer lines up with the world axes. The result is never smaller than
                        // the mesh's bounds in that pose, so it errs on the strict side.
                        box.add(Vec3(world * Vec4(local, 1)));
                    }
                });
            }
        }
        return box;
    }
    // Climbs from the parent, so a mesh at any depth counts but the holder itself does not.
    static bool isBelow(const SceneObject& o, const SceneObject& holder) {
        for (const SceneObject* p = o.parent(); p; p = p->parent())
            if (p == &holder) return true;
        return false;
    }

    // The camera's local positions: every target it draws, and points along the arcs it
    // sweeps between the outermost of them.
    static std::vector<Vec3> viewpoints(const RotatingCamera& camera) {
        // x and z both come from CameraVectors and y from CameraVectorsY, so the targets are every
        // combination of the three. The 4 x 2 x 4 = 32 corners, paired in both directions and
        // sampled at three fractions, add 32 x 32 x 3 = 3072 points on the arcs.
        std::vector<Vec3> targets, corners;
        for (float x : camera.CameraVectors)
            for (float y : camera.CameraVectorsY)
                for (float z : camera.CameraVectors) targets.push_back({x, y, z});
        // These are iterators into the camera's own list and are dereferenced below, so
        // CameraVectorsY must not be empty.
        const auto [yLo, yHi] =
            std::minmax_element(camera.CameraVectorsY.begin(), camera.CameraVectorsY.end());
        for (float x : {-1.25f, -0.5f, 0.5f, 1.25f})
            for (float y : {*yLo, *yHi})
                for (float z : {-1.25f, -0.5f, 0.5f, 1.25f}) corners.push_back({x, y, z});
        std::vector<Vec3> out = targets;
        for (Vec3 a : corners)
            for (Vec3 b : corners)
                for (float f : {0.25f, 0.5f, 0.75f}) out.push_back(easePosition(a, b, f));
        return out;
    }

    static Screen screenOf(const TitleShape& s) {
        Screen screen;
        screen.width = s.width;
        screen.height = s.height;
        screen.formFactor = s.device;
        return screen;
    }

    // The texts' panels and the live buttons on `screen`, by name.
    std::vector<std::pair<std::string, ScreenRect>> titleRects(const Screen& screen) {
        Scene& sc = rt->scene();
        const Vec2 size(float(screen.width), float(screen.height));
        std::vector<std::pair<std::string, ScreenRect>> out;
        for (const char* name : {"Title", "LevelText", "RecordsText", "DailyText"}) {
            const TextDisplay& display = sc.findByPath(name)->get<TextDisplay>();
            // An empty text would make the check of its panel worthless. It is EXPECT and not
            // ASSERT because a fatal assertion cannot be used in a function that returns a value.
            EXPECT_FALSE(display.text.empty()) << name;
            out.emplace_back(name, layoutText(*font, display, size, screenShape(screen)).panel);
        }
        for (const char* name : {"StartButton", "DailyRunButton", "RateButton", "MoreGamesButton",
                                 "WatchButton", "OptionsButton", "QuitButton"}) {
            const UiButton& b = sc.findByPath(std::string("Menu/") + name)->get<UiButton>();
            // QUIT is excused from being active here; whether its rectangle is counted depends
            // only on the form factor of `screen`, below.
            EXPECT_TRUE(b.object().activeInHierarchy() || std::string(name) == "QuitButton")
                << name;
            // The QUIT button counts only where it shows.
            if (std::string(name) == "QuitButton" && screen.formFactor != FormFactor::Desktop)
                continue;
            out.emplace_back(name, b.pixelRect(screen));
        }
        return out;
    }

    // Static because GoogleTest builds a new fixture object for each test, while these have to
    // outlive them all. The tests therefore share one scene, and what one changes in it the next
    // one sees.
    static Runtime* rt;
    static testing_support::FakeRunPlays* plays;
    static FontAtlas* font;
    static Box* characterBox;
};
Runtime* TitleLayoutTest::rt = nullptr;
testing_support::FakeRunPlays* TitleLayoutTest::plays = nullptr;
FontAtlas* TitleLayoutTest::font = nullptr;
TitleLayoutTest::Box* TitleLayoutTest::characterBox = nullptr;

TEST_F(TitleLayoutTest, TheTextsAndButtonsStayOnScreenApartAndOnATvClearOfItsEdge) {
    for (const TitleShape& s : kTitleShapes) {
        const Screen screen = screenOf(s);
        const Vec2 size(float(s.width), float(s.height));
        // A TV may crop 5 % at each edge; elsewhere the whole screen counts.
        const float margin = s.device == FormFactor::Tv ? 0.05f : 0.0f;
        // For a 1920x1080 TV this starts at 96,54 and measures 1728x972, so it ends at 1824,1026.
        const ScreenRect safe{size * margin, size * (1 - 2 * margin)};
        const auto rects = titleRects(screen);
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_TRUE(inside(rects[i].second, safe))
                << describeOnTitle(s) << " " << rects[i].first << describeOnTitle(rects[i].second)
                << " outside " << describeOnTitle(safe);
            // Starting at i + 1 takes each pair once and never compares a rectangle with itself.
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(rects[i].second.overlaps(rects[j].second))
                    << describeOnTitle(s) << " " << rects[i].first
                    << describeOnTitle(rects[i].second) << " and " << rects[j].first
                    << describeOnTitle(rects[j].second);
        }
    }
}

TEST_F(TitleLayoutTest, TheCharacterIsSeenWholeAndClearOfTheTextsAndButtonsFromEveryViewpoint) {
    Scene& sc = rt->scene();
    SceneObject& cameraObject = *sc.findByPath("CameraRig/MainCamera");
    const RotatingCamera& drift = cameraObject.get<RotatingCamera>();
    const Camera& camera = cameraObject.get<Camera>();
    // A point one unit above the player's position. It can be computed once because this test
    // steps no frames, which also keeps the drift from moving the camera set by hand below.
    const Vec3 aim = drift.ThePlayer->position() + Vec3(0, 1, 0);
    const Box box = *characterBox;
    // The box must hold a whole character: a sanity check on the gathering above.
    ASSERT_GT(box.hi.y - box.lo.y, 1.5f) << box.lo.y << " to " << box.hi.y;
    const std::vector<Vec3> views = viewpoints(drift);

    for (const TitleShape& s : kTitleShapes) {
        const Screen screen = screenOf(s);
        const Vec2 size(float(s.width), float(s.height));
        const auto rects = titleRects(screen);
        int failures = 0;
        for (Vec3 v : views) {
            cameraObject.setLocalPosition(v);
            cameraObject.lookAt(aim, kUp);
            const CameraView view(cameraObject, camera, size.x / size.y);
            Vec2 lo(1e9f), hi(-1e9f);
            bool fine = true;
            for (int c = 0; c < 8; ++c) {
                const Vec3 p{c & 1 ? box.hi.x : box.lo.x, c & 2 ? box.hi.y : box.lo.y,
                             c & 4 ? box.hi.z : box.lo.z};
                // A point behind the camera can still project to plausible screen coordinates, so
                // each corner must also lie beyond the near plane for the projection to mean
                // anything.
                fine = fine && view.depth(p) > camera.nearPlane;
                const Vec3 ndc = view.project(p);
                // Maps -1..1 to pixels and flips y, which grows downwards on screen. On 1920x1080
                // the point (0.5, 0.5) lands at 1440,270.
                const Vec2 px{(ndc.x + 1) * 0.5f * size.x, (1 - ndc.y) * 0.5f * size.y};
                lo = glm::min(lo, px);
                hi = glm::max(hi, px);
            }
            // The rectangle around the eight projected corners covers the whole box, so it is at
            // least as large as any character seen from here. Passing with it means passing with
            // each of them.
            const ScreenRect seen{lo, hi - lo};
            fine = fine && inside(seen, ScreenRect{Vec2(0), size});
            for (const auto& [name, r] : rects) fine = fine && !seen.overlaps(r);
            // Every bad viewpoint is counted, but only the first three for a shape are described,
            // to keep the output readable. The total is reported after the loop.
            if (!fine && ++failures <= 3) {
                std::string over;
                // Stays empty when the viewpoint failed for another reason, such as a corner off
                // screen or too near; the message then ends in "meets" with no names.
                for (const auto& [name, r] : rects)
                    if (seen.overlaps(r)) over += " " + name + describeOnTitle(r);
                ADD_FAILURE() << describeOnTitle(s) << " from " << v.x << "," << v.y << "," << v.z
                              << " the character" << describeOnTitle(seen) << " meets" << over;
            }
        }
        EXPECT_EQ(failures, 0) << describeOnTitle(s) << " of " << views.size() << " viewpoints";
    }
}

}  // namespace
}  // namespace vr::testing
