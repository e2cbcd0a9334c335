// The camera arm's occlusion test: walls between the car and the wanted eye pull the arm in, a
// clear line leaves it, ruins block as their rebuild comes on, and trees set the canopy.

#include "town/camera_arm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "sim/section.h"

using art::CameraArm;
using sim::Vec2;

namespace {

constexpr double TREE_EXTENT = 2.5;  // crown 2.65 m at scale 1

sim::Site site(const char* kind, Vec2 pos, double yaw = 0.0) {
    sim::Site h;
    h.kind = kind;
    h.pos = pos;
    h.yaw = yaw;
    h.radius = std::string(kind) == "tree" ? 0.4 : 5.0;
    return h;
}

double smooth(double a, double b, double x) {
    const double s = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return s * s * (3.0 - 2.0 * s);
}

}  // namespace

TEST(CameraArm, BoxEntry) {
    const double r = 1.0 / std::sqrt(2.0);
    struct Case {
        const char* what;
        Vec2 o, d;
        double want;
    };
    const Vec2 e{2, 2};
    const Case cases[] = {
        {"straight into the box", {-10, 0}, {1, 0}, 8.0},
        {"along y", {0.5, -10}, {0, 1}, 8.0},
        {"diagonal onto a corner", {-10, -10}, {r, r}, 8.0 / r},
        {"from inside", {0.5, -0.5}, {1, 0}, 0.0},
        {"box behind the origin", {10, 0}, {1, 0}, 20.0},
        {"box beyond the arm", {-30, 0}, {1, 0}, 20.0},
        {"line clears by 2 m", {-10, 4}, {1, 0}, 20.0},
        {"line clears by 1 m: halfway from the grown box", {-10, 3}, {1, 0}, (10 - 3.001) + (20 - (10 - 3.001)) * 0.5},
        {"parallel beside the box", {-10, 2.5}, {1, 0}, (10 - 2.501) + (20 - (10 - 2.501)) * smooth(0, 2, 0.5)},
    };
    for (const Case& c : cases) EXPECT_NEAR(CameraArm::_arm_entry(c.o, c.d, e, 20.0), c.want, 1e-9) << c.what;
}

TEST(CameraArm, WallsPullTheArmIn) {
    // A house turned on its plot; points are given in its own frame and carried out with the
    // building rules' own transform, so the arm test must turn them back the same way.
    const sim::Site house = site("house", {40, -25}, 0.6);
    const Vec2 half = CameraArm::camera_half(house);
    EXPECT_NEAR(half.x, 4.8, 1e-12);
    EXPECT_NEAR(half.y, 4.55, 1e-12);
    auto world = [&](Vec2 p) { return sim::section::world_point(house, p); };
    auto query = [&](CameraArm& arm, const std::vector<sim::Site>& houses, Vec2 from, Vec2 to) {
        const Vec2 o = world(from);
        return arm.arm_length(o, world(to) - o, houses);
    };

    struct Case {
        const char* what;
        bool built;
        double progress;
        Vec2 from, to;
        double want;
    };
    const double L = 15.0;
    const double entry = 12.0 - half.x;
    const double grown = 12.0 - (half.x + 1.001);
    const Case cases[] = {
        {"wall ahead", true, 1.0, {-12, 0}, {3, 0}, entry},
        {"line misses by 2 m", true, 1.0, {-12, half.y + 2}, {3, half.y + 2}, L},
        {"line misses by 1 m", true, 1.0, {-12, half.y + 1}, {3, half.y + 1}, grown + (L - grown) * 0.5},
        {"arm pointing away", true, 1.0, {-12, 0}, {-27, 0}, L},
        {"arm stops short", true, 1.0, {-20, 0}, {-6, 0}, 14.0},
        {"origin inside", true, 1.0, {1, 1}, {16, 1}, 0.0},
        {"untouched ruin", false, 0.0, {-12, 0}, {3, 0}, L},
        {"ruin at 1.5 %", false, 0.015, {-12, 0}, {3, 0}, L},
        {"ruin at 10 %", false, 0.10, {-12, 0}, {3, 0}, L + (entry - L) * smooth(0.015, 0.23, 0.10)},
        {"ruin at 23 %", false, 0.23, {-12, 0}, {3, 0}, entry},
    };
    for (const Case& c : cases) {
        std::vector<sim::Site> houses{house};
        houses[0].built = c.built;
        houses[0].progress = c.progress;
        CameraArm arm;
        arm.setup(houses, TREE_EXTENT);
        EXPECT_NEAR(query(arm, houses, c.from, c.to), c.want, 1e-6) << c.what;
    }

    // Arms shorter than a millimetre, or not numbers, give 0.
    CameraArm arm;
    std::vector<sim::Site> houses{house};
    arm.setup(houses, TREE_EXTENT);
    EXPECT_EQ(arm.arm_length({0, 0}, {0.0005, 0.0005}, houses), 0.0);
    EXPECT_EQ(arm.arm_length({0, 0}, {NAN, 1}, houses), 0.0);

    // A frame state with fewer sites than the layout is read only as far as it goes.
    std::vector<sim::Site> none;
    EXPECT_NEAR(query(arm, none, {-12, 0}, {3, 0}), L, 1e-9);
    EXPECT_NEAR(query(arm, houses, {-12, 0}, {3, 0}), entry, 1e-6);
}

