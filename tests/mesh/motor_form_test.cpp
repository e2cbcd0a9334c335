#include "mesh/motor_form.h"

#include <gtest/gtest.h>

#include "engine/expect_vec.h"

#include <cmath>

using art::MotorForm;
using engine::Basis;
using engine::Color;
using engine::Vec3;

namespace {

constexpr Color PAINT = Color::hex(0x8caac5);


// The area of the emitted triangles projected on the ground, and whether all face up.
float up_area(const MotorForm& m, size_t first_index, bool* all_up) {
    float area = 0;
    *all_up = true;
    for (size_t t = first_index; t + 2 < m._indices.size(); t += 3) {
        Vec3 a = m._vertices[size_t(m._indices[t])], b = m._vertices[size_t(m._indices[t + 1])],
             c = m._vertices[size_t(m._indices[t + 2])];
        area += 0.5f * std::fabs((b - a).cross(c - a).y);
        if (m._normals[size_t(m._indices[t])].y < 0.999f) *all_up = false;
    }
    return area;
}

float triangle_area(const MotorForm& m) {
    float area = 0;
    for (size_t t = 0; t + 2 < m._indices.size(); t += 3) {
        Vec3 a = m._vertices[size_t(m._indices[t])], b = m._vertices[size_t(m._indices[t + 1])],
             c = m._vertices[size_t(m._indices[t + 2])];
        area += 0.5f * (b - a).cross(c - a).length();
    }
    return area;
}

}  // namespace

TEST(MotorForm, BeamAndPipeFramesAndLengths) {
    const struct {
        Vec3 a, b;
        bool vertical_reference;
    } cases[] = {
        {{0, 0, 0}, {0, 2, 0}, true},                 // straight up
        {{0, 2, 0}, {0, 0, 0}, true},                 // straight down
        {{0, 0, 0}, {0, 1, 0.2f}, true},              // 11.3 degrees off vertical
        {{0, 0, 0}, {0, std::cos(0.24f), std::sin(0.24f)}, false},  // 13.8 degrees: up is the reference
        {{1, 0, 0}, {-1, 0.5f, 2}, false},
    };
    for (const auto& c : cases) {
        const Basis f = MotorForm::frame(c.a, c.b);
        const Vec3 d = (c.b - c.a).normalized();
        expect_near3(f.z, -d);
        EXPECT_NEAR(f.determinant(), 1.0f, 1e-5f);
        if (c.vertical_reference) {
            EXPECT_NEAR(f.x.x, 0.0f, 1e-6f);  // first axis in the plane x = 0
        } else {
            EXPECT_NEAR(f.x.y, 0.0f, 1e-6f);  // first axis horizontal
        }
        const float len = (c.b - c.a).length();
        MotorForm beam;
        beam.beam(c.a, c.b, 0.1f, 0.05f, PAINT);
        ASSERT_EQ(beam.vertex_count(), 24);
        // +Z face corners sit at half length + 0.004 from the midpoint along the segment.
        const Vec3 mid = (c.a + c.b) * 0.5f;
        EXPECT_NEAR((beam._vertices[0] - mid).dot(f.z), (len + 0.008f) / 2, 1e-5f);
        MotorForm pipe;
        pipe.pipe(c.a, c.b, 0.05f, PAINT);
        ASSERT_EQ(pipe.vertex_count(), 2 + 6 * 7);
        // The caps' centres are exactly the two ends.
        expect_near3(pipe._vertices[0], c.a);
        expect_near3(pipe._vertices[1], c.b);
    }
}

TEST(MotorForm, RimCornersAndBevelCap) {
    auto r = MotorForm::rim(1.0f, 0.5f, -2.0f, 2.0f, 0.3f);
    ASSERT_EQ(r.size(), 8u);
    expect_near3(r[0], {0.7f, 0.5f, -2.0f});
    expect_near3(r[2], {-1.0f, 0.5f, -1.7f});
    expect_near3(r[7], {1.0f, 0.5f, -1.7f});
    // A bevel larger than 0.445 of the length cuts only that much.
    auto s = MotorForm::rim(1.0f, 0, 0.0f, 0.5f, 1.0f);
    expect_near3(s[2], {-1.0f, 0, 0.2225f});
    expect_near3(s[3], {-1.0f, 0, 0.2775f});
    // Bevel 0: a rectangle with doubled corners.
    auto q = MotorForm::rim(1.0f, 0, -1, 1, 0);
    expect_near3(q[0], q[7]);
    expect_near3(q[1], q[2]);
}

