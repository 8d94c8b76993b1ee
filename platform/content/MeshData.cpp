/*
 * Turns JSON parameters into triangle meshes. makeMesh wraps the parameters in a JsonReader for
 * build, which picks a generator by kind, then applies size and offset. Generators work around the
 * origin and send faces through Builder::polygon, which gives each its own vertices and one flat
 * normal. A compound calls build again for each part and merges the results with place and append.
 * makeMesh checks the vertex count before it narrows the indices, and builtinMesh caches default
 * meshes behind a mutex.
 */
#include "platform/content/MeshData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "platform/content/ContentError.h"
#include "platform/content/JsonReader.h"

namespace vr {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPi = kTwoPi / 2;
constexpr size_t kMaxVertices = 65536;  // every index fits uint16_t
// These names only feed the error text; build's if chain decides what is accepted, so a new kind
// belongs in both.
const std::vector<std::string> kKinds{"box",  "plane",   "quad",  "sphere", "cylinder",
                                      "cone", "capsule", "torus", "rock",   "compound"};
constexpr Range kSegments{.lo = 1, .hi = 64};

// Geometry under construction; indices stay 32-bit until the size check at the end.
struct Builder {
    // Entry i of positions, normals and uvs describes the same vertex, so the three lists must
    // grow together.
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;

    // A flat convex polygon, corners counter-clockwise seen from outside.
    void polygon(std::initializer_list<Vec3> corners, std::initializer_list<Vec2> cornerUvs) {
        const Vec3* p = corners.begin();
        const size_t n = corners.size();
        // Newell's normal follows the right-hand rule, which for our winding points inwards.
        Vec3 rightHanded{0};
        // The sum's length is twice the area. For addQuad's unit square the four terms add (0, 0,
        // 0.5) each, giving (0, 0, 2), and the negation below makes the normal (0, 0, -1).
        for (size_t i = 0; i < n; ++i) rightHanded += glm::cross(p[i], p[(i + 1) % n]);
        const float len = glm::length(rightHanded);
        // The negated test drops a NaN length too. Returning before the first push keeps the lists
        // in step.
        if (!(len > 1e-12f)) return;  // a collapsed face adds nothing visible
        const Vec3 normal = -rightHanded / len;
        const auto first = uint32_t(positions.size());
        const Vec2* uv = cornerUvs.begin();
        for (size_t i = 0; i < n; ++i) {
            positions.push_back(p[i]);
            normals.push_back(normal);
            uvs.push_back(uv[i]);
        }
        // A fan around the first corner, which is why the shape must be convex: a quad becomes (0,
        // 1, 2) and (0, 2, 3).
        for (uint32_t i = 1; i + 1 < n; ++i)
            indices.insert(indices.end(), {first, first + i, first + i + 1});
    }

    void append(const Builder& other) {
        // Taken before the insert, because the other builder's indices count from its own vertex
        // 0. Appended to a 24-vertex box, index 5 becomes 29.
        const auto first = uint32_t(positions.size());
        positions.insert(positions.end(), other.positions.begin(), other.positions.end());
        normals.insert(normals.end(), other.normals.begin(), other.normals.end());
        uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
        for (uint32_t i : other.indices) indices.push_back(first + i);
    }