TEST(CameraArm, MillBoxCoversTheWheel) {
    sim::Site mill = site("mill", {0, 0});
    mill.scale = 1.2;
    const Vec2 half = CameraArm::camera_half(mill);
    EXPECT_NEAR(half.x, 3.65 * 1.2 + 0.8, 1e-6);
    EXPECT_NEAR(half.y, 1.23 * 3.65 * 1.2 + 0.815 + 0.36, 1e-5);
    sim::Site station = site("station", {0, 0});
    EXPECT_NEAR(CameraArm::camera_half(station).y, 3.9 + 1.58, 1e-12);
    EXPECT_NEAR(CameraArm::camera_half(site("tree", {0, 0}), 2.0).x, 2.15, 1e-12);
}

TEST(CameraArm, TreesAndCanopy) {
    // The car at the origin, the arm 12 m toward -x; a tree 4 m behind the car on the arm, 0.3 m
    // to the arm's left (side > 0), and a house far away.
    const Vec2 origin{0, 0}, arm{-12, 0};
    std::vector<sim::Site> houses{site("tree", {-4, -0.3}), site("house", {200, 200})};
    CameraArm view;
    view.setup(houses, TREE_EXTENT);

    const double crown_entry = 4.0 - 2.65;  // grown box: the line passes inside the crown
    EXPECT_NEAR(view.arm_length(origin, arm, houses), crown_entry, 1e-9) << "full query: the crown blocks";
    const double turn = smooth(-0.4, 2.0, 4.0) * (1 - smooth(7, 10, 4.0)) * (1 - smooth(0.15, 2.25, 0.3));
    EXPECT_NEAR(view.canopy_side, turn, 1e-9) << "swing to the side away from the tree";
    const double under = 1 - smooth(2.65 - 0.1, 2.65 + 2.3, std::hypot(4.0, 0.3));
    EXPECT_NEAR(view.canopy, under, 1e-9);

    // A low query sees the trunk only and keeps the canopy figures.
    const double trunk_entry = 4.0 - (0.4 + 0.27);
    EXPECT_NEAR(view.arm_length(origin, arm, houses, true), trunk_entry, 1e-9);
    EXPECT_NEAR(view.canopy, under, 1e-9);
    EXPECT_NEAR(view.canopy_side, turn, 1e-9);
    // A walls-only query passes through it.
    EXPECT_NEAR(view.arm_length(origin, arm, houses, true, true), 12.0, 1e-9);

    // Almost on the line, the swing keeps its last side instead of flipping.
    std::vector<sim::Site> across{site("tree", {-4, 0.3}), houses[1]};
    view.setup(across, TREE_EXTENT);
    view.arm_length(origin, arm, across);
    EXPECT_NEAR(view.canopy_side, turn, 1e-9) << "kept +1 from the previous query";
    CameraArm fresh;
    fresh.setup(across, TREE_EXTENT);
    fresh.arm_length(origin, arm, across);
    EXPECT_NEAR(fresh.canopy_side, -turn, 1e-9) << "no previous side: away from the tree";

    // A felled tree neither blocks nor shades; a full query with no tree near clears the canopy.
    across[0].built = false;
    across[0].progress = 0.0;
    EXPECT_NEAR(fresh.arm_length(origin, arm, across), 12.0, 1e-9);
    EXPECT_EQ(fresh.canopy, 0.0);
    EXPECT_EQ(fresh.canopy_side, 0.0);
}

TEST(CameraArm, ReusedNearListAnswersAsAFreshOne) {
    // A street of houses and trees; a car wandering with arms of changing length must get the
    // same answers from the reused list as from a list gathered anew for every query.
    std::vector<sim::Site> houses;
    for (int i = 0; i < 24; ++i) {
        sim::Site h = site(i % 3 == 2 ? "tree" : i % 3 ? "barn" : "house", {i * 9.0 - 100, (i % 2 ? 8 : -8) + 0.0},
                           0.3 * i);
        houses.push_back(h);
    }
    CameraArm kept;
    kept.setup(houses, TREE_EXTENT);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> step(-3, 3), length(0.5, 7), angle(-3.2, 3.2);
    Vec2 origin{-100, 0};
    int blocked = 0;
    for (int q = 0; q < 400; ++q) {
        // Now and then a long arm, then short ones while the car runs on: the list made for the
        // long arm must still serve.
        origin = {origin.x + std::abs(step(random)), std::clamp(origin.y + step(random), -4.0, 4.0)};
        if (origin.x > 110) origin.x = -100;
        const double a = angle(random), l = q % 16 == 0 ? 22.0 : length(random);
        const Vec2 arm{l * std::cos(a), l * std::sin(a)};
        CameraArm fresh;
        fresh.setup(houses, TREE_EXTENT);
        fresh.canopy_side = kept.canopy_side;
        const double answer = kept.arm_length(origin, arm, houses);
        EXPECT_DOUBLE_EQ(answer, fresh.arm_length(origin, arm, houses)) << q;
        if (answer < l - 1e-9) ++blocked;
        EXPECT_DOUBLE_EQ(kept.canopy, fresh.canopy) << q;
        EXPECT_DOUBLE_EQ(kept.canopy_side, fresh.canopy_side) << q;
    }
    EXPECT_GT(blocked, 40) << "the walk passes the street's buildings";
}
