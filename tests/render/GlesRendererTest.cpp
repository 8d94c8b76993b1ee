// The GLES backend drawing small scenes on the offscreen driver, checked pixel by pixel.
#include "tests/render/RenderFixture.h"

#include <nlohmann/json.hpp>

#include "platform/render/OverlayPass.h"

namespace vr::test {
namespace {

TEST_F(RenderTest, SkyAtTheTopLitBoxInTheMiddleFogFarAway) {
    Graphics& g = rt.scene().graphics();
    g.skyMaterial = material({0.1f, 0.3f, 0.9f, 1}, Material::Shader::Sky);
    g.fogColor = {0.6f, 0.5f, 0.7f, 1};
    g.fogDensity = 0.02f;
    g.ambient = {0.2f, 0.2f, 0.2f, 1};
    camera({0, 0, 0});
    SceneObject& sun = scene->create("sun");
    auto& light = sun.add<Light>();
    light.kind = Light::Kind::Directional;  // shines along +z, straight onto the box's front
    light.color = {2, 2, 2, 1};             // above 1: it must not be clipped before lighting
    light.intensity = 0.25f;
    scene->start(sun);
    const Color boxColor{0.5f, 0.4f, 0.3f, 1};
    box({0, 0, 5}, material(boxColor, Material::Shader::Lit));
    box({150, 0, 600}, material({1, 1, 1, 1}, Material::Shader::Lit), Vec3(60));

    const Image img = frame();
    EXPECT_TRUE(near(img.at(kWidth / 2, 0), bytes(g.skyMaterial->color)))
        << show(img.at(kWidth / 2, 0));
    // The front face lies 4.5 units along the view.
    const Color lit = boxColor * (0.2f + 2 * 0.25f);
    const Color expected = glm::mix(g.fogColor, lit, std::exp(-0.02f * 4.5f));
    EXPECT_TRUE(near(img.at(kWidth / 2, kHeight / 2), bytes(expected)))
        << show(img.at(kWidth / 2, kHeight / 2));
    const glm::ivec2 far = pixelOf({150, 0, 570});
    EXPECT_TRUE(near(img.at(far.x, far.y), bytes(g.fogColor))) << show(img.at(far.x, far.y));
}

struct SideCase {
    const char* name;
    Vec3 cameraEuler;
    Vec3 boxPosition;
};

TEST_F(RenderTest, WorldRightShowsOnTheRightOfTheScreen) {
    // Looking along +z, +x is right; turned 90 degrees about y the camera looks along +x and
    // its right is -z.
    const SideCase cases[] = {{"facing +z", {0, 0, 0}, {2, 0, 6}},
                              {"facing +x", {0, 90, 0}, {6, 0, -2}}};
    for (const SideCase& c : cases) {
        scene = &rt.replaceScene(rt.makeScene("t"));
        camera({0, 0, 0}, c.cameraEuler);
        box(c.boxPosition, material({1, 0, 0, 1}));
        const Image img = frame();
        int left = 0, right = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (img.at(x, y).x > 200) (x < kWidth / 2 ? left : right)++;
        EXPECT_GT(right, 100) << c.name;
        EXPECT_EQ(left, 0) << c.name;
    }
}

TEST_F(RenderTest, TextureOffsetPicksOneTileOfThePalette) {
    nlohmann::json colors = nlohmann::json::array();
    for (int i = 0; i < 25; ++i) colors.push_back({0.1 + 0.2 * (i % 5), 0.1 + 0.2 * (i / 5), 0.5});
    const TextureRef atlas = makeTexture("atlas", {{"kind", "palette"}, {"colors", colors}});
    camera({0, 0, 0});
    MaterialRef shared = material({1, 1, 1, 1});
    shared->setTexture(Material::kMainTex, atlas);
    shared->setTextureScale(Material::kMainTex, Vec2(0.2f));
    auto& mr = box({0, 0, 2}, shared).get<MeshRenderer>();

    const glm::ivec2 c0 = pixelOf({-0.4f, 0.4f, 1.5f}), c1 = pixelOf({0.4f, -0.4f, 1.5f});
    const std::pair<int, int> tiles[] = {{0, 0}, {4, 0}, {0, 4}, {2, 3}, {4, 4}};
    for (auto [col, row] : tiles) {
        // The object's own copy carries the offset; the shared material keeps its own.
        mr.ownMaterial().setTextureOffset(Material::kMainTex, {0.2f * col, 0.2f * row});
        const Image img = frame();
        const glm::ivec4 expected = bytes(Color(0.1f + 0.2f * col, 0.1f + 0.2f * row, 0.5f, 1));
        for (int y = c0.y; y <= c1.y; y += 8)
            for (int x = c0.x; x <= c1.x; x += 8)
                ASSERT_TRUE(near(img.at(x, y), expected))
                    << "tile " << col << ", " << row << " at " << x << ", " << y << ": "
                    << show(img.at(x, y));
    }
    EXPECT_EQ(shared->textureOffset(Material::kMainTex), Vec2(0));
}

// The mean row of the pixels brighter than mid-grey; -1 when there are none.
float brightRow(const Image& img) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.at(x, y).x > 128) sum += y, ++n;
    return n ? float(sum / n) : -1.0f;
}

