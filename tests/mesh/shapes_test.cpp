#include "mesh/shapes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/material.h"

using art::Shapes;
using engine::Basis;
using engine::Color;
using engine::Vec3;

namespace {

constexpr Color RED = Color::hex(0xff5832);

void expect_near(Vec3 a, Vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Every face's normal points away from the solid's centre: the face centre minus the centre has a
// positive dot with the normal (or negative everywhere for a mirrored basis).
int outward_faces(const Shapes& s, Vec3 centre, int first, int count, int per_face) {
    int out = 0;
    for (int f = 0; f < count; ++f) {
        Vec3 mid;
        for (int k = 0; k < per_face; ++k) mid += s._vertices[size_t(first + f * per_face + k)];
        mid = mid / float(per_face);
        if ((mid - centre).dot(s._normals[size_t(first + f * per_face)]) > 0) ++out;
    }
    return out;
}

// The emitted triangles wind clockwise seen from the side the normal points to.
bool clockwise_from_normal(const Shapes& s) {
    for (size_t t = 0; t + 2 < s._indices.size(); t += 3) {
        Vec3 a = s._vertices[size_t(s._indices[t])], b = s._vertices[size_t(s._indices[t + 1])],
             c = s._vertices[size_t(s._indices[t + 2])];
        Vec3 n = s._normals[size_t(s._indices[t])];
        Vec3 ccw = (b - a).cross(c - a);
        if (ccw.length() < 1e-7f) continue;  // the pole triangles of an oval may be degenerate
        if (ccw.dot(n) > 0) return false;
    }
    return true;
}

}  // namespace

TEST(Shapes, BoxCountsFirstVerticesAndOutwardNormals) {
    Shapes s;
    s.box({0, 0, 0}, {2, 4, 6}, RED);
    ASSERT_EQ(s._vertices.size(), 24u);
    ASSERT_EQ(s._indices.size(), 36u);
    ASSERT_EQ(s._normals.size(), 24u);
    ASSERT_EQ(s._colors.size(), 24u);
    expect_near(s._vertices[0], {-1, -2, 3});
    expect_near(s._vertices[1], {1, -2, 3});
    expect_near(s._vertices[2], {1, 2, 3});
    expect_near(s._vertices[3], {-1, 2, 3});
    for (int i = 0; i < 4; ++i) expect_near(s._normals[size_t(i)], {0, 0, 1});
    EXPECT_EQ((std::vector<int32_t>(s._indices.begin(), s._indices.begin() + 6)),
              (std::vector<int32_t>{0, 2, 1, 0, 3, 2}));
    // Face order +Z, -Z, +X, -X, +Y, -Y.
    const Vec3 order[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int f = 0; f < 6; ++f) expect_near(s._normals[size_t(f * 4)], order[f]);
    EXPECT_EQ(outward_faces(s, {0, 0, 0}, 0, 6, 4), 6);
    EXPECT_TRUE(clockwise_from_normal(s));
    EXPECT_EQ(s._colors[5], RED);
}

TEST(Shapes, BoxTurnedAndMirroredBases) {
    Vec3 p{3, 1, -2};
    Basis turned = Basis::rotation({0, 1, 0}, 0.7f);
    Shapes t;
    t.box(p, {1, 2, 3}, RED, turned);
    EXPECT_EQ(outward_faces(t, p, 0, 6, 4), 6);
    expect_near(t._normals[0], turned.z);   // the +Z face stays first, along the turned z
    expect_near(t._normals[8], turned.x);   // +X third
    EXPECT_TRUE(clockwise_from_normal(t));

    Basis mirrored = turned;
    mirrored.x = -mirrored.x;
    ASSERT_LT(mirrored.determinant(), 0);
    Shapes m;
    m.box(p, {1, 2, 3}, RED, mirrored);
    EXPECT_EQ(outward_faces(m, p, 0, 6, 4), 0);  // every normal inward

    // A scaled basis scales the box: a half axis of 2 along x doubles the width.
    Shapes sc;
    sc.box({0, 0, 0}, {1, 1, 1}, RED, Basis::from_scale({2, 1, 1}));
    expect_near(sc._vertices[0], {-1, -0.5f, 0.5f});
}

TEST(Shapes, DiscCountsCapsAndRing) {
    Shapes s;
    Vec3 p{1, 2, 3};
    s.disc(p, 0.5f, 0.4f, RED);
    ASSERT_EQ(s._vertices.size(), 74u);
    ASSERT_EQ(s._indices.size(), 144u);
    expect_near(s._vertices[0], p + Vec3{0, 0, 0.2f});  // front centre
    expect_near(s._normals[0], {0, 0, 1});
    expect_near(s._vertices[1], p - Vec3{0, 0, 0.2f});  // back centre
    expect_near(s._normals[1], {0, 0, -1});
    expect_near(s._vertices[2], p + Vec3{0.5f, 0, 0.2f});  // front ring 0 on +x
    expect_near(s._vertices[3], p + Vec3{0.5f, 0, -0.2f});
    expect_near(s._vertices[4], p + Vec3{0.5f * std::cos(0.5235988f), 0.5f * std::sin(0.5235988f), 0.2f});
    // Side quads point away from the axis.
    for (int i = 0; i < 12; ++i) {
        int first = 2 + 24 + i * 4;
        Vec3 mid = (s._vertices[size_t(first)] + s._vertices[size_t(first + 2)]) * 0.5f;
        Vec3 radial{mid.x - p.x, mid.y - p.y, 0};
        EXPECT_GT(radial.dot(s._normals[size_t(first)]), 0) << "side " << i;
    }
    EXPECT_TRUE(clockwise_from_normal(s));
    // 7 sides: 2 + 42 vertices, 84 indices.
    Shapes seven;
    seven.disc({}, 1, 1, RED, 7);
    EXPECT_EQ(seven._vertices.size(), 44u);
    EXPECT_EQ(seven._indices.size(), 84u);
}

TEST(Shapes, DiscTipMakesConeOrFrustum) {
    struct Case {
        float tip;
        float front_radius;
    } cases[] = {{0.0f, 0.0f}, {-1.0f, 0.5f}, {-0.2f, 0.5f}, {0.8f, 0.8f}};
    for (const Case& c : cases) {
        Shapes s;
        s.disc({}, 0.5f, 1.0f, RED, 12, Basis{}, c.tip);
        for (int i = 0; i < 12; ++i) {
            Vec3 f = s._vertices[size_t(2 + 2 * i)], b = s._vertices[size_t(3 + 2 * i)];
            EXPECT_NEAR(std::hypot(f.x, f.y), c.front_radius, 1e-5f) << "tip " << c.tip;
            EXPECT_NEAR(std::hypot(b.x, b.y), 0.5f, 1e-5f);
            EXPECT_NEAR(f.z, 0.5f, 1e-6f);
        }
    }
}

TEST(Shapes, OvalSharesCacheAndKeepsPoles) {
    size_t before = Shapes::_unit_sphere(10, 6).size();
    EXPECT_EQ(before, 70u);
    const Vec3* cached = Shapes::_unit_sphere(10, 6).data();
    Shapes a, b;
    Vec3 p{5, 1, 0};
    a.oval(p, {1, 2, 1}, RED);
    ASSERT_EQ(a._vertices.size(), 220u);
    ASSERT_EQ(a._indices.size(), 300u);
    b.oval({-4, 0, 9}, {3, 3, 3}, RED);
    EXPECT_EQ(Shapes::_unit_sphere(10, 6).data(), cached);  // one entry, unaltered
    expect_near(Shapes::_unit_sphere(10, 6)[0], {0, -1, 0});
    // Poles at p -+ (0, 2, 0): the first band's first point, the last band's middle point.
    expect_near(a._vertices[0], p - Vec3{0, 2, 0});
    size_t last = 220 - 3 * 10;  // the last band: ten triangles
    expect_near(a._vertices[last + 1], p + Vec3{0, 2, 0});
    float lo = 1e9f, hi = -1e9f;
    for (Vec3 v : a._vertices) {
        lo = std::min(lo, v.y);
        hi = std::max(hi, v.y);
    }
    EXPECT_NEAR(lo, -1.0f, 1e-5f);
    EXPECT_NEAR(hi, 3.0f, 1e-5f);
    EXPECT_EQ(outward_faces(a, p, 0, 10, 3), 10);
    EXPECT_TRUE(clockwise_from_normal(a));
}

TEST(Shapes, MergeOffsetsIndicesAndCopies) {
    Shapes whole, part;
    whole.box({}, {1, 1, 1}, RED);
    part.box({0, 5, 0}, {1, 1, 1}, Color::hex(0x00ff00));
    whole.merge(part);
    ASSERT_EQ(whole._vertices.size(), 48u);
    ASSERT_EQ(whole._indices.size(), 72u);
    int lo = 1000, hi = -1;
    for (size_t i = 36; i < 72; ++i) {
        lo = std::min(lo, whole._indices[i]);
        hi = std::max(hi, whole._indices[i]);
    }
    EXPECT_EQ(lo, 24);
    EXPECT_EQ(hi, 47);
    EXPECT_EQ(part._vertices.size(), 24u);

    // A part finished with an origin moves; the copy inside the whole stays where it was built.
    part.finish({0, 1, 0});
    EXPECT_NEAR(part._vertices[0].y, 3.5f, 1e-6f);
    EXPECT_NEAR(whole._vertices[24].y, 4.5f, 1e-6f);

    Shapes self;
    self.tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, RED);
    self.merge(self);
    EXPECT_EQ(self._vertices.size(), 6u);
    EXPECT_EQ(self._indices, (std::vector<int32_t>{0, 2, 1, 3, 5, 4}));
}

