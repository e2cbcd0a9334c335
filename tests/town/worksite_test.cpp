// Collapse chunks, rubble heaps and the work-target marker.

#include "town/worksite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/expect_vec.h"

using art::Chunk;
using art::Worksite;
using engine::Color;
using engine::Vec3;

namespace {

constexpr float DEG = 3.14159265f / 180.0f;

bool same(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) < 1e-5f; }

bool has_colour(const engine::Mesh& m, Color c) {
    for (Color v : m.surface(0).colors)
        if (same(v, c)) return true;
    return false;
}

// A small triangle whose centre is at angle phi about the vertical axis, radius 1, height y.
void triangle_at(art::Shapes& s, float phi, float y) {
    const Vec3 c{std::cos(phi), y, std::sin(phi)};
    s.tri(c + Vec3{0.05f, -0.05f, 0}, c + Vec3{-0.05f, -0.05f, 0}, c + Vec3{0, 0.1f, 0}, Color::hex(0x3cbb51));
}

}  // namespace

TEST(Worksite, SplitSortsTrianglesIntoSectorsAndHalves) {
    // Heights against a mesh 10 m tall: above 5.9 m is the upper half.
    struct Case {
        float phi_deg, y;
        int bin;
    };
    const Case cases[] = {
        {0, 1, 0},    {59, 1, 0},    {-59, 1, 0},   {61, 1, 1},     {100, 1, 1},  {170, 1, 1},
        {-61, 1, 2},  {-100, 1, 2},  {-170, 1, 2},  {0, 5.85f, 0},  {0, 6.0f, 3}, {100, 8, 4},
        {-100, 8, 5}, {179.5f, 8, 4}, {-179.5f, 8, 5},
    };
    for (const Case& c : cases) {
        art::Shapes s;
        triangle_at(s, c.phi_deg * DEG, c.y);
        triangle_at(s, 0, 9.9f);  // the top at 10 m, in bin 3
        const auto mesh = s.finish();
        // Find the chunk holding the case's triangle.
        const auto chunks = Worksite::split(*mesh);
        int found = -1;
        int bin = 0;
        for (const Chunk& ch : chunks) {
            const auto& idx = ch.mesh->surface(0).indices;
            if (std::find(idx.begin(), idx.end(), 0) != idx.end()) found = bin;
            ++bin;
        }
        // Chunks are listed in bin order, skipping empty bins: map back through the marker's bin.
        const int marker_bin = 3;
        const int expected_position = c.bin <= marker_bin ? 0 : 1;
        ASSERT_EQ(int(chunks.size()), c.bin == marker_bin ? 1 : 2) << c.phi_deg << " " << c.y;
        EXPECT_EQ(found, expected_position) << c.phi_deg << " " << c.y;
    }
}

