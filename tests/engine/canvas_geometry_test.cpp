#include "engine/canvas/canvas_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace cg = engine::canvas_geometry;
using engine::LineCap;
using engine::LineJoin;
using engine::Stroke;
using engine::Vec2;

namespace {

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

bool inside_polygon(const std::vector<Vec2>& poly, Vec2 p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Barycentric weights of p in triangle abc, or nothing when p is outside it.
std::optional<std::array<float, 3>> weights(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    float d = cross(b - a, c - a);
    if (std::fabs(d) < 1e-12f) return std::nullopt;
    float w1 = cross(p - a, c - a) / d, w2 = cross(b - a, p - a) / d, w0 = 1 - w1 - w2;
    const float e = -1e-5f;
    if (w0 < e || w1 < e || w2 < e) return std::nullopt;
    return std::array<float, 3>{w0, w1, w2};
}

// The coverage the mesh gives a point: the strongest of the triangles over it (0 off the mesh).
float coverage_at(const cg::Mesh& m, Vec2 p) {
    float best = 0.0f;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        uint32_t i = m.indices[t], j = m.indices[t + 1], k = m.indices[t + 2];
        if (auto w = weights(p, m.points[i], m.points[j], m.points[k]))
            best = std::max(best, (*w)[0] * m.coverage[i] + (*w)[1] * m.coverage[j] + (*w)[2] * m.coverage[k]);
    }
    return best;
}

float distance_to_path(const std::vector<Vec2>& path, Vec2 p) {
    float best = 1e30f;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        Vec2 a = path[i], d = path[i + 1] - a;
        float t = std::clamp((p - a).dot(d) / d.dot(d), 0.0f, 1.0f);
        best = std::min(best, (p - (a + d * t)).length());
    }
    return best;
}

struct PolygonCase {
    std::string name;
    std::vector<Vec2> points;
};

std::vector<PolygonCase> concave_cases() {
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
        float a = float(i) * 0.6283185f, r = i % 2 ? 18.0f : 50.0f;
        star.push_back({60 + r * std::cos(a), 60 + r * std::sin(a)});
    }
    std::vector<Vec2> comb{{0, 0}, {100, 0}, {100, 60}};
    for (int i = 4; i >= 0; --i) {
        comb.push_back({float(i) * 20 + 15, 60});
        comb.push_back({float(i) * 20 + 15, 15});
        comb.push_back({float(i) * 20 + 5, 15});
        comb.push_back({float(i) * 20 + 5, 60});
    }
    comb.push_back({0, 60});
    std::vector<Vec2> l_shape{{0, 0}, {40, 0}, {40, 70}, {90, 70}, {90, 100}, {0, 100}};
    std::vector<Vec2> l_reversed(l_shape.rbegin(), l_shape.rend());
    // A "C" with collinear points on its back and a repeated vertex.
    std::vector<Vec2> c_shape{{0, 0}, {80, 0}, {80, 20}, {20, 20}, {20, 50}, {20, 50},
                              {80, 50}, {80, 70}, {0, 70}, {0, 35}};
    // An arrow, like the HUD's block arrows.
    std::vector<Vec2> arrow{{-10, -4}, {2, -4}, {2, -10}, {11, 0}, {2, 10}, {2, 4}, {-10, 4}};
    return {{"star", star}, {"comb", comb}, {"l_shape", l_shape}, {"l_reversed", l_reversed},
            {"c_shape", c_shape}, {"arrow", arrow}};
}

}  // namespace