TEST(Shapes, FinishShiftsAgainAndSharesPaint) {
    Shapes s;
    s.box({0, 0, 0}, {2, 4, 6}, RED);
    auto first = s.finish({0, 1, 0});
    EXPECT_NEAR(s._vertices[0].y, -3.0f, 1e-6f);
    ASSERT_EQ(first->surface_count(), 1);
    EXPECT_NEAR(first->surface(0).positions[0].y, -3.0f, 1e-6f);
    auto second = s.finish({0, 1, 0});
    EXPECT_NEAR(s._vertices[0].y, -4.0f, 1e-6f);
    EXPECT_NEAR(second->surface(0).positions[0].y, -4.0f, 1e-6f);
    EXPECT_EQ(s._vertices.size(), 24u);  // finish does not empty the builder

    const auto& surf = second->surface(0);
    EXPECT_TRUE(surf.valid());
    EXPECT_EQ(surf.indices.size(), 36u);
    EXPECT_TRUE(surf.uvs.empty());
    EXPECT_EQ(surf.material.get(), first->surface(0).material.get());
    EXPECT_EQ(surf.material.get(), Shapes::_paint().get());
    EXPECT_FLOAT_EQ(surf.material->roughness, 0.54f);
    EXPECT_EQ(surf.material->shading, engine::Shading::Lit);
    EXPECT_EQ(surf.material->cull, engine::Cull::Back);
    EXPECT_TRUE(surf.material->vertex_color_srgb);
    EXPECT_FALSE(surf.material->transparent());
    // Bounds follow the shifted arrays.
    EXPECT_NEAR(second->aabb().min.y, -4.0f, 1e-6f);
    EXPECT_NEAR(second->aabb().max.y, 0.0f, 1e-6f);
}

