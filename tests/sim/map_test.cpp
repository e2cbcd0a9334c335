#include "sim/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sim/math.h"

namespace sim {
namespace {

Vec2 forward(double yaw) { return {-math::sin(yaw), -math::cos(yaw)}; }

// Difference of two road distances, wrapped into [-LENGTH/2, LENGTH/2).
double gap(double a, double b) {
    return math::wrap(a - b + Map::LENGTH / 2.0, Map::LENGTH) - Map::LENGTH / 2.0;
}

// Reaches the layout's internals: placement into a fixture list, and rebuilding.
struct MapProbe : Map {
    using Map::_bake;
    using Map::_layout;
    using Map::_place;
};

class MapTest : public ::testing::Test {
protected:
    Map map;  // bakes the road and lays out the town on first use
};

TEST_F(MapTest, RoadDistanceWrapsAndPointsFollowTheSamples) {
    EXPECT_EQ(Map::at(-12.0), Map::at(Map::LENGTH - 12.0));
    EXPECT_EQ(Map::at(Map::LENGTH), Map::at(0.0));
    EXPECT_NEAR((Map::at(3.0 * Map::LENGTH + 7.5, 2.0) - Map::at(7.5, 2.0)).length(), 0.0, 1e-9);
    EXPECT_EQ(Map::at(0.0), Map::path[0]);
    EXPECT_EQ(Map::at(5 * Map::STEP, 3.0), Map::path[5] + Map::side[5] * 3.0);
    // The last interval blends sample 599 into sample 0.
    const Vec2 mid = (Map::path[599] + Map::path[0]) * 0.5;
    EXPECT_NEAR((Map::at(Map::LENGTH - Map::STEP / 2.0) - mid).length(), 0.0, 1e-9);
    // A distance that is no number lands at the road's start instead of indexing anywhere.
    EXPECT_EQ(Map::at(std::nan("")), Map::path[0]);

    EXPECT_NEAR(Map::path[0].x, 108.13, 0.005);
    EXPECT_NEAR(Map::path[0].y, 0.0, 1e-9);
    EXPECT_GT(Map::side[0].dot(Map::path[0]), 0.0);  // the right normal points outward
    double measured = 0.0;
    for (int k = 0; k < Map::N; ++k) measured += (Map::path[(k + 1) % Map::N] - Map::path[k]).length();
    EXPECT_NEAR(measured, 762.44, 0.05);
    EXPECT_EQ(Map::junction, Map::at(Map::EXIT_D));
}

TEST_F(MapTest, ProjectInvertsAt) {
    // Sample points, mid-intervals, the last interval and both ends of the loop.
    std::vector<double> ds = {0.0, 0.3, Map::STEP, 100.0, 381.84, 500.05, 762.9, Map::LENGTH - 1e-9};
    for (int k = 0; k < 200; ++k) ds.push_back(k * 3.8151);
    for (double d : ds) {
        SCOPED_TRACE(d);
        const Vec2 on = Map::project(Map::at(d));
        EXPECT_NEAR(gap(on.x, d), 0.0, 1e-6);
        EXPECT_NEAR(on.y, 0.0, 1e-6);
        EXPECT_GE(on.x, 0.0);
        EXPECT_LT(on.x, Map::LENGTH);
        for (double lane : {8.0, -8.0}) {
            const Vec2 off = Map::project(Map::at(d, lane));
            EXPECT_NEAR(off.y, lane, 0.001);
            EXPECT_NEAR(gap(off.x, d), 0.0, 0.1);
        }
    }
    // Far from the road, every point still gets an answer on the nearest stretch.
    const Vec2 far = Map::project(Map::at(200.0, 60.0));
    EXPECT_NEAR(gap(far.x, 200.0), 0.0, 2.0);
    EXPECT_GT(far.y, 55.0);
}

// The projection as the plain search over every 15th sample: the answer must be the same to
// the last bit wherever the point lies, on cell borders and beyond the world included.
Vec2 project_by_full_scan(Vec2 pos) {
    const auto& path = Map::path;
    const auto& side = Map::side;
    const int n = Map::N;
    auto ring = [&](int i) { return i < 0 ? i + n : i >= n ? i - n : i; };
    auto dist = [&](int k) { return (pos - path[size_t(k)]).length_sq(); };
    int best = 0;
    double best_sq = dist(0);
    for (int k = 15; k < n; k += 15)
        if (dist(k) < best_sq) best_sq = dist(k), best = k;
    for (int stride : {5, 1}) {
        const int centre = best;
        for (int k = -3; k <= 3; ++k) {
            const int j = ring(centre + stride * k);
            if (dist(j) < best_sq) best_sq = dist(j), best = j;
        }
    }
    Vec2 answer{best * Map::STEP, (pos - path[size_t(best)]).dot(side[size_t(best)])};
    for (int start : {ring(best - 1), best}) {
        const Vec2 from = path[size_t(start)];
        const Vec2 axis = path[size_t(ring(start + 1))] - from;
        const double t = std::clamp((pos - from).dot(axis) / axis.length_sq(), 0.0, 1.0);
        const Vec2 diff = pos - from - axis * t;
        const double q = diff.length_sq();
        if (q <= best_sq) {
            best_sq = q;
            double d = (start + t) * Map::STEP;
            if (d >= Map::LENGTH) d -= Map::LENGTH;
            answer = {d, diff.dot(side[size_t(start)]) < 0.0 ? -std::sqrt(q) : std::sqrt(q)};
        }
    }
    return answer;
}

TEST_F(MapTest, ProjectionMatchesTheFullScanEverywhere) {
    std::vector<Vec2> points;
    // A sweep over the world and past its edge, on and between the 8-m cell borders.
    for (double x = -260.0; x <= 260.0; x += 1.37)
        for (double y = -260.0; y <= 260.0; y += 1.91) points.push_back({x, y});
    for (double x = -232.0; x <= 232.0; x += 8.0)
        for (double y = -232.0; y <= 232.0; y += 4.0) points.push_back({x, y});
    // Along and across the road, where neighbouring samples come close to a tie.
    for (int k = 0; k < 3000; ++k)
        for (double lane : {0.0, 3.1, -7.5, 25.0, -60.0}) points.push_back(Map::at(k * 0.2547, lane));
    for (const Vec2 p : points) {
        const Vec2 fast = Map::project(p), full = project_by_full_scan(p);
        ASSERT_EQ(fast.x, full.x) << p.x << "," << p.y;
        ASSERT_EQ(fast.y, full.y) << p.x << "," << p.y;
    }
}

TEST_F(MapTest, YawFollowsTheRoadIncludingTheLastInterval) {
    std::vector<double> ds = {0.0, 0.64, 120.0, 400.2, Map::LENGTH - Map::STEP / 2.0, Map::LENGTH - 0.01};
    for (int k = 0; k < 60; ++k) ds.push_back(k * 12.71);
    for (double d : ds) {
        SCOPED_TRACE(d);
        const Vec2 f = forward(Map::yaw(d));
        const Vec2 ahead = Map::at(d + 1.0) - Map::at(d);
        EXPECT_GT(f.dot(ahead) / ahead.length(), 0.999);
        // right(forward) has the direction of the interpolated normal.
        int i = int(std::floor(math::wrap(d, Map::LENGTH) / Map::STEP)) % Map::N;
        const double w = math::wrap(d, Map::LENGTH) / Map::STEP - std::floor(math::wrap(d, Map::LENGTH) / Map::STEP);
        const Vec2 n = lerp(Map::side[i], Map::side[(i + 1) % Map::N], w);
        const Vec2 right{-f.y, f.x};
        EXPECT_NEAR(right.cross(n), 0.0, 1e-12);
        EXPECT_GT(right.dot(n), 0.0);
    }
    // No jump where the loop closes.
    EXPECT_NEAR(math::wrap_angle(Map::yaw(Map::LENGTH - 1e-6) - Map::yaw(0.0)), 0.0, 1e-6);
}

TEST_F(MapTest, PavedCoversTheSideStreetAndTurningCircle) {
    struct Case {
        Vec2 offset;
        double extra;
        bool paved;
    };
    const Case cases[] = {
        {{0.0, 0.0}, 0.0, true},     // the junction itself
        {{5.0, 7.9}, 0.0, true},     // inside the flared mouth
        {{5.0, 8.5}, 0.0, false},
        {{20.0, 4.5}, 0.0, false},   // past the flare, wider than the street
        {{20.0, 4.1}, 0.0, true},
        {{20.0, 4.5}, 0.5, true},    // grown by extra
        {{86.0, 0.0}, 0.0, true},    // in the turning circle
        {{88.0, 0.0}, 0.0, false},
        {{88.0, 0.0}, 1.5, true},
        {{80.0, 6.9}, 0.0, true},
        {{84.0, 6.0}, 0.0, false},   // beyond the street's end, outside the circle
        {{-0.1, 0.0}, 0.0, false},   // behind the junction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y << " extra " << c.extra);
        EXPECT_EQ(Map::paved(Map::junction + c.offset, c.extra), c.paved);
    }
}

TEST_F(MapTest, LayoutIdsKindsAndCounts) {
    const std::vector<Site>& sites = map.sites;
    ASSERT_EQ(Map::buildings, 42);
    ASSERT_GE(sites.size(), 42u + 72u);
    ASSERT_LE(sites.size(), 42u + 100u);
    // With this generator 79 trees stand; a change here means the draws changed order.
    EXPECT_EQ(sites.size(), 42u + 79u);

    auto ids_of = [&](const char* kind) {
        std::vector<int> ids;
        for (int i = 0; i < Map::buildings; ++i)
            if (sites[i].kind == kind) ids.push_back(i);
        return ids;
    };
    EXPECT_EQ(ids_of("station"), (std::vector<int>{0, 7, 8, 25, 26}));
    EXPECT_EQ(ids_of("mill"), (std::vector<int>{2, 13, 14, 19, 20, 31, 32}));
    EXPECT_EQ(ids_of("barn"), (std::vector<int>{3, 4, 11, 12, 21, 22, 29, 30}));
    EXPECT_EQ(ids_of("house"), (std::vector<int>{1, 5, 6, 9, 10, 15, 16, 17, 18, 23, 24, 27, 28, 33, 34, 35,
                                                 36, 37, 38, 39, 40, 41}));
    std::vector<int> ruins;
    for (int i = 0; i < Map::buildings; ++i)
        if (!sites[i].built) ruins.push_back(i);
    EXPECT_EQ(ruins, (std::vector<int>{3, 8, 15, 22, 31, 34}));

    EXPECT_EQ(Map::mills, (std::vector<int>{2, 13, 14, 19, 20, 31, 32}));
    EXPECT_EQ(Map::storeys, (std::vector<int>{1, 6, 9, 16, 18, 27, 28, 35, 36, 37, 38, 39, 40, 41}));

    for (size_t i = 0; i < sites.size(); ++i) {
        SCOPED_TRACE(i);
        const Site& h = sites[i];
        const bool storey = std::find(Map::storeys.begin(), Map::storeys.end(), int(i)) != Map::storeys.end();
        const bool mill = h.kind == "mill";
        EXPECT_EQ(h.upper.has_value(), storey);
        if (storey) {
            EXPECT_TRUE(h.built);
            EXPECT_EQ(*h.upper, 0);
        }
        EXPECT_EQ(h.blades.has_value(), mill);
        EXPECT_EQ(h.spin.has_value(), mill);
        if (mill) {
            EXPECT_EQ(*h.blades, 0);
            EXPECT_EQ(*h.spin, h.pos.x);
        }
        EXPECT_EQ(h.kind == "tree", int(i) >= Map::buildings);
        EXPECT_EQ(h.sections, h.built ? 0 : WALLS_DOWN);
        EXPECT_EQ(h.roof_lost, !h.built);
        EXPECT_EQ(h.progress, h.built ? 1.0 : 0.0);
        EXPECT_EQ(h.strength, Map::STRENGTH[size_t(Map::kind_index(h.kind))]);
        EXPECT_LE(h.pos.length(), Map::LIMIT);
        EXPECT_GE(std::fabs(Map::project(h.pos).y), h.radius + 10.0);
    }

    // Worked values of the fixed placements.
    const Site& station = sites[0];
    EXPECT_EQ(station.pos, (Map::at(0.0) + Vec2{19.25, 0.65}));
    EXPECT_EQ(station.yaw, -math::PI / 2.0);
    EXPECT_EQ(station.scale, 0.88);
    EXPECT_EQ(station.variant, 1);
    EXPECT_DOUBLE_EQ(station.radius, 5.6 * 0.88);
    for (int j = 0; j < Map::TOWN; ++j) {
        const Site& h = sites[size_t(36 + j)];
        const double bank = j % 2 ? 1.0 : -1.0;
        EXPECT_EQ(h.pos, (Map::junction + Vec2{33.0 + 17.0 * (j / 2), 11.0 * bank}));
        EXPECT_EQ(h.yaw, bank < 0 ? 0.0 : math::PI);
        EXPECT_EQ(h.scale, 1.14);
        EXPECT_EQ(h.variant, j % 4);
    }
    EXPECT_EQ(Map::label("mill"), "Мельница");
    EXPECT_EQ(Map::label("tree"), "Дерево");
    EXPECT_EQ(Map::label("castle"), "");
}

TEST_F(MapTest, InstancesHoldEqualButSeparateSites) {
    Map other;
    EXPECT_EQ(map.sites, other.sites);
    EXPECT_EQ(map.sites, Map::original);
    other.sites[1].built = false;
    other.sites[2].blades = 5;
    EXPECT_TRUE(map.sites[1].built);
    EXPECT_TRUE(Map::original[1].built);
    EXPECT_EQ(*Map::original[2].blades, 0);
}

TEST_F(MapTest, RebuildingTheRoadAndLayoutGivesTheSameWorld) {
    const std::vector<Vec2> path = Map::path, side = Map::side;
    const std::vector<Site> sites = Map::original;
    const std::vector<int> mills = Map::mills, storeys = Map::storeys;
    MapProbe::_bake();
    MapProbe::_layout();
    EXPECT_EQ(Map::path, path);
    EXPECT_EQ(Map::side, side);
    EXPECT_EQ(Map::original, sites);
    EXPECT_EQ(Map::mills, mills);
    EXPECT_EQ(Map::storeys, storeys);
    EXPECT_EQ(Map::buildings, 42);
}

TEST_F(MapTest, PlacementRefusesCrowdingTheRoadTheEdgeAndTheStreet) {
    // A spot well clear of the road, the street and the world's edge.
    const Vec2 base = Map::at(300.0, 40.0);
    const double house = Map::RADIUS[0];          // a house at scale 1
    const double tree = Map::TREE_RADIUS[2];      // a tree of variant 2 at scale 1
    const Vec2 across = Map::side[size_t(300.0 / Map::STEP)];
    const Vec2 along{-across.y, across.x};

    struct Case {
        const char* what;
        const char* kind;
        int variant;
        double distance;  // from the site already there, along the road
        bool placed;
    };
    const Case cases[] = {
        {"building just inside the 6 m gap", "house", 0, 2 * house + 6.0 - 1e-6, false},
        {"building just outside the 6 m gap", "house", 0, 2 * house + 6.0 + 1e-6, true},
        {"tree just inside the 4.8 m gap", "tree", 2, house + tree + 4.8 - 1e-6, false},
        {"tree just outside the 4.8 m gap", "tree", 2, house + tree + 4.8 + 1e-6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Site> list;
        ASSERT_TRUE(MapProbe::_place(list, "house", base, 0.3, 1.0, 4));
        EXPECT_EQ(MapProbe::_place(list, c.kind, base + along * c.distance, 0.0, 1.0, c.variant), c.placed);
        EXPECT_EQ(list.size(), c.placed ? 2u : 1u);
    }

    std::vector<Site> list;
    EXPECT_FALSE(MapProbe::_place(list, "house", Map::at(300.0, house + 9.9), 0.0, 1.0, 0));   // near the road
    EXPECT_TRUE(MapProbe::_place(list, "house", Map::at(300.0, house + 10.1), 0.0, 1.0, 0));
    const Vec2 edge = Map::at(300.0, 40.0) / Map::at(300.0, 40.0).length();
    EXPECT_FALSE(MapProbe::_place(list, "barn", edge * (Map::LIMIT - 3.0 - 4.5 + 0.01), 0.0, 1.0, 0));
    EXPECT_TRUE(MapProbe::_place(list, "barn", edge * (Map::LIMIT - 3.0 - 4.5 - 0.01), 0.0, 1.0, 0));
    EXPECT_FALSE(MapProbe::_place(list, "tree", Map::junction + Vec2{40.0, 0.0}, 0.0, 1.0, 0));  // on the street
    EXPECT_FALSE(MapProbe::_place(list, "castle", base + along * 40.0, 0.0, 1.0, 0));
    ASSERT_EQ(list.size(), 2u);

    // The record a placement writes.
    ASSERT_TRUE(MapProbe::_place(list, "tree", base + along * 40.0, 1.25, 1.5, -3, false));
    const Site& t = list.back();
    EXPECT_EQ(t.kind, "tree");
    EXPECT_EQ(t.variant, 1);  // -3 modulo 4
    EXPECT_DOUBLE_EQ(t.radius, 0.49 * 1.5);
    EXPECT_EQ(t.strength, 32.0);
    EXPECT_FALSE(t.built);
    EXPECT_EQ(t.sections, WALLS_DOWN);
    EXPECT_TRUE(t.roof_lost);
    EXPECT_EQ(t.progress, 0.0);
    EXPECT_EQ(t.yaw, 1.25);
    EXPECT_EQ(t.scale, 1.5);
}

}  // namespace
}  // namespace sim