TEST_F(RenderTest, CurvatureBendsFarObjectsDownOnlyForCurvedMaterials) {
    Graphics& g = rt.scene().graphics();
    const int id = g.properties.id("_Curvature");
    g.fogColor = {0, 0, 0, 1};
    camera({0, 0, 0});
    MaterialRef white = material({1, 1, 1, 1});
    SceneObject& far = box({0, 0, 100}, white, Vec3(4));
    const float flat = brightRow(frame());
    ASSERT_NEAR(flat, kHeight / 2.0f, 1.0f);

    g.setGlobalVector(id, {0, 0.001f, 0, 0});
    // 0.001 * 98^2 = 9.6 units lower at the front face.
    const float expected = float(pixelOf({0, -0.001f * 98 * 98, 98}).y);
    EXPECT_NEAR(brightRow(frame()), expected, 2.0f);
    EXPECT_GT(expected, flat + 10);

    far.get<MeshRenderer>().ownMaterial().curved = false;
    EXPECT_NEAR(brightRow(frame()), flat, 0.5f);
}

// The first column right of the middle where row y changes between dark and light: where a
// vertical grid line crosses that row.
int lineRightOfMiddle(const Image& img, int y) {
    for (int x = img.width / 2 + 1; x < img.width; ++x)
        if ((img.at(x, y).x > 127) != (img.at(x - 1, y).x > 127)) return x;
    return img.width;
}

// Width of the grid cell under the middle of the picture.
int middleCellWidth(const Image& img) {
    const int y = img.height / 2;
    int left = img.width / 2;
    while (left > 0 && (img.at(left - 1, y).x > 127) == (img.at(img.width / 2, y).x > 127)) --left;
    return lineRightOfMiddle(img, y) - left;
}

TEST_F(RenderTest, LensDistortionZeroLeavesTheGridAloneAndTwoBendsIt) {
    camera({0, 0, 0});
    const TextureRef checker =
        makeTexture("grid", {{"kind", "checker"}, {"cells", 15}, {"width", 60}, {"height", 60}});
    MaterialRef grid = material({1, 1, 1, 1});
    grid->setTexture(Material::kMainTex, checker);
    // The lens bends vertices, so the picture is cut as finely as the world's meshes are: a
    // plane of 64 x 64 cells stood up to face the camera.
    SceneObject& wall = box({0, 0, 10}, grid, Vec3(24, 1, 14));
    wall.get<MeshRenderer>().mesh = makeMesh("wall", {{"kind", "plane"}, {"segments", 64}});
    wall.setLocalRotation(quatFromEuler({-90, 0, 0}));
    const Image plain = frame();

    auto& lens = cameraObject->add<LensDistortion>();
    lens.amount = 0;
    const Image zero = frame();
    EXPECT_EQ(zero.rgba, plain.rgba);

    lens.amount = 0.3f;
    const Image subtle = frame();
    // Bent on the way, with no pass over the finished picture.
    EXPECT_FALSE(renderer->lastFrame().postPass);
    lens.amount = 2;
    const Image strong = frame();
    EXPECT_NE(strong.rgba, plain.rgba);
    // The middle stays where it is; the further out, the more the picture is pulled in.
    EXPECT_EQ(strong.at(kWidth / 2, kHeight / 2), plain.at(kWidth / 2, kHeight / 2));
    // Straight grid lines stay straight at 0 and bow at 2.
    const int top = 2;
    EXPECT_NEAR(lineRightOfMiddle(plain, kHeight / 2), lineRightOfMiddle(plain, top), 1);
    EXPECT_GT(std::abs(lineRightOfMiddle(strong, kHeight / 2) - lineRightOfMiddle(strong, top)), 2);
    // The middle is magnified by 1 + amount / 2: slightly at 0.3, twice at 2.
    const float w0 = float(middleCellWidth(plain));
    EXPECT_NEAR(float(middleCellWidth(subtle)) / w0, 1.15f, 0.08f);
    EXPECT_NEAR(float(middleCellWidth(strong)) / w0, 2.0f, 0.15f);
}