TEST(Shapes, MountRangeHysteresis) {
    engine::Node root;
    Shapes s;
    s.box({}, {1, 1, 1}, RED);
    auto mesh = s.finish();
    engine::MeshNode* near = Shapes::mount(root, mesh, "Near");
    engine::MeshNode* free = Shapes::mount(root, mesh, "Free", 0);
    engine::MeshNode* empty = Shapes::mount(root, nullptr, "Empty", 30);
    ASSERT_EQ(root.child_count(), 3);
    EXPECT_EQ(root.child("Near"), near);
    EXPECT_EQ(near->mesh, mesh);
    EXPECT_FLOAT_EQ(near->visibility_range_end, 85.0f);
    EXPECT_FLOAT_EQ(near->visibility_range_end_margin, 4.0f);
    EXPECT_EQ(empty->mesh, nullptr);
    empty->mesh = mesh;  // a caller can give it one later
    EXPECT_EQ(empty->mesh, mesh);

    // Camera distance along x, and whether the node is shown after that frame.
    struct Step {
        float distance;
        bool shown;
    } walk[] = {{10, true}, {84, true}, {88.5f, true}, {89.5f, false}, {86, false}, {82, false},
                {81.5f, false}, {80.5f, true}, {87, true}, {88.9f, true}, {300, false}, {10, true}};
    for (const Step& st : walk) {
        EXPECT_EQ(near->update_range({st.distance, 0, 0}), st.shown) << "at " << st.distance;
        EXPECT_TRUE(free->update_range({st.distance * 100, 0, 0}));
    }
}