TEST(Worksite, SplitChunksAndPivots) {
    // An indexed mesh of shared vertices: two triangles of bin 0 share an edge, so the mean of the
    // triangle centres differs from the mean of the vertices; a third triangle lies in bin 1.
    engine::Surface s;
    s.positions = {{1, 0, 0}, {2, 0, 0.1f}, {2, 2, 0}, {1, 2, 0.1f}, {-1, 1, 1.5f}, {-1.2f, 1, 1.6f}, {-1, 2, 1.6f},
                   {0, 10, 0}};
    s.normals.assign(s.positions.size(), {0, 1, 0});
    s.colors.assign(s.positions.size(), Color::hex(0x3cbb51));
    s.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 0, 9, 1};  // the last triangle reads past the arrays
    s.material = art::Shapes::_paint();
    engine::Mesh mesh;
    mesh.add_surface(std::move(s));
    const auto& p = mesh.surface(0).positions;

    const auto chunks = Worksite::split(mesh);
    ASSERT_EQ(chunks.size(), 2u) << "all below 59 %: no upper chunks; the broken triangle left out";
    const Vec3 c1 = (p[0] + p[1] + p[2]) / 3.0f, c2 = (p[0] + p[2] + p[3]) / 3.0f;
    expect_near3(chunks[0].pivot, (c1 + c2) / 2.0f, 1e-5f, "mean of triangle centres");
    expect_near3(chunks[1].pivot, (p[4] + p[5] + p[6]) / 3.0f, 1e-5f);
    EXPECT_EQ(chunks[0].mesh->surface(0).indices, (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    for (const Chunk& c : chunks) {
        EXPECT_EQ(c.mesh->surface(0).positions, p) << "chunks keep the source's vertices";
        EXPECT_EQ(c.mesh->surface(0).material, art::Shapes::_paint());
        EXPECT_TRUE(c.mesh->surface(0).valid());
    }

    engine::Mesh empty;
    EXPECT_TRUE(Worksite::split(empty).empty());

    // A whole tree: at most six chunks, together holding every triangle once.
    art::Shapes tree;
    tree.box({0, 1.96f, 0}, {0.63f, 4.2f, 0.62f}, Color::hex(0x855136));
    tree.oval({0, 5.9f, 0}, {1.77f, 2.6f, 1.74f}, Color::hex(0x208568), 7, 4);
    const auto whole = tree.finish();
    const auto parts = Worksite::split(*whole);
    EXPECT_EQ(parts.size(), 6u);
    std::multiset<int32_t> seen;
    for (const Chunk& c : parts) seen.insert(c.mesh->surface(0).indices.begin(), c.mesh->surface(0).indices.end());
    const auto& all = whole->surface(0).indices;
    EXPECT_EQ(seen, std::multiset<int32_t>(all.begin(), all.end()));
}

TEST(Worksite, RuinsByKind) {
    struct Case {
        const char* kind;
        int vertices;
        uint32_t tint;
    };
    const int building = (2 + 6 * 15) + 24 + 4 * 5 * 24 + 42 * 24;
    const Case cases[] = {
        {"tree", 2 * (2 + 6 * 9) + 5 * (24 + 6 * 5 + 4 * 5), 0x5c963c},
        {"house", building, 0x48769b},
        {"barn", building, 0xa83727},
        {"station", building, 0x1590af},
        {"mill", building + (2 + 6 * 12) + 10 * 24, 0xe14939},
    };
    for (const Case& c : cases) {
        const auto a = Worksite::ruins(c.kind), b = Worksite::ruins(c.kind);
        ASSERT_TRUE(a && b) << c.kind;
        EXPECT_EQ(a->surface(0).vertex_count(), c.vertices) << c.kind;
        EXPECT_EQ(a->surface(0).positions, b->surface(0).positions) << c.kind << ": the same heap every time";
        EXPECT_TRUE(has_colour(*a, Color::hex(c.tint))) << c.kind;
    }
    EXPECT_EQ(Worksite::ruins("castle"), nullptr);

    // Barn and mill draw the same numbers; the house another sequence.
    const auto barn = Worksite::ruins("barn"), mill = Worksite::ruins("mill"), house = Worksite::ruins("house");
    const auto& bp = barn->surface(0).positions;
    EXPECT_TRUE(std::equal(bp.begin(), bp.end(), mill->surface(0).positions.begin()));
    EXPECT_FALSE(has_colour(*barn, Color::hex(0xe14939)));
    EXPECT_NE(bp[200], house->surface(0).positions[200]);

    // Every eighth loose piece is a long beam: its first face spans 2.92 x 0.19.
    const int first_piece = (2 + 6 * 15) + 24 + 4 * 5 * 24;
    for (int j : {0, 8, 40}) {
        const auto& p = bp;
        const size_t v = size_t(first_piece + j * 24);
        EXPECT_NEAR((p[v + 1] - p[v]).length(), 2.92f, 1e-4f) << j;
        EXPECT_NEAR((p[v + 3] - p[v]).length(), 0.19f, 1e-4f) << j;
    }
}

TEST(Worksite, RingAndBadge) {
    for (bool repair : {true, false}) {
        const Color colour = repair ? Worksite::MINT : Worksite::AMBER;
        const auto ring = Worksite::ring(repair);
        const auto& s = ring->surface(0);
        EXPECT_EQ(s.vertex_count(), 36 * 2 * 4) << "twelve dashes of three segments, two quads each";
        for (int v = 0; v < s.vertex_count(); ++v) {
            const Vec3 p = s.positions[size_t(v)];
            expect_near3(s.normals[size_t(v)], {0, 1, 0}, 1e-5f, "facing up");
            const float r = std::hypot(p.x, p.z);
            const bool top = same(s.colors[size_t(v)], colour);
            ASSERT_TRUE(top || same(s.colors[size_t(v)], Worksite::NAVY));
            EXPECT_NEAR(p.y, top ? 0.005f : 0.0f, 1e-6f);
            EXPECT_TRUE(top ? (std::fabs(r - 0.952f) < 1e-4f || std::fabs(r - 0.998f) < 1e-4f)
                            : (std::fabs(r - 0.926f) < 1e-4f || std::fabs(r - 1.016f) < 1e-4f));
            // No vertex lies inside a gap (the segments i mod 4 = 3, angles 22.5..30 deg and so on).
            float a = std::atan2(p.x, p.z) / DEG;
            if (a < 0) a += 360;
            const float within = std::fmod(a, 30.0f);
            EXPECT_FALSE(within > 22.6f && within < 29.9f) << a;
        }

        const auto badge = Worksite::marker(repair);
        EXPECT_EQ(badge->surface(0).vertex_count(), 24 + 3 * (2 + 6 * 8) + 2 * 24);
        EXPECT_TRUE(has_colour(*badge, colour));
        EXPECT_FALSE(has_colour(*badge, repair ? Worksite::AMBER : Worksite::MINT));
        const auto& aabb = badge->aabb();
        EXPECT_NEAR(aabb.min.y, -0.59f - 0.57f / std::sqrt(2.0f), 1e-4f) << "the pointer below";
        EXPECT_GT(aabb.max.z, 0.14f) << "the white sign in front of the discs";
    }
}