TEST(MotorForm, WallsBetweenRimsFaceOutwardAndCapsUpAndDown) {
    MotorForm m;
    m.walls(MotorForm::rim(1, 0, -2, 2, 0.3f), MotorForm::rim(0.9f, 1, -1.8f, 1.8f, 0.25f), PAINT, true);
    ASSERT_EQ(m.vertex_count(), 8 * 4 + 2 * 6 * 3);
    for (int f = 0; f < 8; ++f) {
        Vec3 mid;
        for (int k = 0; k < 4; ++k) mid += m._vertices[size_t(f * 4 + k)];
        mid = mid / 4.0f;
        EXPECT_GT((Vec3{mid.x, 0, mid.z}).dot(m._normals[size_t(f * 4)]), 0) << "wall " << f;
    }
    for (int t = 0; t < 6; ++t) EXPECT_GT(m._normals[size_t(32 + t * 3)].y, 0.99f);
    for (int t = 6; t < 12; ++t) EXPECT_LT(m._normals[size_t(32 + t * 3)].y, -0.99f);
    // Outlines of different lengths add nothing rather than reading past the shorter one.
    MotorForm bad;
    bad.walls(MotorForm::rim(1, 0, -1, 1, 0), MotorForm::panel(1, 1, 1, 0, 2, 0.2f), PAINT, true);
    EXPECT_EQ(bad.vertex_count(), 0);
}

TEST(MotorForm, QuarterOutlinesMirrorAndOpenTheCabin) {
    const float w = 1.0f, len = 2.0f, cut = 0.3f;
    // No opening: five plan points, signs applied; front right and rear left reversed.
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            auto q = MotorForm::panel(sx, sz, w, 0.4f, len, cut);
            ASSERT_EQ(q.size(), 5u);
            std::vector<Vec3> expect = {{0, 0.4f, 0}, {0, 0.4f, sz * len}, {sx * (w - cut), 0.4f, sz * len},
                                        {sx * w, 0.4f, sz * (len - cut)}, {sx * w, 0.4f, 0}};
            if (sx * sz < 0) std::reverse(expect.begin(), expect.end());
            for (size_t i = 0; i < 5; ++i) expect_near3(q[i], expect[i]);
        }
    // A cabin wholly ahead of the centre misses the rear quarters; one starting at the centre
    // line has no origin point.
    EXPECT_EQ(MotorForm::panel(1, 1, w, 0, len, cut, 0.8f, -1.5f, -0.2f).size(), 5u);
    auto opened = MotorForm::panel(1, 1, w, 0, len, cut, 0.8f, 0.0f, 1.0f);
    ASSERT_EQ(opened.size(), 7u);
    for (const Vec3& p : opened) EXPECT_FALSE(p.x == 0 && p.z == 0);
    EXPECT_EQ(MotorForm::panel(1, 1, w, 0, len, cut, 0.8f, 0.5f, 1.0f).size(), 9u);
    // Same inner, start and end: the same count in every quarter, as walls needs.
    EXPECT_EQ(MotorForm::panel(-1, 1, w, 0, len, cut, 0.8f, 0.5f, 1.0f).size(), 9u);
}

TEST(MotorForm, DeckCoversTheQuarterLessTheOpeningFacingUp) {
    const float w = 1.0f, len = 2.0f, cut = 0.3f;
    const float quarter = w * len - cut * cut / 2;
    const struct {
        float inner, start, end, hole;
    } cases[] = {{0, 0, 0, 0}, {0.8f, 0.5f, 1.0f, 0.8f * 0.5f}, {0.8f, 0.0f, 1.0f, 0.8f}};
    for (const auto& c : cases)
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                MotorForm m;
                // For the front quarters the cabin interval is mirrored so the hole is the same.
                const float start = sz > 0 ? c.start : -c.end, end = sz > 0 ? c.end : -c.start;
                m.deck(MotorForm::panel(sx, sz, w, 0.3f, len, cut, c.inner, start, end), PAINT);
                bool up = false;
                EXPECT_NEAR(up_area(m, 0, &up), quarter - c.hole, 1e-4f) << sx << " " << sz << " " << c.inner;
                EXPECT_TRUE(up);
            }
    // A rim with doubled corners is still filled; a degenerate outline adds nothing.
    MotorForm r;
    r.deck(MotorForm::rim(1, 0, -1, 1, 0), PAINT);
    bool up = false;
    EXPECT_NEAR(up_area(r, 0, &up), 4.0f, 1e-4f);
    EXPECT_TRUE(up);
    MotorForm flat;
    flat.deck({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, PAINT);
    EXPECT_EQ(flat.vertex_count(), 0);
}