    // Scale, then rotate, then move. Scales are positive, so the winding stays right.
    void place(Vec3 position, const Quat& rotation, Vec3 scale) {
        for (Vec3& p : positions) p = position + rotation * (p * scale);
        // Dividing by the scale keeps normals perpendicular to a stretched surface: with scale (2,
        // 1, 1), (0.707, 0.707, 0) becomes about (0.447, 0.894, 0).
        for (Vec3& n : normals) n = glm::normalize(rotation * (n / scale));
    }
};

void addBox(Builder& b) {
    struct Face {
        Vec3 out, right, up;  // right and up as a viewer facing the face sees them
    };
    // Each row needs out = -cross(right, up). Swapping right and up would reverse the corner order
    // and point the normal into the box.
    static constexpr std::array<Face, 6> kFaces{{
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    }};
    for (const Face& f : kFaces) {
        const Vec3 c = f.out * 0.5f, r = f.right * 0.5f, u = f.up * 0.5f;
        b.polygon({c - r - u, c + r - u, c + r + u, c - r + u}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    }
}

void addPlane(Builder& b, int nx, int nz) {
    for (int i = 0; i < nx; ++i) {
        for (int k = 0; k < nz; ++k) {
            // Neighbouring cells compute their common edge from the same fraction, so no gap
            // opens. With nx = 4, cell 1 spans u 0.25 to 0.5 and x -0.25 to 0.
            const float u0 = float(i) / nx, u1 = float(i + 1) / nx;
            const float v0 = float(k) / nz, v1 = float(k + 1) / nz;
            const float x0 = u0 - 0.5f, x1 = u1 - 0.5f, z0 = v0 - 0.5f, z1 = v1 - 0.5f;
            b.polygon({{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}},
                      {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
        }
    }
}

void addQuad(Builder& b) {
    b.polygon({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}},
              {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
}

// A solid of revolution about y. The profile runs from top to bottom; a point with radius 0 is a
// pole, an open end gets a flat cap, and a band between equal points vanishes.
struct ProfilePoint {
    float radius, y;
};

// Sweeps each pair of neighbouring profile points into a band of faces, then caps the ends. The
// profile must not be empty, and callers pass at least 3 segments.
void addLathe(Builder& b, const std::vector<ProfilePoint>& profile, int segments) {
    // v follows the length along the profile: 1 at the top, 0 at the bottom.
    std::vector<float> v(profile.size(), 1.0f);
    float total = 0;
    for (size_t k = 1; k < profile.size(); ++k) {
        total +=
            std::hypot(profile[k].radius - profile[k - 1].radius, profile[k].y - profile[k - 1].y);
        v[k] = total;
    }
    for (float& t : v) t = total > 0 ? 1.0f - t / total : 0.0f;

    // Computed from i modulo segments so the seam closes on identical positions.
    const auto at = [&](int i, size_t k) {
        const float phi = kTwoPi * float(i % segments) / float(segments);
        return Vec3{profile[k].radius * std::cos(phi), profile[k].y,
                    profile[k].radius * std::sin(phi)};
    };
    // Longitude increases from +x towards +z, which is rightwards for a viewer outside.
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const ProfilePoint& top = profile[k];
        const ProfilePoint& bottom = profile[k + 1];
        for (int i = 0; i < segments; ++i) {
            // u reaches 1 on the last segment although the position wraps to the start, so the
            // texture does not run backwards across the seam.
            const float u0 = float(i) / segments, u1 = float(i + 1) / segments;
            // The comparison is exact, so generators must store a pole's radius as exactly 0. Two
            // corners of a quad would coincide there, hence a triangle with the tip's u halfway.
            if (top.radius == 0) {
                b.polygon({at(i, k), at(i, k + 1), at(i + 1, k + 1)},
                          {{(u0 + u1) / 2, v[k]}, {u0, v[k + 1]}, {u1, v[k + 1]}});
            } else if (bottom.radius == 0) {
                b.polygon({at(i, k), at(i, k + 1), at(i + 1, k)},
                          {{u0, v[k]}, {(u0 + u1) / 2, v[k + 1]}, {u1, v[k]}});
            } else {
                b.polygon({at(i, k), at(i, k + 1), at(i + 1, k + 1), at(i + 1, k)},
                          {{u0, v[k]}, {u0, v[k + 1]}, {u1, v[k + 1]}, {u1, v[k]}});
            }
        }
    }

    // Caps as one polygon each; the polygon call takes a fixed list, so build it here.
    const auto cap = [&](size_t k, bool up) {
        const float r = profile[k].radius;
        if (r == 0) return;
        std::vector<Vec3> corners;
        std::vector<Vec2> uvs;
        for (int j = 0; j < segments; ++j) {
            // Seen from above, longitude turns counter-clockwise; from below, clockwise.
            const int i = up ? j : (segments - j) % segments;
            const Vec3 p = at(i, k);
            corners.push_back(p);
            uvs.push_back(
                {0.5f + 0.5f * p.x / r, up ? 0.5f + 0.5f * p.z / r : 0.5f - 0.5f * p.z / r});
        }
        // An initializer_list has its length fixed in the source, so the fan is spelled out here:
        // 12 segments give 10 triangles.
        for (int j = 1; j + 1 < segments; ++j) {
            b.polygon({corners[0], corners[j], corners[j + 1]}, {uvs[0], uvs[j], uvs[j + 1]});
        }
    };
    cap(0, true);
    cap(profile.size() - 1, false);
}

void addSphere(Builder& b, int segments, int rings) {
    std::vector<ProfilePoint> profile;
    for (int k = 0; k <= rings; ++k) {
        const float theta = kPi * float(k) / float(rings);
        // The sine of the rounded kPi is not exactly 0, so without this the bottom pole would miss
        // addLathe's test and count as an open end.
        const bool pole = k == 0 || k == rings;
        profile.push_back({pole ? 0.0f : 0.5f * std::sin(theta), 0.5f * std::cos(theta)});
    }
    addLathe(b, profile, segments);
}

void addCapsule(Builder& b, float radius, int segments, int rings) {
    // Keeps the total height at 1: a radius of 0.25 puts the centres at y = 0.25 and -0.25 and the
    // tips at 0.5 and -0.5.
    const float centre = 0.5f - radius;  // height of each half sphere's centre
    std::vector<ProfilePoint> profile;
    for (int k = 0; k <= rings; ++k) {
        const float theta = 0.5f * kPi * float(k) / float(rings);
        profile.push_back(
            {k == 0 ? 0.0f : radius * std::sin(theta), centre + radius * std::cos(theta)});
    }
    // The equator is repeated at the lower centre, and the band between the two copies is the
    // straight wall. At radius 0.5 they coincide and polygon drops the band, leaving a sphere.
    for (int k = 0; k <= rings; ++k) {
        const float theta = 0.5f * kPi * (1.0f + float(k) / float(rings));
        profile.push_back(
            {k == rings ? 0.0f : radius * std::sin(theta), -centre + radius * std::cos(theta)});
    }
    addLathe(b, profile, segments);
}

void addTorus(Builder& b, float tube, int segments, int sides) {
    // Keeps the outer radius at 0.5. A tube of 0.15 gives a ring of 0.35 and a hole of radius 0.2;
    // at build's upper limit of 0.25 the hole just closes.
    const float ring = 0.5f - tube;
    // Side angle 0 is the outer equator and grows upwards there; segments grow from +x to +z.
    const auto at = [&](int i, int j) {
        const float phi = kTwoPi * float(i % segments) / float(segments);
        const float psi = kTwoPi * float(j % sides) / float(sides);
        const float r = ring + tube * std::cos(psi);
        return Vec3{r * std::cos(phi), tube * std::sin(psi), r * std::sin(phi)};
    };
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < sides; ++j) {
            const float u0 = float(i) / segments, u1 = float(i + 1) / segments;
            const float v0 = float(j) / sides, v1 = float(j + 1) / sides;
            b.polygon({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)},
                      {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
        }
    }
}

void addRock(Builder& b, uint64_t seed, int subdivisions, float jitter) {
    const float t = (1.0f + std::sqrt(5.0f)) / 2;
    std::vector<Vec3> corners{{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                              {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                              {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (Vec3& c : corners) c = glm::normalize(c);
    std::vector<std::array<uint32_t, 3>> faces{
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    // Each pass splits every triangle in four: 20 faces become 80 after one pass and 5120 after
    // four.
    for (int s = 0; s < subdivisions; ++s) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
        const auto mid = [&](uint32_t a, uint32_t c) {
            // Triangles on both sides of an edge must share its midpoint, whichever way round they
            // name it, so the key is sorted. Separate midpoints would be jittered apart and tear
            // the surface.
            const auto key = std::minmax(a, c);
            auto [it, added] = midpoints.try_emplace(key, uint32_t(corners.size()));
            if (added) corners.push_back(glm::normalize(corners[a] + corners[c]));
            return it->second;
        };
        std::vector<std::array<uint32_t, 3>> finer;
        for (const auto& [a, c, d] : faces) {
            const uint32_t ac = mid(a, c), cd = mid(c, d), da = mid(d, a);
            finer.insert(finer.end(), {{a, ac, da}, {c, cd, ac}, {d, da, cd}, {ac, cd, da}});
        }
        faces = std::move(finer);
    }
    // Pulling corners straight inwards keeps the surface closed and every face facing out.
    for (size_t i = 0; i < corners.size(); ++i) {
        // A jitter of 0.2 and a hash of 0.5 give radius 0.45. The hash takes the corner's index,
        // so reordering the corners or faces above can change the shape a seed produces.
        corners[i] *= 0.5f * (1.0f - jitter * hashUnit(seed, i));
    }
    for (const auto& [a, c, d] : faces) {
        Vec3 p0 = corners[a], p1 = corners[c], p2 = corners[d];
        // Our winding has det(p0, p1, p2) < 0 for a face around the origin.
        if (glm::dot(p0, glm::cross(p1, p2)) > 0) std::swap(p1, p2);
        b.polygon({p0, p1, p2}, {{0, 0}, {1, 0}, {0.5f, 1}});
    }
}

Vec3 positiveVec3(JsonReader& r, const std::string& key) {
    const Vec3 v = r.vec3OrNumber(key, Vec3(1));
    // Negated so that a NaN component fails as well. Builder::place divides by these values, so
    // zero must not get through.
    if (!(v.x > 0 && v.y > 0 && v.z > 0)) r.fail(key, "every component must be positive");
    return v;
}

Builder build(JsonReader& r);

void addCompound(Builder& b, JsonReader& r) {
    const Json& parts = r.raw("parts");
    if (parts.is_null()) r.fail("parts", "missing field: a compound needs a list of parts");
    if (!parts.is_array() || parts.empty()) r.fail("parts", "expected a non-empty list of parts");
    for (size_t i = 0; i < parts.size(); ++i) {
        JsonReader part(parts[i], r.file(), r.pathOf("parts", i));
        // Read before the part's own keys so that finish() knows them.
        const Vec3 position = part.vec3("position", Vec3(0));
        const Vec3 rotation = part.vec3("rotation", Vec3(0));
        const Vec3 scale = positiveVec3(part, "scale");
        Builder piece = build(part);
        // build has already applied the part's own size and offset, so this comes on top: offset x
        // 1, scale 3, position x 10 and no rotation put a box's centre at x 13.
        piece.place(position, quatFromEuler(rotation), scale);
        b.append(piece);
    }
}

// `segments` of a plane: n for n by n, or [nx, nz].
std::pair<int, int> planeSegments(JsonReader& r) {
    const Json& s = r.raw("segments");
    // A missing key reads as null, so it takes this branch too and integer supplies the default of
    // 1.
    if (!s.is_array()) {
        const int n = r.integer("segments", 1, kSegments);
        return {n, n};
    }
    if (s.size() != 2)
        r.fail("segments", "wrong type: expected an integer or a list of 2 integers");
    int n[2];
    for (size_t i = 0; i < 2; ++i) {
        const std::string path = r.pathOf("segments", i);
        n[i] = JsonReader::toInt(s[i], r.file(), path);
        JsonReader::checkRange(n[i], kSegments, r.file(), path);
    }
    return {n[0], n[1]};
}

// Ends by calling finish on the reader, so a caller with keys of its own must read them first. For
// a mesh that is not a part nobody reads position, rotation or scale, so they are rejected.
Builder build(JsonReader& r) {
    const std::string kind = r.requiredText("kind");
    Builder b;
    if (kind == "box") {
        addBox(b);
    } else if (kind == "plane") {
        const auto [nx, nz] = planeSegments(r);
        addPlane(b, nx, nz);
    } else if (kind == "quad") {
        addQuad(b);
    } else if (kind == "sphere") {
        const int segments = r.integer("segments", 12, {3, 64});
        addSphere(b, segments, r.integer("rings", 8, {2, 64}));
    } else if (kind == "cylinder") {
        const int segments = r.integer("segments", 12, {3, 128});
        const float taper = r.real("taper", 1.0f, {0, 1});
        // A taper of 0.5 gives a top radius of 0.25; at 0 the top is a pole and the profile equals
        // the cone's.
        addLathe(b, {{0.5f * taper, 0.5f}, {0.5f, -0.5f}}, segments);
    } else if (kind == "cone") {
        addLathe(b, {{0.0f, 0.5f}, {0.5f, -0.5f}}, r.integer("segments", 12, {3, 128}));
    } else if (kind == "capsule") {
        const float radius = r.real("radius", 0.25f, {0.05, 0.5});
        const int segments = r.integer("segments", 12, {3, 64});
        addCapsule(b, radius, segments, r.integer("rings", 4, {1, 32}));
    } else if (kind == "torus") {
        const float tube = r.real("tube", 0.15f, {0.01, 0.25});
        const int segments = r.integer("segments", 16, {3, 64});
        addTorus(b, tube, segments, r.integer("sides", 8, {3, 64}));
    } else if (kind == "rock") {
        const int seed = r.integer("seed", 1, {0, 0x7fffffff});
        const int subdivisions = r.integer("subdivisions", 1, {0, 4});
        addRock(b, uint64_t(seed), subdivisions, r.real("jitter", 0.2f, {0, 0.6}));
    } else if (kind == "compound") {
        addCompound(b, r);
    } else {
        r.fail("kind", "unknown mesh kind \"" + kind + "\"; " + JsonReader::oneOf(kKinds));
    }
    const Vec3 size = positiveVec3(r, "size");
    const Vec3 offset = r.vec3("offset", Vec3(0));
    // Must follow the last read, or a valid key such as offset would be rejected as unknown.
    r.finish("a " + kind + " mesh");
    // Scaling comes before moving: a box with size 2 and offset y 1 spans y 0 to 2. The quaternion
    // is the identity.
    b.place(offset, Quat(1, 0, 0, 0), size);
    return b;
}

}  // namespace

MeshDataRef makeMesh(const std::string& name, const nlohmann::json& params, const std::string& file,
                     const std::string& basePath) {
    JsonReader reader(params, file, basePath);
    Builder b = build(reader);
    // Exactly 65536 vertices pass, as the last index is then 65535. A 64 by 64 plane needs only
    // 16384, so it is compounds that can reach the limit.
    if (b.positions.size() > kMaxVertices) {
        throw ContentError(file, basePath,
                           "mesh has " + std::to_string(b.positions.size()) +
                               " vertices; at most " + std::to_string(kMaxVertices) +
                               " fit 16-bit indices");
    }
    auto mesh = std::make_shared<MeshData>();
    mesh->name = name;
    mesh->positions = std::move(b.positions);
    mesh->normals = std::move(b.normals);
    mesh->uvs = std::move(b.uvs);
    // Narrows the indices to 16 bits, which loses nothing only because the count was checked
    // above.
    mesh->indices.assign(b.indices.begin(), b.indices.end());
    if (!mesh->positions.empty()) {
        // Starting from a real vertex, not from zero, keeps the origin out of the bounds of a mesh
        // that lies away from it.
        mesh->boundsMin = mesh->boundsMax = mesh->positions.front();
        for (const Vec3& p : mesh->positions) {
            mesh->boundsMin = glm::min(mesh->boundsMin, p);
            mesh->boundsMax = glm::max(mesh->boundsMax, p);
        }
    }
    return mesh;
}

MeshDataRef builtinMesh(const std::string& kind) {
    // Built meshes never change, so one shared table is a memo rather than state.
    static std::mutex guard;
    static std::map<std::string, MeshDataRef> built;
    static const std::set<std::string> kBuiltins{"box",  "plane",   "quad",  "sphere", "cylinder",
                                                 "cone", "capsule", "torus", "rock"};
    // Tested before the table is touched, so unknown names add no entry. A compound is not in the
    // set, as it cannot be built without parts.
    if (!kBuiltins.contains(kind)) return nullptr;
    std::lock_guard lock(guard);
    // The first request inserts an empty entry; if makeMesh throws, it stays empty and the next
    // call tries again. The lock is held while building, so two threads cannot build one kind
    // twice.
    MeshDataRef& mesh = built[kind];
    if (!mesh) mesh = makeMesh(kind, nlohmann::json{{"kind", kind}});
    return mesh;
}

float hashUnit(uint64_t seed, uint64_t index) {
    // splitmix64 over the pair; the top 24 bits make an exact float.
    uint64_t z = seed * 0x9E3779B97F4A7C15ull + index + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The shift leaves 24 bits, so the result runs from 0 to just below 1; 0x800000, for example,
    // gives 0.5.
    return float(z >> 40) / float(1u << 24);
}

}  // namespace vr
