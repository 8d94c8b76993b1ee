// Draws the browser build's icons from the game's own generated content, so no picture is kept
// in the repository: one of the runners the character generator makes, with a ball beside it,
// on a sky gradient, each made by the content's mesh and texture generators. A small software
// rasteriser draws them (no window or GPU is needed at build time) and stb writes the PNGs.
//
//   volley-icons OUT_DIR [CHARACTER_INDEX]
//
// writes icon-192.png, icon-512.png, icon-maskable-512.png (the picture inside the middle 80 %,
// which is all a launcher's mask is sure to show) and favicon-32.png.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "platform/app/Runtime.h"
#include "platform/content/ComponentParsers.h"
#include "platform/content/ContentError.h"
#include "platform/content/MeshData.h"
#include "platform/content/TextureData.h"

namespace {

using vr::Color;
using vr::Json;
using vr::Mat4;
using vr::Vec2;
using vr::Vec3;

// One triangle as the camera sees it: x and y in picture units, z larger when nearer.
struct Triangle {
    Vec3 p[3];
    Vec2 uv[3];
    Color tint;
    float light = 1;
    const vr::TextureData* texture = nullptr;
};

// The icon's view: turned a little to the side and seen slightly from above, so the runner
// reads as a solid figure and not a flat front.
Mat4 viewTurn() {
    return Mat4(vr::quatFromEuler({12, 25, 0}));
}

Vec3 readVec3(const Json& v, float dflt) {
    if (v.is_number()) return Vec3(v.get<float>());
    if (v.is_array() && v.size() == 3)
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return Vec3(dflt);
}

void addMesh(const vr::MeshData& mesh, const Mat4& model, Color tint,
             const vr::TextureData* texture, std::vector<Triangle>& out) {
    const Mat4 toView = viewTurn() * model;
    const glm::mat3 normalTurn = glm::transpose(glm::inverse(glm::mat3(toView)));
    const Vec3 light = glm::normalize(Vec3(-0.4f, 0.8f, 0.45f));
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        Triangle t;
        t.tint = tint;
        t.texture = texture;
        for (int k = 0; k < 3; ++k) {
            const uint16_t v = mesh.indices[i + size_t(k)];
            const Vec3 p = Vec3(toView * glm::vec4(mesh.positions[v], 1));
            // The camera looks along -z: its right is the world's -x.
            t.p[k] = {-p.x, p.y, p.z};
            t.uv[k] = mesh.uvs.empty() ? Vec2(0) : mesh.uvs[v];
        }
        const Vec3 n = glm::normalize(normalTurn * mesh.normals[mesh.indices[i]]);
        t.light = 0.5f + 0.6f * std::max(0.0f, glm::dot(n, light));
        out.push_back(t);
    }
}

// Walks a generated object description: each node's position, rotation and scale, and the
// built-in mesh and tint of each mesh renderer.
void addObject(const Json& desc, const Mat4& parent, std::vector<Triangle>& out) {
    const Vec3 position = readVec3(desc.value("position", Json()), 0);
    const Vec3 rotation = readVec3(desc.value("rotation", Json()), 0);
    const Vec3 scale = readVec3(desc.value("scale", Json()), 1);
    const Mat4 model = parent * vr::composeTransform(position, vr::quatFromEuler(rotation), scale);
    for (const Json& c : desc.value("components", Json::array())) {
        if (c.value("type", "") != "MeshRenderer") continue;
        const vr::MeshDataRef mesh = vr::builtinMesh(c.value("mesh", ""));
        if (!mesh) throw std::runtime_error("no built-in mesh " + c.value("mesh", std::string()));
        Color tint(1);
        if (c.contains("color")) tint = vr::parseColor(c["color"], "icon", "/color");
        addMesh(*mesh, model, tint, nullptr, out);
    }
    for (const Json& child : desc.value("children", Json::array())) addObject(child, model, out);
}

struct Picture {
    int size;
    std::vector<Color> color;
    std::vector<float> depth;
};