TEST_F(RenderTest, AWindowWithoutADepthBufferGetsTheSamePictureThroughTheTarget) {
    camera({0, 0, 0});
    // Two boxes through each other: only the depth test tells which one shows where.
    box({0, 0, 8}, material({0.9f, 0.2f, 0.1f, 1}), {4, 2, 1});
    box({0, 0, 8}, material({0.1f, 0.3f, 0.9f, 1}), {2, 3, 3})
        .setLocalRotation(quatFromEuler({0, 45, 0}));
    const Image withDepth = frame();
    EXPECT_FALSE(renderer->lastFrame().postPass);

    WindowDef def;
    def.width = kWidth;
    def.height = kHeight;
    def.vsync = false;
    def.hidden = true;
    def.depthBuffer = false;
    std::string error;
    auto bare = GlesWindow::open(def, error);
    ASSERT_TRUE(bare) << error;
    ASSERT_FALSE(bare->hasDepthBuffer());
    auto bareRenderer = GlesRenderer::create(*bare, error);
    ASSERT_TRUE(bareRenderer) << error;
    bareRenderer->draw(rt.renderFrame());
    const Image without = bareRenderer->readFrame();
    EXPECT_TRUE(bareRenderer->lastFrame().postPass);
    ASSERT_EQ(without.rgba.size(), withDepth.rgba.size());
    int worst = 0;
    for (size_t i = 0; i < without.rgba.size(); ++i)
        worst = std::max(worst, std::abs(int(without.rgba[i]) - int(withDepth.rgba[i])));
    EXPECT_LE(worst, 1);
    bareRenderer.reset();
    bare.reset();
    window->makeCurrent();
}

// A large white text in the top left corner, as the HUD's power text sits.
TextDisplay& powerText(Scene& scene) {
    SceneObject& o = scene.create("text");
    auto& text = o.add<TextDisplay>();
    text.text = "Power: 120";
    text.size = 60;
    text.color = {1, 1, 1, 1};
    text.place.anchor = {0, 0};
    text.place.offset = {20, 20};
    scene.start(o);
    return text;
}

TEST_F(RenderTest, TextShowsInsideItsPanel) {
    Graphics& g = rt.scene().graphics();
    g.skyMaterial = material({0.9f, 0.9f, 0.2f, 1}, Material::Shader::Sky);
    camera({0, 0, 0});
    TextDisplay& text = powerText(*scene);

    const Image img = frame();
    const TextLayout layout = layoutText(renderer->font(), text, {float(kWidth), float(kHeight)});
    const glm::ivec4 sky = bytes(g.skyMaterial->color);
    const glm::ivec4 panel =
        bytes(glm::mix(g.skyMaterial->color, Color(0, 0, 0, 1), text.panelColor.w));
    int textPixels = 0, outsideChanged = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Vec2 p(x + 0.5f, y + 0.5f);
            const glm::u8vec4 px = img.at(x, y);
            if (layout.panel.contains(p)) {
                if (px.x > 200 && px.y > 200 && px.z > 200) ++textPixels;
            } else if (!layout.panel.contains(p - Vec2(1)) && !layout.panel.contains(p + Vec2(1))) {
                if (!near(px, sky)) ++outsideChanged;
            }
        }
    }
    EXPECT_GT(textPixels, 60);
    EXPECT_EQ(outsideChanged, 0);
    const glm::ivec2 corner(layout.panel.min + Vec2(2));
    EXPECT_TRUE(near(img.at(corner.x, corner.y), panel)) << show(img.at(corner.x, corner.y));
    // The panel sits where the anchor and the offset, scaled from 540 rows, put it.
    EXPECT_NEAR(layout.panel.min.x, 20 * kHeight / 540.0f, 1e-3f);
}

