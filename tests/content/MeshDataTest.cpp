/*
 * Checks the meshes that makeMesh() builds from JSON parameters: their size, shape, winding,
 * texture coordinates and the errors for bad input. The geometric tests unpack the index buffer
 * into separate triangles with trianglesOf() and judge those, so they don't depend on the order in
 * which a mesh stores its vertices. expectFacesOut() looks at triangles one at a time and
 * expectClosed() at how they meet; a solid has to pass both. The remaining tests compare counts,
 * bounds and positions, or the file, path and message of a ContentError.
 */
#include "platform/content/MeshData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "platform/content/ContentError.h"

namespace vr {
namespace {

using nlohmann::json;

// A triangle with its corner data copied out of the mesh: positions, normals and texture
// coordinates, in winding order. trianglesOf() fills it by position, so the order of the fields
// matters.
struct Triangle {
    Vec3 a, b, c;
    Vec3 na, nb, nc;
    Vec2 ua, ub, uc;
    Vec3 centroid() const { return (a + b + c) / 3.0f; }
};

// The limits count triangles, not indices, and end is one past the last. The default end is cut
// down to the size of the mesh, and a first beyond it gives an empty list.
std::vector<Triangle> trianglesOf(const MeshData& m, size_t first = 0, size_t end = SIZE_MAX) {
    std::vector<Triangle> out;
    for (size_t t = first; t < std::min(end, m.indices.size() / 3); ++t) {
        const uint16_t i = m.indices[3 * t], j = m.indices[3 * t + 1], k = m.indices[3 * t + 2];
        out.push_back({m.positions[i], m.positions[j], m.positions[k], m.normals[i], m.normals[j],
                       m.normals[k], m.uvs[i], m.uvs[j], m.uvs[k]});
    }
    return out;
}

// Measures the distance between the points, not the difference by component. A NaN makes the
// comparison false, so broken values fail the checks built on this.
bool near(Vec3 a, Vec3 b, float eps = 1e-4f) {
    return glm::length(a - b) < eps;
}

// Flat, unit, outward normals that agree with the winding: glm::cross(b - a, c - a) points into
// the solid, so the stored normal must be its opposite. `reference` gives a point inside the
// solid behind each face.
template <typename Reference>
void expectFacesOut(const std::vector<Triangle>& tris, Reference reference,
                    const std::string& what) {
    // Without this an empty mesh would pass, as the loop would have nothing to check.
    ASSERT_FALSE(tris.empty()) << what;
    for (size_t t = 0; t < tris.size(); ++t) {
        const Triangle& tri = tris[t];
        SCOPED_TRACE(what + ", triangle " + std::to_string(t));
        EXPECT_NEAR(glm::length(tri.na), 1.0f, 1e-4f);
        // Equal normals at all three corners mean flat shading, so corners of differently turned
        // faces can't share a vertex even where they share a position.
        EXPECT_TRUE(near(tri.na, tri.nb) && near(tri.na, tri.nc)) << "not flat";
        // The line from the inner point to the middle of the face must run the same way as the
        // normal. For a unit box and its face at x = 0.5 that is 0.5 along a normal of (1, 0, 0),
        // which gives 0.5.
        EXPECT_GT(glm::dot(tri.na, tri.centroid() - reference(tri.centroid())), 0.0f) << "faces in";
        // With a = (0, 0, 0), b = (1, 0, 0) and c = (0, 1, 0) the cross product is +z, so the
        // stored normal has to be -z. A triangle without area gives a zero vector here, which
        // normalizes to NaN and fails the check.
        const Vec3 inward = glm::normalize(glm::cross(tri.b - tri.a, tri.c - tri.a));
        EXPECT_TRUE(near(tri.na, -inward, 1e-3f)) << "normal disagrees with the winding";
    }
}

// Every edge is met once in each direction: closed, and neighbours wound the same way.
void expectClosed(const std::vector<Triangle>& tris, const std::string& what) {
    using Key = std::tuple<long, long, long>;
    // Faces have vertices of their own, so edges are matched by position and not by index.
    // Rounding to 1/10000 lets corners computed in different ways still meet: 0.5 and 0.50001 both
    // become 5000.
    const auto key = [](Vec3 p) {
        return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
    };
    std::map<std::pair<Key, Key>, std::pair<int, int>> edges;  // times met forwards, backwards
    for (const Triangle& t : tris) {
        const Vec3 corners[3] = {t.a, t.b, t.c};
        for (int e = 0; e < 3; ++e) {
            const Key from = key(corners[e]), to = key(corners[(e + 1) % 3]);
            // The smaller end goes first in the key, so both directions of an edge land in the
            // same entry and the pair of counters tells them apart. An edge whose ends coincide is
            // counted as backwards only, and so fails below.
            auto& seen = edges[{std::min(from, to), std::max(from, to)}];
            ++(from < to ? seen.first : seen.second);
        }
    }
    for (const auto& [edge, seen] : edges) {
        // Neighbours wound alike run along their common edge in opposite directions, hence one of
        // each. (1, 0) is a hole, and (2, 0) means one of the two is turned over.
        ASSERT_EQ(seen, std::make_pair(1, 1)) << what << ": an edge is open or met twice one way";
    }
}

TEST(MeshData, KindsHaveTheirTriangleCountsAndBounds) {
    struct Case {
        json params;
        size_t triangles;
        Vec3 min, max;
    };
    // The counts follow from the parameters: a plane of 4 by 4 segments has 16 squares and so 32
    // triangles; a cylinder of 8 segments has 16 on its side and 6 in each cap. Bounds are offset
    // plus or minus half the size, so a box of height 1 lifted by 0.5 spans 0 to 1. A plane has no
    // height, whatever its size says for y.
    const Case cases[] = {
        {{{"kind", "box"}}, 12, Vec3(-0.5f), Vec3(0.5f)},
        {{{"kind", "box"}, {"size", {2, 1, 4}}, {"offset", {0, 0.5, 0}}},
         12,
         {-1, 0, -2},
         {1, 1, 2}},
        {{{"kind", "plane"}}, 2, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
        {{{"kind", "plane"}, {"segments", 4}}, 32, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
        {{{"kind", "plane"}, {"segments", {1, 3}}, {"size", {2, 1, 6}}}, 6, {-1, 0, -3}, {1, 0, 3}},
        {{{"kind", "quad"}, {"size", 2}}, 2, {-1, -1, 0}, {1, 1, 0}},
        {{{"kind", "sphere"}}, 168, Vec3(-0.5f), Vec3(0.5f)},
        {{{"kind", "sphere"}, {"segments", 4}, {"rings", 2}}, 8, Vec3(-0.5f), Vec3(0.5f)},
        {{{"kind", "sphere"}, {"size", {1, 2, 1}}, {"offset", {0, 1, 0}}},
         168,
         {-0.5f, 0, -0.5f},
         {0.5f, 2, 0.5f}},
        {{{"kind", "cylinder"}, {"segments", 8}}, 28, Vec3(-0.5f), Vec3(0.5f)},
        {{{"kind", "cone"}, {"segments", 8}}, 14, Vec3(-0.5f), Vec3(0.5f)},
        {{{"kind", "capsule"}}, 192, {-0.25f, -0.5f, -0.25f}, {0.25f, 0.5f, 0.25f}},
        {{{"kind", "torus"}}, 256, {-0.5f, -0.15f, -0.5f}, {0.5f, 0.15f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.dump());
        const MeshDataRef m = makeMesh("m", c.params);
        EXPECT_EQ(m->indices.size(), 3 * c.triangles);
        // Positions, normals and texture coordinates are parallel arrays read with one index.
        // These checks end the test at a mismatch, before anything relies on it.
        ASSERT_EQ(m->normals.size(), m->positions.size());
        ASSERT_EQ(m->uvs.size(), m->positions.size());
        for (uint16_t i : m->indices) ASSERT_LT(i, m->positions.size());
        for (Vec2 uv : m->uvs) {
            EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1) << uv.x << ", " << uv.y;
        }
        EXPECT_TRUE(near(m->boundsMin, c.min))
            << m->boundsMin.x << " " << m->boundsMin.y << " " << m->boundsMin.z;
        EXPECT_TRUE(near(m->boundsMax, c.max))
            << m->boundsMax.x << " " << m->boundsMax.y << " " << m->boundsMax.z;
    }
}

TEST(MeshData, ClosedKindsAreSealedAndFaceOutwards) {
    struct Case {
        json params;
        Vec3 centre;
    };
    // Plane and quad are absent because they are open sheets. The rows with 3 segments, 1 or 2
    // rings or strong jitter try coarse and uneven shapes, where gaps and flipped faces would show
    // first.
    const Case cases[] = {
        {{{"kind", "box"}, {"size", {2, 1, 1}}, {"offset", {1, 2, 3}}}, {1, 2, 3}},
        {{{"kind", "sphere"}}, Vec3(0)},
        {{{"kind", "sphere"}, {"segments", 3}, {"rings", 2}, {"size", {1, 3, 1}}}, Vec3(0)},
        {{{"kind", "cylinder"}, {"taper", 0.4}, {"segments", 5}}, Vec3(0)},
        {{{"kind", "cone"}, {"segments", 7}, {"size", {0.5, 2, 0.5}}}, Vec3(0)},
        {{{"kind", "capsule"}}, Vec3(0)},
        {{{"kind", "capsule"}, {"radius", 0.5}, {"rings", 1}, {"segments", 3}}, Vec3(0)},
        {{{"kind", "rock"}}, Vec3(0)},
        {{{"kind", "rock"}, {"seed", 7}, {"jitter", 0.6}, {"subdivisions", 2}}, Vec3(0)},
    };
    for (const Case& c : cases) {
        const MeshDataRef m = makeMesh("m", c.params);
        const auto tris = trianglesOf(*m);
        expectFacesOut(
            tris, [&](Vec3) { return c.centre; }, c.params.dump());
        expectClosed(tris, c.params.dump());
    }
    // A torus is not convex: each face is judged from the middle of the tube behind it.
    const float tube = 0.1f;
    const auto torus = trianglesOf(*makeMesh("t", {{"kind", "torus"}, {"tube", tube}}));
    // The given point is the middle of a face; it is flattened to y = 0 and moved to the circle of
    // radius 0.5 - 0.1 = 0.4 that runs inside the tube. Seen from the origin, the faces around the
    // hole would seem to point inwards.
    expectFacesOut(
        torus, [&](Vec3 p) { return glm::normalize(Vec3(p.x, 0, p.z)) * (0.5f - tube); }, "torus");
    expectClosed(torus, "torus");
}

TEST(MeshData, FacesWindCounterClockwiseForTheViewerTheyFace) {
    // The axes the viewer of a face sees as right and up on screen, in the left-handed world.
    struct Case {
        // The members right and up are component numbers, 0 for x, 1 for y and 2 for z, used to
        // index the corners.
        json params;
        Vec3 facing;
        int right, up;
    };
    const Case cases[] = {
        {{{"kind", "quad"}}, {0, 0, -1}, 0, 1},                   // a camera at -z looking along +z
        {{{"kind", "plane"}, {"segments", 2}}, {0, 1, 0}, 0, 2},  // looking down, +z at the top
        {{{"kind", "box"}}, {0, 0, -1}, 0, 1},
        {{{"kind", "box"}}, {0, 1, 0}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.dump());
        int seen = 0;
        for (const Triangle& t : trianglesOf(*makeMesh("m", c.params))) {
            // A box has sides that this viewer can't see, so just the triangles with the wanted
            // normal are judged.
            if (!near(t.na, c.facing)) continue;
            ++seen;
            // Drops the axis along the line of sight. The third corner is called d because c is
            // the case.
            const Vec2 a{t.a[c.right], t.a[c.up]}, b{t.b[c.right], t.b[c.up]},
                d{t.c[c.right], t.c[c.up]};
            // Positive when the corners run counter-clockwise with right and up as the axes. For
            // (-0.5, -0.5), (0.5, -0.5), (0.5, 0.5) it is 1 * 1 - 0 * 1 = 1, twice the area of
            // half a unit square.
            const float twiceArea = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
            EXPECT_GT(twiceArea, 0.0f) << "clockwise on screen";
            // The texture shows upright and unmirrored: u rightwards, v upwards.
            for (const auto& [p, uv] : {std::pair{t.a, t.ua}, {t.b, t.ub}, {t.c, t.uc}}) {
                // Holds for shapes of size 1 around the origin, like those in the table: an edge
                // at -0.5 has coordinate 0 and one at 0.5 has 1.
                EXPECT_NEAR(uv.x, p[c.right] + 0.5f, 1e-5f);
                EXPECT_NEAR(uv.y, p[c.up] + 0.5f, 1e-5f);
            }
        }
        // Guards against a loop that skipped everything; one flat side has at least two triangles.
        EXPECT_GE(seen, 2);
    }
}

TEST(MeshData, CompoundPlacesEachPartWithItsTransform) {
    // The sizes differ on each axis and the turns are quarter turns, so a wrong order of scale,
    // rotation and position shows up as different bounds.
    const json params = {{"kind", "compound"},
                         {"parts",
                          {{{"kind", "box"},
                            {"size", {1, 2, 3}},
                            {"rotation", {90, 0, 90}},
                            {"position", {0, 1, 0}}},
                           {{"kind", "cylinder"},
                            {"segments", 8},
                            {"scale", {1, 4, 1}},
                            {"rotation", {0, 0, 90}},
                            {"position", {3, 0, 0}}}}}};
    const MeshDataRef m = makeMesh("tree", params);
    EXPECT_EQ(m->name, "tree");
    // The parts follow one another in the index buffer, 12 triangles of the box and then 28 of the
    // cylinder. The slices taken below rely on that.
    ASSERT_EQ(m->indices.size(), 3u * (12 + 28));
    const auto bounds = [](const std::vector<Triangle>& tris) {
        // Starts inside out, so that the first point replaces both ends.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const Triangle& t : tris) {
            for (Vec3 p : {t.a, t.b, t.c}) lo = glm::min(lo, p), hi = glm::max(hi, p);
        }
        return std::make_pair(lo, hi);
    };
    // Box extents (0.5, 1, 1.5): the z turn swaps x and y, then the x turn swaps y and z.
    const auto box = trianglesOf(*m, 0, 12);
    // The extents go from (0.5, 1, 1.5) to (1, 0.5, 1.5) and then (1, 1.5, 0.5). Moved up by 1, y
    // runs from -0.5 to 2.5.
    EXPECT_TRUE(near(bounds(box).first, {-1, -0.5f, -0.5f}));
    EXPECT_TRUE(near(bounds(box).second, {1, 2.5f, 0.5f}));
    // The normals have to turn along with the positions, or they would disagree with the winding
    // here.
    expectFacesOut(
        box, [](Vec3) { return Vec3(0, 1, 0); }, "box part");
    // The cylinder is stretched to length 4 along y, then laid along x.
    const auto cylinder = trianglesOf(*m, 12);
    // Half sizes of (0.5, 2, 0.5) become (2, 0.5, 0.5) after the turn, and the move by 3 makes x
    // run from 1 to 5.
    EXPECT_TRUE(near(bounds(cylinder).first, {1, -0.5f, -0.5f}));
    EXPECT_TRUE(near(bounds(cylinder).second, {5, 0.5f, 0.5f}));
    expectFacesOut(
        cylinder, [](Vec3) { return Vec3(3, 0, 0); }, "cylinder part");
    // The bounds of the whole mesh enclose both parts: the low x and high y come from the box, the
    // high x from the cylinder.
    EXPECT_TRUE(near(m->boundsMin, {-1, -0.5f, -0.5f}));
    EXPECT_TRUE(near(m->boundsMax, {5, 2.5f, 0.5f}));
}

TEST(MeshData, RockShapeFollowsItsSeed) {
    const auto rock = [](int seed) {
        // The deduced return type is a plain value, so the positions are copied out and outlive
        // the mesh made here.
        return makeMesh("r", {{"kind", "rock"}, {"seed", seed}, {"jitter", 0.3}})->positions;
    };
    EXPECT_EQ(rock(3), rock(3));
    EXPECT_NE(rock(3), rock(4));
    for (Vec3 p : rock(3)) {
        // Jitter pulls points inwards only: 0.3 leaves them between 70% and 100% of the radius
        // 0.5, that is 0.35 to 0.5, with a little room for rounding.
        EXPECT_GE(glm::length(p), 0.5f * 0.7f - 1e-5f);
        EXPECT_LE(glm::length(p), 0.5f + 1e-5f);
    }
}

TEST(MeshData, BuiltinMeshesAreBuiltOnce) {
    const MeshDataRef box = builtinMesh("box");
    ASSERT_TRUE(box);
    // Compares the two refs, so a second mesh with equal contents would not do.
    EXPECT_EQ(box, builtinMesh("box"));
    EXPECT_EQ(box->name, "box");
    EXPECT_EQ(box->indices.size(), 36u);
    // A compound is a kind makeMesh() knows, but it needs a list of parts and has no default form.
    // Here it gives an empty ref, like an unknown name, and no exception.
    EXPECT_FALSE(builtinMesh("compound"));
    EXPECT_FALSE(builtinMesh("teapot"));
}

TEST(MeshData, BadParametersNameTheFileAndPath) {
    // One such sphere is accepted, but five together need more vertices than a 16-bit index can
    // tell apart, 65536. The error therefore carries the path of the compound and not that of a
    // part.
    const json bigSphere = {{"kind", "sphere"}, {"segments", 64}, {"rings", 64}};
    struct Case {
        json params;
        std::string path;
        std::string fragment;
    };
    // Paths are relative to the mesh, and an empty one means the mesh itself. Fields are checked
    // against the kind they stand in, so "segments", fine for a sphere, is unknown in a box, also
    // when the box is a part.
    const Case cases[] = {
        {{{"kind", "blob"}}, "/kind", "unknown mesh kind \"blob\""},
        {{{"size", {1, 1, 1}}}, "/kind", "missing field"},
        {{{"kind", 3}}, "/kind", "wrong type: expected text"},
        {{{"kind", "sphere"}, {"segments", "many"}},
         "/segments",
         "wrong type: expected an integer"},
        {{{"kind", "sphere"}, {"segments", 2.5}}, "/segments", "wrong type: expected an integer"},
        {{{"kind", "sphere"}, {"segments", 2}}, "/segments", "must be from 3 to 64, got 2"},
        {{{"kind", "box"}, {"colour", {1, 0, 0}}},
         "/colour",
         "unknown field of a box mesh; known fields: kind, offset, size"},
        {{{"kind", "box"}, {"size", {1, 2}}},
         "/size",
         "wrong type: expected a list of 3 numbers or one number"},
        {{{"kind", "box"}, {"size", {1, 0, 1}}}, "/size", "positive"},
        {{{"kind", "plane"}, {"segments", {2, 0}}}, "/segments/1", "must be from 1 to 64, got 0"},
        {{{"kind", "compound"}, {"parts", json::array()}}, "/parts", "non-empty"},
        {{{"kind", "compound"},
          {"parts", {{{"kind", "box"}}, {{"kind", "cone"}, {"rotation", "up"}}}}},
         "/parts/1/rotation",
         "wrong type: expected a list of 3 numbers"},
        {{{"kind", "compound"}, {"parts", {{{"kind", "box"}, {"segments", 3}}}}},
         "/parts/0/segments",
         "unknown field of a box mesh"},
        {{{"kind", "compound"}, {"parts", {bigSphere, bigSphere, bigSphere, bigSphere, bigSphere}}},
         "",
         "16-bit indices"},
        {"box", "", "expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.dump());
        try {
            // The file and base path passed here must come back in the error, with the path of the
            // bad field added to the base.
            makeMesh("m", c.params, "meshes.json", "/meshes/tree");
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            const std::string what = e.what();
            EXPECT_EQ(e.file, "meshes.json");
            EXPECT_EQ(e.jsonPath, "/meshes/tree" + c.path);
            EXPECT_NE(what.find("meshes.json: /meshes/tree" + c.path + ": "), std::string::npos)
                << what;
            // A fragment is enough here, as the full wording of the shared messages is pinned by
            // the reader's own tests.
            EXPECT_NE(what.find(c.fragment), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace vr