TEST(CanvasGeometry, TriangulationOfConcavePolygonsCoversExactlyTheInterior) {
    for (const PolygonCase& c : concave_cases()) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> tri = cg::triangulate(c.points);
        ASSERT_EQ(tri.size() % 3, 0u);
        ASSERT_FALSE(tri.empty());
        const float area = cg::signed_area(c.points);
        double sum = 0.0;
        for (size_t t = 0; t < tri.size(); t += 3) {
            ASSERT_LT(tri[t + 2], c.points.size());
            Vec2 a = c.points[tri[t]], b = c.points[tri[t + 1]], d = c.points[tri[t + 2]];
            float ta = 0.5f * cross(b - a, d - a);
            // Every triangle winds as the polygon does: none is folded over.
            EXPECT_GT(ta * area, 0.0f);
            sum += std::fabs(ta);
            EXPECT_TRUE(inside_polygon(c.points, (a + b + d) / 3.0f));
        }
        EXPECT_NEAR(sum, std::fabs(area), std::fabs(area) * 1e-4);

        // Every sample inside lies in exactly one triangle, every sample outside in none.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (Vec2 p : c.points) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        int wrong = 0;
        for (float y = y0 - 3.13f; y < y1 + 3; y += (y1 - y0) / 37.0f)
            for (float x = x0 - 3.07f; x < x1 + 3; x += (x1 - x0) / 41.0f) {
                Vec2 p{x, y};
                int hits = 0;
                for (size_t t = 0; t < tri.size(); t += 3)
                    if (weights(p, c.points[tri[t]], c.points[tri[t + 1]], c.points[tri[t + 2]])) ++hits;
                if (hits != (inside_polygon(c.points, p) ? 1 : 0)) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(CanvasGeometry, DegenerateOutlinesGiveNothingAndCrossedOnesStillEnd) {
    EXPECT_TRUE(cg::triangulate(std::vector<Vec2>{}).empty());
    EXPECT_TRUE(cg::triangulate(std::vector<Vec2>{{0, 0}, {10, 0}}).empty());
    EXPECT_TRUE(cg::triangulate(std::vector<Vec2>{{0, 0}, {10, 0}, {20, 0}, {5, 0}}).empty());
    EXPECT_TRUE(cg::triangulate(std::vector<Vec2>{{1, 1}, {1, 1}, {1, 1}}).empty());
    EXPECT_TRUE(cg::triangulate(std::vector<Vec2>{{0, 0}, {NAN, 3}, {10, 0}}).empty());
    // A bow tie crosses itself: some triangles, and the call returns.
    std::vector<uint32_t> bow = cg::triangulate(std::vector<Vec2>{{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    EXPECT_EQ(bow.size() % 3, 0u);
    EXPECT_LE(bow.size(), 6u);
}

TEST(CanvasGeometry, FilledPolygonEdgeIsHalfCoveredWithinOnePixel) {
    cg::Mesh m;
    const std::vector<Vec2> l_shape{{0, 0}, {40, 0}, {40, 70}, {90, 70}, {90, 100}, {0, 100}};
    cg::fill_polygon(m, l_shape, 1.0f);
    EXPECT_FLOAT_EQ(coverage_at(m, {20, 50}), 1.0f);
    EXPECT_FLOAT_EQ(coverage_at(m, {60, 85}), 1.0f);
    EXPECT_NEAR(coverage_at(m, {0, 50}), 0.5f, 0.02f);        // on the outline
    EXPECT_NEAR(coverage_at(m, {40, 30}), 0.5f, 0.02f);       // on the inner edge of the L
    EXPECT_NEAR(coverage_at(m, {-0.25f, 50}), 0.25f, 0.02f);  // a quarter pixel outside
    EXPECT_FLOAT_EQ(coverage_at(m, {-0.6f, 50}), 0.0f);
    EXPECT_FLOAT_EQ(coverage_at(m, {60, 50}), 0.0f);          // in the notch
    EXPECT_FLOAT_EQ(coverage_at(m, {41, 30}), 0.0f);
}

TEST(CanvasGeometry, StrokeJoins) {
    // A right-angle corner at (100, 0), stroke 20 wide: the joins differ only outside the corner.
    const std::vector<Vec2> corner{{0, 0}, {100, 0}, {100, 100}};
    struct Case {
        LineJoin join;
        float miter_corner;  // (108, -8): inside the miter's square, 11.3 from the vertex
        float round_rim;     // 9 from the vertex at 45 degrees outward
    } cases[] = {{LineJoin::Miter, 1.0f, 1.0f}, {LineJoin::Round, 0.0f, 1.0f}, {LineJoin::Bevel, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.join));
        cg::Mesh m;
        Stroke s;
        s.width = 20;
        s.join = c.join;
        cg::stroke(m, corner, s, false, 1.0f);
        EXPECT_NEAR(coverage_at(m, {108, -8}), c.miter_corner, 1e-4f);
        EXPECT_NEAR(coverage_at(m, {100 + 6.364f, -6.364f}), c.round_rim, 1e-4f);
        // Along both legs: full inside, half on the edge, none a pixel beyond.
        for (Vec2 p : {Vec2{50, 9}, Vec2{50, -9}, Vec2{91, 50}, Vec2{109, 50}, Vec2{99, 3}})
            EXPECT_FLOAT_EQ(coverage_at(m, p), 1.0f) << p.x << "," << p.y;
        EXPECT_NEAR(coverage_at(m, {50, 10}), 0.5f, 0.02f);
        EXPECT_NEAR(coverage_at(m, {110, 50}), 0.5f, 0.02f);
        for (Vec2 p : {Vec2{50, 11}, Vec2{50, -11}, Vec2{111, 50}, Vec2{88, 50}, Vec2{80, 20}})
            EXPECT_FLOAT_EQ(coverage_at(m, p), 0.0f) << p.x << "," << p.y;
        // Round and bevel joins stay within the stroke's reach of the vertex.
        if (c.join != LineJoin::Miter)
            for (Vec2 p : m.points) EXPECT_LE(distance_to_path(corner, p), 10.52f) << p.x << "," << p.y;
    }
}

TEST(CanvasGeometry, SharpMiterFallsBackToBevelAtTheLimit) {
    // A turn of about 170 degrees: a miter would reach far past the vertex.
    const std::vector<Vec2> spike{{0, 0}, {100, 0}, {0, 17}};
    for (float limit : {4.0f, 100.0f}) {
        cg::Mesh m;
        Stroke s;
        s.width = 10;
        s.join = LineJoin::Miter;
        s.miter_limit = limit;
        cg::stroke(m, spike, s, false, 1.0f);
        float reach = 0.0f;
        for (Vec2 p : m.points) reach = std::max(reach, p.x - 100.0f);
        if (limit == 4.0f)
            EXPECT_LT(reach, 5.6f);  // bevel: at most the half width and fringe past the vertex
        else
            EXPECT_GT(reach, 20.0f);  // the full miter point
    }
}

TEST(CanvasGeometry, StrokeCapsAndThinLines) {
    const std::vector<Vec2> seg{{0, 0}, {100, 0}};
    struct Case {
        LineCap cap;
        float beyond_end;  // coverage 4 units past the end, on the axis
    } cases[] = {{LineCap::Butt, 0.0f}, {LineCap::Square, 1.0f}, {LineCap::Round, 1.0f}};
    for (const Case& c : cases) {
        cg::Mesh m;
        Stroke s;
        s.width = 12;
        s.cap = c.cap;
        cg::stroke(m, seg, s, false, 1.0f);
        EXPECT_NEAR(coverage_at(m, {104, 0}), c.beyond_end, 1e-4f);
        EXPECT_NEAR(coverage_at(m, {-4, 0}), c.beyond_end, 1e-4f);
        EXPECT_FLOAT_EQ(coverage_at(m, {-4, 5.5f}), c.cap == LineCap::Square ? 1.0f : 0.0f);
        EXPECT_NEAR(coverage_at(m, {0, 0}), c.cap == LineCap::Butt ? 0.5f : 1.0f, 0.02f);
    }
    // A quarter-pixel line keeps a one-pixel fringe and fades instead: same ink per unit length.
    cg::Mesh thin;
    Stroke s;
    s.width = 0.25f;
    cg::stroke(thin, seg, s, false, 1.0f);
    EXPECT_NEAR(coverage_at(thin, {50, 0}), 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(coverage_at(thin, {50, 1.01f}), 0.0f);
}

TEST(CanvasGeometry, ClosedStrokeJoinsItsStart) {
    const std::vector<Vec2> square{{0, 0}, {50, 0}, {50, 50}, {0, 50}};
    cg::Mesh m;
    Stroke s;
    s.width = 8;
    s.join = LineJoin::Miter;
    cg::stroke(m, square, s, true, 1.0f);
    for (Vec2 p : {Vec2{-3.5f, -3.5f}, Vec2{53.5f, 53.5f}, Vec2{25, 0}, Vec2{0, 25}}) EXPECT_FLOAT_EQ(coverage_at(m, p), 1.0f);
    EXPECT_FLOAT_EQ(coverage_at(m, {25, 25}), 0.0f);
}

TEST(CanvasGeometry, DashesFollowThePattern) {
    const std::vector<Vec2> path{{0, 0}, {60, 0}, {60, 40}};  // 100 long with a corner at 60
    auto total = [](const std::vector<std::vector<Vec2>>& d) {
        float t = 0;
        for (const auto& dash : d)
            for (size_t i = 0; i + 1 < dash.size(); ++i) t += (dash[i + 1] - dash[i]).length();
        return t;
    };
    auto d = cg::dashes(path, 10, 5, 0);
    ASSERT_EQ(d.size(), 7u);  // at 0, 15, ..., 90
    EXPECT_NEAR(total(d), 70.0f, 1e-3f);
    // Three units into the pattern: the fifth dash, from 57 to 67, goes round the corner.
    auto shifted = cg::dashes(path, 10, 5, 3);
    ASSERT_EQ(shifted.size(), 7u);
    EXPECT_NEAR((shifted[0][1] - shifted[0][0]).length(), 7.0f, 1e-4f);
    EXPECT_EQ(shifted[4].size(), 3u);
    EXPECT_NEAR(total(shifted), 67.0f, 1e-3f);
    EXPECT_TRUE(cg::dashes(path, 0, 5, 0).empty());
    EXPECT_EQ(cg::dashes(path, 10, 0, 0).size(), 1u);
}

TEST(CanvasGeometry, ArcsAndRoundedBoxes) {
    // Chords stay within a quarter pixel of the circle.
    for (float r : {2.0f, 12.0f, 300.0f}) {
        int n = cg::arc_segments(r, 6.2831853f);
        float sagitta = r * (1 - std::cos(3.14159265f / float(n)));
        EXPECT_LE(sagitta, 0.2501f) << r;
    }
    auto box = cg::rounded_rect({10, 20, 100, 40}, 15, 4);
    EXPECT_EQ(box.size(), 20u);
    EXPECT_GT(cg::signed_area(box), 0.0f);  // clockwise on screen
    float area = std::fabs(cg::signed_area(box));
    EXPECT_NEAR(area, 100 * 40 - (4 - 3.14159f) * 15 * 15, 40.0f);
    // A corner larger than the box is held to half its height.
    auto pill = cg::rounded_rect({0, 0, 100, 20}, 50, 8);
    for (Vec2 p : pill) EXPECT_TRUE(p.y >= -1e-4f && p.y <= 20.0001f);
    EXPECT_EQ(cg::rounded_rect({0, 0, 10, 10}, 0, 4).size(), 4u);
}

TEST(CanvasGeometry, ArbitraryOutlinesAlwaysGiveValidMeshes) {
    // Random, crossing, repeating outlines: every call ends and every index points at a vertex.
    uint32_t seed = 99;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<Vec2> pts;
        int n = 1 + int(next() * 24);
        for (int i = 0; i < n; ++i) {
            Vec2 p{std::floor(next() * 8) * 10, std::floor(next() * 8) * 10};  // a coarse grid: repeats and collinear runs
            pts.push_back(p);
        }
        std::vector<uint32_t> tri = cg::triangulate(pts);
        ASSERT_EQ(tri.size() % 3, 0u);
        for (uint32_t i : tri) ASSERT_LT(i, pts.size());
        cg::Mesh m;
        cg::fill_polygon(m, pts, 1.0f);
        Stroke s;
        s.width = 1 + next() * 10;
        s.join = LineJoin(round % 3);
        s.cap = LineCap(round % 3);
        cg::stroke(m, pts, s, round % 2 == 0, 1.0f);
        for (uint32_t i : m.indices) ASSERT_LT(i, m.points.size());
        ASSERT_EQ(m.points.size(), m.coverage.size());
        for (Vec2 p : m.points) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}