TEST_F(RenderTest, OwnMaterialCopiesShareOneInstancedDrawAndUnseenObjectsAreCulled) {
    camera({0, 0, 0});
    MaterialRef shared = material({1, 1, 1, 1}, Material::Shader::Lit);
    for (int i = 0; i < 40; ++i) {
        SceneObject& o = box({float(i % 8) - 3.5f, float(i / 8) - 2.0f, 12}, shared, Vec3(0.5f));
        o.get<MeshRenderer>().ownMaterial().color = {0.1f * float(i % 10), 0.5f, 0.5f, 1};
    }
    box({0, 0, -10}, shared);  // behind the camera
    SceneObject& inactive = box({0, 0, 8}, shared);
    inactive.setActive(false);
    frame();
    const auto& stats = renderer->lastFrame();
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.instances, 40);
    EXPECT_EQ(stats.culled, 1);
}

TEST_F(RenderTest, LowerResolutionIsScaledToFillTheWindow) {
    camera({0, 0, 0});
    box({0, 0, 3}, material({0, 1, 0, 1}));
    const Image full = frame();
    rt.screen().setResolution(kWidth / 2, kHeight / 2, true);
    const Image half = frame();
    EXPECT_EQ(renderer->lastFrame().targetWidth, kWidth / 2);
    EXPECT_EQ(renderer->lastFrame().targetHeight, kHeight / 2);
    EXPECT_TRUE(renderer->lastFrame().postPass);
    EXPECT_EQ(half.width, kWidth);
    EXPECT_FALSE(window->isFullscreen());
    EXPECT_FLOAT_EQ(cameraObject->get<Camera>().aspect, float(kWidth) / kHeight);
    // The box covers the same part of the window at either resolution.
    int differing = 0;
    for (int y = 0; y < kHeight; y += 3)
        for (int x = 0; x < kWidth; x += 3)
            if ((full.at(x, y).y > 128) != (half.at(x, y).y > 128)) ++differing;
    EXPECT_LT(differing, 40);
}

TEST_F(RenderTest, TheRenderScaleShrinksThePictureButNotTheTextsOverIt) {
    Graphics& g = rt.scene().graphics();
    g.skyMaterial = material({0.2f, 0.3f, 0.8f, 1}, Material::Shader::Sky);
    camera({0, 0, 0});
    powerText(*scene);
    const Image full = frame();
    struct Case {
        int capWidth;  // 0: no cap
        float scale;
        int expectWidth, expectHeight;
    };
    for (const Case& c :
         {Case{0, 0.5f, kWidth / 2, kHeight / 2}, Case{0, 0.75f, 240, 135},
          Case{kWidth / 2, 0.75f, 120, 68}, Case{kWidth / 2, 1.0f, kWidth / 2, kHeight / 2}}) {
        SCOPED_TRACE(std::to_string(c.capWidth) + " " + std::to_string(c.scale));
        rt.screen().renderWidth = rt.screen().renderHeight = 0;
        if (c.capWidth) rt.screen().setResolution(c.capWidth, c.capWidth * kHeight / kWidth, true);
        rt.screen().renderScale = c.scale;
        const Image scaled = frame();
        EXPECT_EQ(renderer->lastFrame().targetWidth, c.expectWidth);
        EXPECT_EQ(renderer->lastFrame().targetHeight, c.expectHeight);
        ASSERT_EQ(scaled.width, kWidth);
        // The sky is one colour however small it is drawn; the text is drawn over it at the
        // window's own size, so every pixel of it is as sharp as before.
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (!near(scaled.at(x, y), glm::ivec4(full.at(x, y)), 2)) ++differing;
        EXPECT_EQ(differing, 0);
    }
}

// Pixels of the green channel strictly between dark and bright, and the channel's sum.
struct EdgeCount {
    int between = 0;
    long sum = 0;
};
EdgeCount greenEdges(const Image& img) {
    EdgeCount c;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const int g = img.at(x, y).y;
            c.sum += g;
            if (g > 2 && g < 253) ++c.between;
        }
    return c;
}