float edge(Vec2 a, Vec2 b, Vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

void fill(Picture& pic, const Triangle& t, Vec2 lo, float unit) {
    Vec2 s[3];
    for (int k = 0; k < 3; ++k)
        s[k] = {(t.p[k].x - lo.x) * unit, float(pic.size) - (t.p[k].y - lo.y) * unit};
    const float area = edge(s[0], s[1], s[2]);
    if (std::abs(area) < 1e-9f) return;
    const int x0 = std::max(0, int(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    const int x1 = std::min(pic.size - 1, int(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    const int y0 = std::max(0, int(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    const int y1 = std::min(pic.size - 1, int(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
            const float w0 = edge(s[1], s[2], p) / area, w1 = edge(s[2], s[0], p) / area;
            const float w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            const float z = w0 * t.p[0].z + w1 * t.p[1].z + w2 * t.p[2].z;
            const size_t at = size_t(y) * size_t(pic.size) + size_t(x);
            if (z <= pic.depth[at]) continue;
            pic.depth[at] = z;
            Color c = t.tint;
            if (t.texture)
                c *= vr::sampleTexture(*t.texture, w0 * t.uv[0] + w1 * t.uv[1] + w2 * t.uv[2]);
            pic.color[at] = Color(Vec3(c) * t.light, 1);
        }
    }
}

// Draws the triangles into a square of `size` pixels, the figure filling `share` of its height
// and centred, over the sky; `samples` per side are averaged into each pixel for smooth edges.
std::vector<uint8_t> draw(const std::vector<Triangle>& tris, const vr::TextureData& sky, int size,
                          float share) {
    constexpr int samples = 4;
    Vec2 lo(1e9f), hi(-1e9f);
    for (const Triangle& t : tris)
        for (const Vec3& p : t.p) {
            lo = glm::min(lo, Vec2(p));
            hi = glm::max(hi, Vec2(p));
        }
    const float extent = std::max(hi.x - lo.x, hi.y - lo.y) / share;
    const Vec2 centre = (lo + hi) * 0.5f;
    const Vec2 corner = centre - Vec2(extent * 0.5f);
    Picture pic{size * samples, {}, {}};
    pic.color.resize(size_t(pic.size) * size_t(pic.size));
    pic.depth.assign(pic.color.size(), -1e9f);
    for (int y = 0; y < pic.size; ++y)
        for (int x = 0; x < pic.size; ++x)
            pic.color[size_t(y) * size_t(pic.size) + size_t(x)] =
                vr::sampleTexture(sky, {0.5f, 1.0f - (float(y) + 0.5f) / float(pic.size)});
    const float unit = float(pic.size) / extent;
    for (const Triangle& t : tris) fill(pic, t, corner, unit);

    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Color sum(0);
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                    sum += pic.color[size_t(y * samples + sy) * size_t(pic.size) +
                                     size_t(x * samples + sx)];
            sum /= float(samples * samples);
            for (int k = 0; k < 4; ++k)
                rgba[(size_t(y) * size_t(size) + size_t(x)) * 4 + size_t(k)] =
                    uint8_t(std::lround(std::clamp(sum[k], 0.0f, 1.0f) * 255));
        }
    }
    return rgba;
}

void write(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int size) {
    if (!stbi_write_png(file.c_str(), size, size, 4, rgba.data(), size * 4))
        throw std::runtime_error("could not write " + file.string());
    std::printf("volley-icons: wrote %s\n", file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: volley-icons OUT_DIR [CHARACTER_INDEX]\n");
        return 2;
    }
    try {
        const std::filesystem::path out = argv[1];
        const int index = argc > 2 ? std::stoi(argv[2]) : 0;
        std::filesystem::create_directories(out);

        vr::Runtime rt;
        const vr::ContentGenerator* characters = vr::ContentGenerators::global().find("characters");
        if (!characters) throw std::runtime_error("the character generator is not linked in");
        const Json params = {{"count", index + 1}};
        vr::JsonReader reader(params, "icon", "");
        vr::ContentContext ctx(rt.content(), "icon");
        Json runner;  // the last one made is the one asked for
        (*characters)(reader, ctx, [&runner](Json made) { runner = std::move(made); });

        std::vector<Triangle> tris;
        addObject(runner, Mat4(1), tris);
        // The ball, up by the runner's head and a little in front, panelled like a volleyball.
        const vr::TextureDataRef panels =
            vr::makeTexture("IconBall", {{"kind", "stripes"},
                                         {"colors", {"#f7f3e8", "#f2c230", "#f7f3e8", "#2b66c9"}},
                                         {"count", 8},
                                         {"direction", "vertical"}});
        const vr::MeshDataRef ball =
            vr::makeMesh("IconBall", {{"kind", "sphere"}, {"segments", 24}, {"rings", 16}});
        addMesh(
            *ball,
            vr::composeTransform({0.62f, 1.95f, 0.1f}, vr::quatFromEuler({20, 0, 30}), Vec3(0.42f)),
            Color(1), panels.get(), tris);

        const vr::TextureDataRef sky = vr::makeTexture("IconSky", {{"kind", "gradient"},
                                                                   {"width", 1},
                                                                   {"height", 256},
                                                                   {"top", "#3aa0e8"},
                                                                   {"bottom", "#c8ecff"}});

        write(out / "icon-192.png", draw(tris, *sky, 192, 0.86f), 192);
        write(out / "icon-512.png", draw(tris, *sky, 512, 0.86f), 512);
        write(out / "icon-maskable-512.png", draw(tris, *sky, 512, 0.62f), 512);
        write(out / "favicon-32.png", draw(tris, *sky, 32, 0.94f), 32);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "volley-icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
