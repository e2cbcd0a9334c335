/*
 * Checks generated meshes for winding, normals and size, and checks that the surface builder
 * merges equal vertices and hands its content to a mesh. The shapes share one helper that tests
 * each triangle against its own normals. The builder case is a single sequence in which later
 * checks depend on what earlier commits left in the builder and the mesh.
 */
#include "engine/gfx/primitives.h"

#include <gtest/gtest.h>

#include "engine/gfx/surface_builder.h"

using namespace engine;

namespace {

// Every triangle winds clockwise seen from where its normals point, and normals are unit length.
void expect_clockwise_fronts(const Surface& s, const char* what) {
    ASSERT_TRUE(s.valid()) << what;
    int bad = 0, degenerate = 0;
    for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
        Vec3 a = s.positions[size_t(s.indices[t])], b = s.positions[size_t(s.indices[t + 1])],
             c = s.positions[size_t(s.indices[t + 2])];
        // Only the direction of this sum matters, so it is not normalized.
        Vec3 n = s.normals[size_t(s.indices[t])] + s.normals[size_t(s.indices[t + 1])] + s.normals[size_t(s.indices[t + 2])];
        // This cross product points to the side from which a, b, c run counter-clockwise. For a
        // clockwise front it must therefore point against the normals, and a dot product of zero
        // counts as bad too.
        Vec3 ccw = (b - a).cross(c - a);
        // A triangle collapsed to a line or a point has no facing to judge.
        if (ccw.length() < 1e-9f) {
            ++degenerate;
            continue;
        }
        if (ccw.dot(n) >= 0) ++bad;
    }
    EXPECT_EQ(bad, 0) << what;
    // Without this, a surface with no triangles or only collapsed ones would pass with nothing bad
    // found.
    EXPECT_LT(degenerate, int(s.indices.size() / 3)) << what;
    for (Vec3 n : s.normals) EXPECT_NEAR(n.length(), 1.0f, 1e-4f) << what;
}

}  // namespace

TEST(Primitives, WindingNormalsAndBounds) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        Vec3 lo, hi;
    } cases[] = {
        {"plane", primitives::plane({4, 2}), {-2, 0, -1}, {2, 0, 1}},
        {"cube", primitives::cube({1, 2, 3}), {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}},
        {"sphere", primitives::sphere(0.5f, 1.0f, 24, 12), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"spheroid", primitives::sphere(1.0f, 4.0f, 8, 4), {-1, -2, -1}, {1, 2, 1}},
        // Six segments round the tube: its top is 0.055 m x sin 60 degrees above the middle.
        {"torus", primitives::torus(0.52f, 0.63f, 24, 6), {-0.63f, -0.04763f, -0.63f}, {0.63f, 0.04763f, 0.63f}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.mesh->surface_count(), 1) << c.name;
        expect_clockwise_fronts(c.mesh->surface(0), c.name);
        const Aabb& box = c.mesh->aabb();
        // The tolerance of 0.002 is tight enough to tell the torus's six-sided top at 0.0476 from
        // the full tube radius of 0.055.
        EXPECT_NEAR(box.min.x, c.lo.x, 2e-3f) << c.name;
        EXPECT_NEAR(box.min.y, c.lo.y, 2e-3f) << c.name;
        EXPECT_NEAR(box.max.z, c.hi.z, 2e-3f) << c.name;
        EXPECT_NEAR(box.max.y, c.hi.y, 2e-3f) << c.name;
    }
}

TEST(SurfaceBuilder, MergesEqualVerticesAndCommits) {
    SurfaceBuilder b;
    // Colour and normal stay set for the vertices that follow, until they are changed.
    b.set_color(Color::hex(0xff0000));
    b.set_normal({0, 1, 0});
    // Two triangles of a quad sharing an edge: six vertices, four distinct.
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{0, 0, -1}, Vec3{1, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 0, -1}, Vec3{1, 0, -1}})
        b.add_vertex(p);
    b.set_color(Color::hex(0x00ff00));  // the same corner in another colour stays apart
    for (Vec3 p : {Vec3{-0.0f, 0, 0}, Vec3{0, 0, -1}, Vec3{-1, 0, 0}}) b.add_vertex(p);
    b.index();
    // Four distinct red corners and three green ones. The index count stays at the nine corners
    // that were added.
    EXPECT_EQ(b.vertex_count(), 4 + 3);
    ASSERT_EQ(b.index_count(), 9);
    EXPECT_EQ(b.surface().indices[3], b.surface().indices[2]);
    EXPECT_EQ(b.surface().indices[4], b.surface().indices[1]);
    b.index();  // indexing again changes nothing
    EXPECT_EQ(b.vertex_count(), 7);
    EXPECT_EQ(b.index_count(), 9);

    // Committing moves the collected surface into a new mesh and leaves the builder empty.
    auto mesh = b.commit();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->surface_count(), 1);
    EXPECT_EQ(b.vertex_count(), 0);
    EXPECT_EQ(b.commit(mesh), mesh);  // nothing to add
    EXPECT_EQ(mesh->surface_count(), 1);
    b.add_vertex({0, 0, 0});
    b.add_vertex({1, 0, 0});
    b.add_vertex({0, 1, 0});
    b.commit(mesh);
    EXPECT_EQ(mesh->surface_count(), 2);
    // This surface was committed without index(), so it has no indices and its triangles are
    // counted from the vertices, three to one.
    EXPECT_TRUE(mesh->surface(1).indices.empty());
    EXPECT_EQ(mesh->surface(1).triangle_count(), 1);
}