TEST_F(RenderTest, ScaledPictureIsFilteredAndEdgeSmoothingSoftensOnlyItsEdges) {
    // A box turned about the view axis: long diagonal edges, green on black, drawn at half the
    // window's size and scaled up.
    Graphics& g = rt.scene().graphics();
    g.fogColor = {0, 0, 0, 1};
    camera({0, 0, 0});
    SceneObject& o = box({0, 0, 4}, material({0, 1, 0, 1}), Vec3(2.2f, 1.2f, 1));
    o.setLocalRotation(quatFromEuler({0, 0, 25}));
    rt.screen().setResolution(kWidth / 2, kHeight / 2, true);
    const bool was = renderer->edgeSmoothing;
    renderer->edgeSmoothing = false;
    const EdgeCount plain = greenEdges(frame());
    renderer->edgeSmoothing = true;
    const EdgeCount smooth = greenEdges(frame());
    renderer->edgeSmoothing = was;
    // Linear filtering alone leaves in-between pixels along the scaled edges...
    EXPECT_GT(plain.between, 100);
    // ...smoothing adds more along them, and leaves the picture as bright as it was.
    EXPECT_GT(smooth.between, plain.between + plain.between / 5);
    EXPECT_NEAR(double(smooth.sum), double(plain.sum), 0.03 * double(plain.sum));
}

TEST_F(RenderTest, TrailDrawsARibbonInItsStartColourBehindTheObject) {
    camera({0, 0, 0});
    SceneObject& o = scene->create("bullet");
    auto& trail = o.add<Trail>();
    trail.startColor = {1, 0, 0, 1};
    trail.endColor = {1, 0, 0, 1};
    trail.width = 0.5f;
    trail.time = 10;
    scene->start(o);
    rt.clock().setFixedFrameTime(0.1);
    for (int i = 0; i <= 10; ++i) {
        o.setLocalPosition({-2.0f + 0.4f * float(i), 0, 8});
        rt.step(0.1);
        frame();
    }
    const Image img = frame();
    const glm::ivec2 mid = pixelOf({0, 0, 8});
    EXPECT_TRUE(near(img.at(mid.x, mid.y), bytes(trail.startColor), 3))
        << show(img.at(mid.x, mid.y));
    const glm::ivec2 beyond = pixelOf({3, 0, 8});
    EXPECT_FALSE(near(img.at(beyond.x, beyond.y), bytes(trail.startColor), 60));
}

TEST_F(RenderTest, DrawingOnlyReadsTheScene) {
    camera({0, 0, 0});
    const glm::ivec4 green = bytes({0, 1, 0, 1});
    box({2, 1, 8}, material({0, 1, 0, 1}));
    SceneObject& spark = scene->create("spark");
    spark.setLocalPosition({-1, 0, 6});
    auto& particles = spark.add<Particles>();
    particles.lifetime = 10;
    auto& trail = spark.add<Trail>();
    trail.time = 10;
    scene->start(spark);
    rt.clock().setFixedFrameTime(0.1);
    rt.step(0.1);
    spark.setLocalPosition({1, 0, 6});
    rt.step(0.1);
    ASSERT_FALSE(particles.live.empty());
    const std::vector<Particles::Particle> sparks = particles.live;
    const size_t points = trail.points.size();
    // A stale aspect on the camera: the picture keeps the shape of the window all the same.
    Camera& cam = cameraObject->get<Camera>();
    cam.aspect = 1;

    const Image first = frame();
    const Image second = frame();
    EXPECT_EQ(first.rgba, second.rgba);
    ASSERT_EQ(particles.live.size(), sparks.size());
    for (size_t i = 0; i < sparks.size(); ++i) EXPECT_EQ(particles.live[i].age, sparks[i].age);
    EXPECT_EQ(trail.points.size(), points);
    EXPECT_EQ(cam.aspect, 1);
    const glm::ivec2 face = pixelOf({2, 1, 7.5f});
    EXPECT_TRUE(near(first.at(face.x, face.y), green)) << show(first.at(face.x, face.y));
}