TEST(MotorForm, WheelArchIsAMirroredHalfRing) {
    MotorForm right, left;
    right.wheel_arch(1.0f, -1.3f, 0.45f, 0.5f, 0.1f, PAINT);
    left.wheel_arch(-1.0f, -1.3f, 0.45f, 0.5f, 0.1f, PAINT);
    ASSERT_EQ(right.vertex_count(), 8 * 2 * 4);
    ASSERT_EQ(left.vertex_count(), right.vertex_count());
    // The left arch is the right one mirrored in x = 0, and both lie over the top only.
    for (const Vec3& q : left._vertices) {
        bool found = false;
        for (const Vec3& p : right._vertices)
            found = found || (Vec3{-p.x, p.y, p.z} - q).length() < 1e-5f;
        EXPECT_TRUE(found);
        EXPECT_GE(q.y, 0.45f - 1e-5f);
    }
    for (int step = 0; step < 8; ++step) {
        EXPECT_NEAR(right._normals[size_t(step * 8)].x, 1.0f, 1e-5f);    // ring faces outwards
        EXPECT_NEAR(left._normals[size_t(step * 8)].x, -1.0f, 1e-5f);
        const Vec3 band = right._vertices[size_t(step * 8 + 4)] - Vec3{1.0f, 0.45f, -1.3f};
        EXPECT_GT(band.dot(right._normals[size_t(step * 8 + 4)]), 0);  // band faces away from the wheel
    }
}

TEST(MotorForm, WheelWellCutRemovesOnlyWhatLiesInside) {
    const float inner = 0.6f, axle = -1.3f, center = 0.45f, radius = 0.5f;
    const struct {
        const char* what;
        Vec3 a, b, c, d;
        float kept_area;
    } cases[] = {
        // Beyond the arch's rear side: kept whole.
        {"outside", {1.0f, 0.0f, -0.7f}, {1.0f, 0.0f, -0.2f}, {1.0f, 1.0f, -0.2f}, {1.0f, 1.0f, -0.7f}, 0.5f},
        // Touching the inner plane from inboard: stays whole.
        {"touching", {0.6f, 0.0f, -1.5f}, {0.6f, 0.0f, -1.1f}, {0.2f, 0.0f, -1.1f}, {0.2f, 0.0f, -1.5f}, 0.16f},
        // Inside the well, far below the axle (no floor): gone.
        {"inside", {0.8f, -3.0f, -1.4f}, {0.8f, -3.0f, -1.2f}, {1.0f, -3.0f, -1.2f}, {1.0f, -3.0f, -1.4f}, 0.0f},
        // A side panel across the well's rear edge: only the part outside the arch is kept.
        {"across", {1.0f, 0.0f, -1.3f}, {1.0f, 0.0f, -0.3f}, {1.0f, 0.4f, -0.3f}, {1.0f, 0.4f, -1.3f}, 0.2f},
    };
    for (const auto& c : cases) {
        MotorForm m;
        m.face(c.a, c.b, c.c, c.d, PAINT);
        const Vec3 normal = m._normals[0];
        m.cut_wheel_well(1.0f, inner, axle, center, radius);
        EXPECT_NEAR(triangle_area(m), c.kept_area, 1e-4f) << c.what;
        for (size_t t = 0; t < m._indices.size(); ++t) {
            EXPECT_EQ(m._normals[size_t(m._indices[t])], normal) << c.what;
            const Vec3 p = m._vertices[size_t(m._indices[t])];
            if (p.x > inner + 1e-4f && p.y < center) {
                EXPECT_GE(std::fabs(p.z - axle), radius - 1e-4f) << c.what;
            }
        }
        // Kept pieces face the same way as the face they came from.
        for (size_t t = 0; t + 2 < m._indices.size(); t += 3) {
            Vec3 a = m._vertices[size_t(m._indices[t])], b = m._vertices[size_t(m._indices[t + 1])],
                 d = m._vertices[size_t(m._indices[t + 2])];
            EXPECT_GE((d - a).cross(b - a).dot(normal), -1e-6f) << c.what;  // clockwise from the front
        }
    }
    // The other side's well leaves the right side alone.
    MotorForm m;
    m.box({1.0f, 0.3f, -1.3f}, {0.2f, 0.2f, 0.2f}, PAINT);
    m.cut_wheel_well(-1.0f, inner, axle, center, radius);
    EXPECT_EQ(m._indices.size(), 36u);
    m.cut_wheel_well(1.0f, inner, axle, center, radius);
    EXPECT_TRUE(m._indices.empty());
}