TEST_F(RenderTest, TheNearestPointLightsLightOpaqueAndTransparentMeshesAlike) {
    camera({0, 0, 0});
    // More lights than the shader takes, enabled before the one that matters; none of them
    // reaches the boxes.
    for (int i = 0; i < 12; ++i) {
        SceneObject& o = scene->create("far");
        o.setLocalPosition({float(i), 0, -60});
        auto& far = o.add<Light>();
        far.range = 1;
        scene->start(o);
    }
    SceneObject& lamp = scene->create("lamp");
    lamp.setLocalPosition({0, 0, 3});
    lamp.add<Light>().range = 10;
    scene->start(lamp);
    box({-1, 0, 5}, material({1, 1, 1, 1}, Material::Shader::Lit));
    box({1, 0, 5}, material({1, 1, 1, 1}, Material::Shader::Transparent));

    const Image img = frame();
    for (Vec3 face : {Vec3(-1, 0, 4.5f), Vec3(1, 0, 4.5f)}) {
        const glm::ivec2 at = pixelOf(face);
        EXPECT_GT(img.at(at.x, at.y).x, 80) << face.x << ": " << show(img.at(at.x, at.y));
    }
}

TEST_F(RenderTest, EachBatchGetsThePointLightsThatReachAnyOfItsInstances) {
    // Two lamps with short ranges: one beside a box of a batch whose other box is far off, one
    // whose reach ends inside a wide box's end, well short of its centre.
    camera({0, 0, 0});
    MaterialRef white = material({1, 1, 1, 1}, Material::Shader::Lit);
    box({-2, 0, 6}, white);
    box({30, 0, 80}, white);
    box({2, 0, 6}, material({1, 1, 1, 1}, Material::Shader::Lit), {3, 1, 1});
    // 2.59 from the wide box's centre, 1.17 from the corners of its front face's right end.
    for (Vec3 at : {Vec3(-2, 0, 4.6f), Vec3(4.3f, 0, 4.8f)}) lamp(at, 2.5f, 4);
    const Image img = frame();
    struct Case {
        const char* name;
        Vec3 face;
        bool lit;
    } cases[] = {{"the box beside its lamp", {-2, 0, 5.5f}, true},
                 {"the wide box's end by the lamp", {3.2f, 0, 5.5f}, true},
                 {"the wide box's other end", {0.6f, 0, 5.5f}, false}};
    for (const Case& c : cases) {
        const glm::ivec2 at = pixelOf(c.face);
        const int red = img.at(at.x, at.y).x;
        EXPECT_TRUE(c.lit ? red > 60 : red < 20) << c.name << ": " << show(img.at(at.x, at.y));
    }
}

// Flat-coloured and textured batches draw with programs of their own; one lamp reaching both
// must light both, the one drawn second too.
TEST_F(RenderTest, OneLampLightsFlatAndTexturedBatchesAlike) {
    camera({0, 0, 0});
    MaterialRef textured = material({1, 1, 1, 1}, Material::Shader::Lit);
    textured->setTexture(Material::kMainTex, makeTexture("t", {{"kind", "solid"}}));
    box({-1.2f, 0, 5.8f}, material({1, 1, 1, 1}, Material::Shader::Lit));
    box({1.2f, 0, 6.2f}, textured);
    lamp({0, 0, 4.6f}, 3, 4);
    const Image img = frame();
    for (const Vec3 face : {Vec3(-1.2f, 0, 5.3f), Vec3(1.2f, 0, 5.7f)}) {
        const glm::ivec2 at = pixelOf(face);
        EXPECT_GT(img.at(at.x, at.y).x, 60)
            << "box at " << face.x << ": " << show(img.at(at.x, at.y));
    }
}

// Batches a lamp reaches and batches it does not draw with different programs, taking turns
// near to far within one pass; each must draw from where the camera is now.
TEST_F(RenderTest, LampLitAndPlainBatchesTakeTurnsInOnePassAsTheCameraMoves) {
    rt.scene().graphics().ambient = {0.5f, 0.5f, 0.5f, 1};
    SceneObject& cam = camera({0, 0, 0});
    // Three batches (the texture is part of a batch's key), white however they are textured.
    auto white = [&](const char* name) {
        MaterialRef m = material({1, 1, 1, 1}, Material::Shader::Lit);
        if (name) m->setTexture(Material::kMainTex, makeTexture(name, {{"kind", "solid"}}));
        return m;
    };
    box({-3, 0, 5}, white(nullptr));
    box({0, 0, 6}, white("a"));
    box({3, 0, 7}, white("b"));
    lamp({0, 0, 4.6f}, 1.5f, 6);
    for (const Vec3 eye : {Vec3(0), Vec3(1.5f, 0.8f, -1), Vec3(-1.5f, -0.5f, 0.5f)}) {
        cam.setLocalPosition(eye);
        const Image img = frame();
        struct Case {
            Vec3 face;
            bool lit;
        } cases[] = {{{-3, 0, 4.5f}, false}, {{0, 0, 5.5f}, true}, {{3, 0, 6.5f}, false}};
        for (const Case& c : cases) {
            const glm::ivec2 at = pixelOf(c.face);
            const glm::u8vec4 p = img.at(at.x, at.y);
            EXPECT_TRUE(c.lit ? p.x > 150 : near(p, bytes(Color(0.5f, 0.5f, 0.5f, 1)), 2))
                << "camera at " << eye.x << " " << eye.y << ", box at " << c.face.x << ": "
                << show(p);
        }
    }
}

TEST_F(RenderTest, ScreenImagesDrawByLayerThenInTheOrderTheyWereEnabled) {
    auto image = [&](Color color, int layer) -> SceneObject& {
        SceneObject& o = scene->create("image");
        auto& img = o.add<ScreenImage>();
        img.color = color;
        img.layer = layer;
        scene->start(o);
        return o;
    };
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 1, 0, 1};
    SceneObject& top = image(red, 1);
    image(blue, 0);
    SceneObject& later = image(green, 1);
    auto middle = [&] { return frame().at(kWidth / 2, kHeight / 2); };
    EXPECT_TRUE(near(middle(), bytes(green))) << show(middle());
    later.setActive(false);
    EXPECT_TRUE(near(middle(), bytes(red))) << show(middle());
    later.setActive(true);
    top.setActive(false);
    top.setActive(true);  // enabled again, so now after the green one
    EXPECT_TRUE(near(middle(), bytes(red))) << show(middle());
    top.setActive(false);
    later.setActive(false);
    EXPECT_TRUE(near(middle(), bytes(blue))) << show(middle());
}

TEST_F(RenderTest, LoadingScreenCoversThePictureWithAProgressBar) {
    camera({0, 0, 0});
    box({0, 0, 3}, material({1, 1, 1, 1}), Vec3(4));
    ASSERT_TRUE(rt.requestSceneLoad("Elsewhere"));
    const Image img = frame();
    // The white box is hidden under the dark panel.
    EXPECT_LT(img.at(kWidth / 2, kHeight / 4).x, 40);
}

}  // namespace
}  // namespace vr::test

namespace vr::test {

// The warm-up draws into buffers the frames draw over; a frame after it, with the post pass or
// without, is the same picture as before it.
TEST_F(RenderTest, WarmUpLeavesNoMarkOnTheNextFrames) {
    Graphics& g = rt.scene().graphics();
    g.skyMaterial = material({0.3f, 0.5f, 0.9f, 1}, Material::Shader::Sky);
    camera({0, 0, 0});
    const TextureRef checker =
        makeTexture("grid", {{"kind", "checker"}, {"cells", 4}, {"width", 16}, {"height", 16}});
    MaterialRef grid = material({1, 1, 1, 1}, Material::Shader::Lit);
    grid->setTexture(Material::kMainTex, checker);
    box({1, 0, 8}, grid);
    box({-1, 0, 6}, material({1, 1, 1, 0.5f}, Material::Shader::Transparent));
    // A lamp on both boxes: the frames after the warm-up's first do the lamp-lit meshes'.
    SceneObject& lamp = scene->create("lamp");
    lamp.setLocalPosition({0, 0, 5});
    lamp.add<Light>().range = 6;
    scene->start(lamp);
    SceneObject& o = scene->create("text");
    o.add<TextDisplay>().text = "Score 12";
    scene->start(o);
    auto& distortion = cameraObject->add<LensDistortion>();
    for (const float lens : {0.0f, 0.4f}) {
        distortion.amount = lens;
        const Image before = frame();
        renderer->warmUp();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // The frames after the first warm up the rest, one step a frame.
        for (int i = 0; i < 6; ++i) {
            const Image after = frame();
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            EXPECT_EQ(after.rgba, before.rgba) << "lens " << lens << ", frame " << i;
        }
    }
}

}  // namespace vr::test
