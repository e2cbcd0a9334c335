/*
 * Checks the geometry and damage rules of buildings split into numbered sections. A fixture of
 * named sites feeds a table of segments, each given in a site's local frame, turned into world
 * coordinates and passed to both cast and trace, which must agree on the section struck. The
 * remaining tests cover the helpers for frames, wall sides, stairs and roof heights, then the
 * impact thresholds. Expected distances are worked out from wall positions and roof slopes rather
 * than copied from results, so a change of dimensions has to be carried into these numbers too.
 */
#include "sim/section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "sim/map.h"
#include "sim/math.h"
#include "sim/roof.h"

namespace sim {
namespace {

using namespace section;

// Passed as the finish height, infinity means the segment stays at its starting height all the
// way.
constexpr double LEVEL = std::numeric_limits<double>::infinity();
constexpr double ANY = std::numeric_limits<double>::quiet_NaN();  // t not checked

// Fills in what the geometry calls read from a site. Trees take their radius from a separate
// table, while strength is looked up by kind index for all kinds.
Site building(const std::string& kind, double scale = 1.0) {
    Site h;
    h.kind = kind;
    h.scale = scale;
    const int k = Map::kind_index(kind);
    h.radius = (kind == "tree" ? Map::TREE_RADIUS[0] : Map::RADIUS[size_t(k)]) * scale;
    h.strength = Map::STRENGTH[size_t(k)];
    if (kind == "mill") {
        // No blade bit set means all blades stand. The spin of 0.3 is repeated in sail_centre, so
        // the two must change together.
        h.blades = 0;
        h.spin = 0.3;
    }
    // Comes last because half depends on the kind and scale set above.
    h.half = half(h);
    return h;
}

// The small village the cast is tried against; all stand at the origin with yaw 0 unless
// said otherwise, so local and world coordinates agree.
std::map<std::string, Site> fixture() {
    // In sections, upper and blades a set bit marks a lost piece, and the bit number is the
    // section or blade number: 1 << 3 breaks section 3 only.
    std::map<std::string, Site> f;
    f["house"] = building("house");
    f["house, roof lost"] = building("house");
    f["house, roof lost"].roof_lost = true;
    f["house, bit 3 broken"] = building("house");
    f["house, bit 3 broken"].sections = 1 << 3;
    f["house, bit 1 broken"] = building("house");
    f["house, bit 1 broken"].sections = 1 << 1;
    f["house, turned"] = building("house");
    f["house, turned"].pos = {50.0, 20.0};
    f["house, turned"].yaw = 0.7;
    f["two storeys"] = building("house");
    // Zero means an upper storey with all its walls standing, not the absence of one; a house
    // whose upper is left alone has a single storey.
    f["two storeys"].upper = 0;
    // The next variants copy this entry, so it has to be filled in first.
    f["two storeys, upper bit 3 broken"] = f["two storeys"];
    f["two storeys, upper bit 3 broken"].upper = 1 << 3;
    f["two storeys, upper collapsed"] = f["two storeys"];
    f["two storeys, upper collapsed"].upper = WALLS_DOWN;
    f["barn"] = building("barn");
    f["station"] = building("station");
    f["mill"] = building("mill");
    f["mill, blade 0 lost"] = building("mill");
    // Bit 0 set, so blade 0 is gone; the value 2 below sets bit 1 and removes blade 1.
    f["mill, blade 0 lost"].blades = 1;
    f["mill, blade 1 lost"] = building("mill");
    f["mill, blade 1 lost"].blades = 2;
    f["ruin"] = building("house");
    f["ruin"].built = false;
    f["tree"] = building("tree");
    return f;
}

// Centre of blade i's sail of the fixture mill, in local coordinates (x, height, y).
Vec3 sail_centre(int i) {
    // The half width of a scale-1 mill, which turns HUB_Z into metres.
    const double r = 3.65;
    // Spin, plus a quarter turn per blade, plus an eighth of a turn to the sail. Blade 0 gives
    // about 1.085 radians.
    const double angle = 0.3 + i * math::PI / 2.0 + math::PI / 4.0;
    const double c = math::cos(angle), s = math::sin(angle);
    const Vec3 o = roof::OFFSET;
    // The offset turns about the hub in the upright x-height plane, so the depth along y is the
    // same for all blades.
    return {o.x * c - o.y * s, roof::HUB_Y + o.x * s + o.y * c, roof::HUB_Z * r};
}

TEST(SectionCast, SegmentsAgainstTheFixtureVillage) {
    const std::map<std::string, Site> village = fixture();
    const double win = 0.62 * 3.7;  // a window's centre on an x wall of a house

    // Tower apothem of a scale-1 mill at 6 m, and the gable's upper face 1 m off the ridge.
    const double tower6 = 1.04 * 3.65 + (0.64 - 1.04) * 3.65 * (6.0 - 3.3) / (11.06 - 3.3);
    // The roof drops 2.58 over 4.45 m, so 1 m off the ridge it is about 0.58 lower. The 0.167
    // thickness is measured square to the slope; multiplying by pitch / eaves_x makes it vertical,
    // which puts the upper face near 7.13.
    const double eaves_x = 4.0 + 0.45, pitch = std::sqrt(eaves_x * eaves_x + 2.58 * 2.58);
    const double pitch_top = 7.52 - 2.58 / eaves_x + 0.167 * pitch / eaves_x;
    const Vec3 sail0 = sail_centre(0);

    struct Case {
        const char* what;
        const char* site;
        // Local ends let a turned house reuse the numbers of an unturned one.
        Vec2 from, to;  // local
        double height;
        double radius;
        // With a finite value the height changes linearly along the segment: from 5.0 to 1.0 it
        // meets the slab at 3.3 when t is 0.425.
        double finish_height;
        // Negative means nothing is hit. Ground walls use 0 to 7, and upper walls and blades add
        // their number to UPPER or BLADE.
        int section;
        // Fraction of the way from start to finish: going from y 5 to y 2, a wall at 3.7 is met at
        // 1.3 / 3.0.
        double t;
    };
    // The radius narrows openings and widens the sideways reach but does not bring the hit
    // forward: walls at x = 4 are met at 0.5 between x 6 and 2, thick or thin. At y 0.2 a radius
    // of 0.3 reaches over the middle line into the standing half of an x wall. On the door wall
    // the same overlap does not count, and the centre line alone picks the half.
    const Case cases[] = {
        // Doors and windows.
        {"walks through a door", "house", {0, 5}, {0, 2}, 0.5, 0.28, LEVEL, -1, ANY},
        {"above the door top", "house", {0, 5}, {0, 2}, 2.8, 0.28, LEVEL, 1, 1.3 / 3.0},
        {"door narrowed by a wide radius", "house", {0, 5}, {0, 2}, 0.5, 1.1, LEVEL, 1, 1.3 / 3.0},
        {"through the -y door", "house", {-0.5, -6}, {-0.5, 0}, 1.0, 0.0, LEVEL, -1, ANY},
        {"through a window", "house", {6, win}, {2, win}, 1.5, 0.0, LEVEL, -1, ANY},
        {"below the window", "house", {6, win}, {2, win}, 0.5, 0.0, LEVEL, 3, 0.5},
        {"window on the -y side", "house", {-0.62 * 4.0, -6}, {-0.62 * 4.0, 0}, 2.0, 0.1, LEVEL, -1, ANY},
        {"wall beside the window", "house", {6, win + 0.9}, {2, win + 0.9}, 1.5, 0.0, LEVEL, 3, 0.5},
        {"-x wall, lower half", "house", {-8, -1}, {0, -1}, 1.0, 0.0, LEVEL, 6, 0.5},
        {"turned house, door", "house, turned", {0, 5}, {0, 2}, 0.5, 0.28, LEVEL, -1, ANY},
        {"turned house, wall", "house, turned", {0.3, 5}, {0.3, 2}, 2.8, 0.28, LEVEL, 1, 1.3 / 3.0},
        {"turned house, other half", "house, turned", {-0.3, 5}, {-0.3, 2}, 2.8, 0.28, LEVEL, 0, 1.3 / 3.0},
        // Level segments that do not reach or that leave a wall.
        {"leaving the +x wall", "house", {4.05, 0.5}, {8, 0.5}, 0.5, 0.2, LEVEL, -1, ANY},
        {"stops short of the wall", "house", {9, 0.5}, {4.5, 0.5}, 0.5, 0.0, LEVEL, -1, ANY},
        {"grazes past the wall's end", "house", {6, 4.2}, {-6, 4.2}, 0.5, 0.3, LEVEL, -1, ANY},
        {"thickness reaches the wall end", "house", {6, 3.98}, {2, 3.98}, 0.5, 0.3, LEVEL, 3, 0.5},
        // Broken halves.
        {"through a broken half", "house, bit 3 broken", {6, 2}, {2, 2}, 0.5, 0.0, LEVEL, -1, ANY},
        {"thick, x wall, other half stands", "house, bit 3 broken", {6, 0.2}, {2, 0.2}, 0.5, 0.3, LEVEL, 2, 0.5},
        {"thin, x wall, broken half", "house, bit 3 broken", {6, 0.2}, {2, 0.2}, 0.5, 0.1, LEVEL, -1, ANY},
        {"thick, door wall, broken half", "house, bit 1 broken", {0.2, 5}, {0.2, 2}, 2.8, 0.3, LEVEL, -1, ANY},
        {"door wall, standing half", "house, bit 1 broken", {-0.2, 5}, {-0.2, 2}, 2.8, 0.0, LEVEL, 0, 1.3 / 3.0},
        // Two storeys: the slab, the stair well and the upper walls.
        {"slab outside the stair well", "two storeys", {2, 1}, {2.5, 1}, 5.0, 0.0, 1.0, SLAB, 0.425},
        {"slab over the stair well", "two storeys", {0, 1}, {0.5, 1}, 5.0, 0.0, 1.0, -1, ANY},
        {"slab seen from below", "two storeys", {2, 1}, {2, -1}, 1.0, 0.0, 4.3, SLAB, 2.3 / 3.3},
        {"level segments never meet the slab", "two storeys", {2, 1}, {2.5, 1}, 3.3, 0.0, LEVEL, -1, ANY},
        {"upper wall", "two storeys", {6, 1}, {2, 1}, 3.8, 0.0, LEVEL, UPPER + 3, 0.5},
        {"upper door place is a wall", "two storeys", {0, 5}, {0, 2}, 3.3 + 0.5, 0.0, LEVEL, UPPER + 1, 1.3 / 3.0},
        {"upper door place window", "two storeys", {0, 5}, {0, 2}, 3.3 + 1.5, 0.0, LEVEL, -1, ANY},
        {"upper broken half", "two storeys, upper bit 3 broken", {6, 1}, {2, 1}, 3.8, 0.0, LEVEL, -1, ANY},
        {"ground floor under a broken upper half", "two storeys, upper bit 3 broken", {6, 1}, {2, 1}, 0.5, 0.0, LEVEL, 3, 0.5},
        {"collapsed upper: one storey", "two storeys, upper collapsed", {6, 1}, {2, 1}, 3.8, 0.0, LEVEL, TOP, ANY},
        // Roofs present and lost.
        {"gable end wall below the roof line", "house", {-8, 0}, {0, 0}, 5.0, 0.0, LEVEL, TOP, ANY},
        {"roof lost, above the single storey", "house, roof lost", {-8, 0}, {8, 0}, 4.0, 0.0, LEVEL, -1, ANY},
        {"roof lost, walls still stand", "house, roof lost", {-8, 0.5}, {0, 0.5}, 1.0, 0.0, LEVEL, 7, 0.5},
        {"above the ceiling", "house", {-8, 0}, {8, 0}, 8.5, 0.0, LEVEL, -1, ANY},
        {"falling onto a pitch", "house", {1, 0}, {1, 0}, 12.0, 0.0, 0.0, TOP, (12.0 - pitch_top) / 12.0},
        {"barn gable end over the door", "barn", {0, -8}, {0, 0}, 5.0, 0.0, LEVEL, TOP, 4.2 / 8.0},
        {"station canopy", "station", {-12, 0}, {0, 0}, 3.65, 0.0, LEVEL, TOP, (12.0 - 6.86) / 12.0},
        {"station wall under the canopy", "station", {-12, 0.5}, {0, 0.5}, 1.0, 0.0, LEVEL, 7, 5.5 / 12.0},
        // Windmills.
        {"mill tower above the walls", "mill", {-8, 0}, {0, 0}, 6.0, 0.0, LEVEL, TOP, (8.0 - tower6) / 8.0},
        {"standing blade", "mill", {sail0.x - 3, sail0.z}, {sail0.x + 0.8, sail0.z}, sail0.y, 0.0, LEVEL, BLADE + 0, ANY},
        {"lost blade", "mill, blade 0 lost", {sail0.x - 3, sail0.z}, {sail0.x + 0.8, sail0.z}, sail0.y, 0.0, LEVEL, -1, ANY},
        {"another blade lost", "mill, blade 1 lost", {sail0.x - 3, sail0.z}, {sail0.x + 0.8, sail0.z}, sail0.y, 0.0, LEVEL, BLADE + 0, ANY},
        {"behind the blades' plane", "mill", {sail0.x - 3, sail0.z + 0.5}, {sail0.x + 0.8, sail0.z + 0.5}, sail0.y, 0.0, LEVEL, -1, ANY},
        // Cheap rejections.
        {"ruin", "ruin", {6, 1}, {2, 1}, 0.5, 0.0, LEVEL, -1, ANY},
        {"tree", "tree", {1, 0}, {-1, 0}, 0.5, 0.0, LEVEL, -1, ANY},
        {"outside the bounding square", "house", {20, 0}, {20, 5}, 0.5, 0.0, LEVEL, -1, ANY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // at throws on a misspelt site name instead of quietly testing an empty site.
        const Site& h = village.at(c.site);
        const Vec2 start = world_point(h, c.from), finish = world_point(h, c.to);
        const SectionHit hit = cast(h, start, finish, c.height, c.radius, c.finish_height);
        EXPECT_EQ(hit.section, c.section);
        // trace must name the same section as cast for the same segment, misses included.
        EXPECT_EQ(trace(h, start, finish, c.height, c.radius, c.finish_height), c.section);
        if (c.section < 0) {
            // A miss reports an infinite t, so it compares as farther than any real hit.
            EXPECT_TRUE(std::isinf(hit.t));
        } else if (!std::isnan(c.t)) {
            EXPECT_NEAR(hit.t, c.t, 1e-9);
        } else {
            // For rows marked ANY, t only has to lie on the segment.
            EXPECT_GE(hit.t, 0.0);
            EXPECT_LE(hit.t, 1.0);
        }
    }
}

TEST(SectionShape, FramesSidesDoorsAndHeights) {
    // Scale, position and yaw all differ from the defaults, so a helper that ignores one of them
    // gives a wrong answer.
    Site h = building("house", 1.1);
    h.pos = {10.0, -4.0};
    h.yaw = math::PI / 2.0;
    // A world offset turned by +yaw gives the local point.
    EXPECT_NEAR((local_point(h, h.pos + Vec2{5.0, 0.0}) - Vec2{0.0, 5.0}).length(), 0.0, 1e-12);
    EXPECT_NEAR((world_point(h, local_point(h, {3.0, 7.0})) - Vec2{3.0, 7.0}).length(), 0.0, 1e-12);
    EXPECT_EQ(half(h), (Vec2{4.0 * 1.1, 3.7 * 1.1}));
    EXPECT_EQ(half(building("tree", 2.0)), (Vec2{2.0, 2.0}));

    struct SideCase {
        Vec2 local;
        int section;
    };
    // Walls go +y, +x, -y, -x with two sections each; the odd number is the half on the positive
    // side of the wall's middle line.
    const SideCase sides[] = {{{-1, 9}, 0}, {{1, 9}, 1}, {{0.01, 9}, 1}, {{9, -1}, 2}, {{9, 0.01}, 3},
                              {{-1, -9}, 4}, {{1, -9}, 5}, {{-9, -1}, 6}, {{-9, 2}, 7}};
    for (const SideCase& s : sides) {
        SCOPED_TRACE(testing::Message() << s.local.x << "," << s.local.y);
        EXPECT_EQ(side(h, world_point(h, s.local)), s.section);
    }
    // On the diagonal of a square mill's corner the y walls win.
    const Site mill = building("mill");
    EXPECT_EQ(side(mill, {0.0, 9.0}), 1);  // on a wall's middle line the positive half
    EXPECT_EQ(side(mill, {9.0, 0.0}), 3);
    EXPECT_EQ(side(mill, {5.0, 5.0}), 1);
    EXPECT_EQ(side(mill, {-5.0, -5.0}), 4);

    // The sign of the point's local y picks the door. The result lies on the middle line, 0.48
    // outside the wall: 4.07 + 0.48 = 4.55 at scale 1.1.
    EXPECT_NEAR((local_point(h, door(h, world_point(h, {1.0, 0.5}))) - Vec2{0.0, 3.7 * 1.1 + 0.48}).length(), 0.0, 1e-9);
    EXPECT_NEAR((local_point(h, door(h, world_point(h, {1.0, -0.5}))) - Vec2{0.0, -3.7 * 1.1 - 0.48}).length(), 0.0, 1e-9);

    // The half size is 4.4 by 4.07, so x 4.3 is inside and 4.5 is not.
    EXPECT_TRUE(inside(h, world_point(h, {4.3, 4.0})));
    EXPECT_FALSE(inside(h, world_point(h, {4.5, 0.0})));
    Site ruin = h;
    ruin.built = false;
    // Even the centre of a ruin does not count as inside, nor does that of a tree.
    EXPECT_FALSE(inside(ruin, h.pos));
    EXPECT_FALSE(inside(building("tree"), {0.0, 0.0}));

    EXPECT_TRUE(in_stair({0.9, -2.4}));
    EXPECT_FALSE(in_stair({1.0, 0.0}));
    // The stair climbs as local y falls: ground level at RUN, half the wall height at 0 and the
    // full height by -3.0.
    EXPECT_DOUBLE_EQ(stair_y({0.0, RUN}), 0.0);
    EXPECT_DOUBLE_EQ(stair_y({0.0, 0.0}), WALL_HEIGHT / 2.0);
    EXPECT_DOUBLE_EQ(stair_y({0.0, -3.0}), WALL_HEIGHT);

    const Vec2 hs = SIZE[0], bs = SIZE[1], ms = SIZE[3];
    EXPECT_NEAR(roof_height("house", hs, {0.0, 2.0}), 7.68, 1e-12);
    EXPECT_NEAR(roof_height("house", hs, {-4.45, 0.0}), 5.10, 1e-12);
    // Beyond the eaves at 4.45 the height stays at the eaves value instead of falling further.
    EXPECT_NEAR(roof_height("house", hs, {-9.0, 0.0}), 5.10, 1e-12);
    EXPECT_NEAR(roof_height("barn", bs, {0.0, 0.0}), 7.24, 1e-12);
    EXPECT_NEAR(roof_height("barn", bs, {5.15, 0.0}), 4.44, 1e-12);
    EXPECT_EQ(roof_height("station", SIZE[2], {20.0, 0.0}), 4.48);
    EXPECT_NEAR(roof_height("mill", ms, {0.0, 0.0}), 13.55, 1e-12);
    EXPECT_NEAR(roof_height("mill", ms, {0.445 * 3.65, 0.0}), 12.37, 1e-9);
    // The tower narrows from 1.04 to 0.64 of the half width over a rise of 7.6. At 0.9 that is
    // 0.14 / 0.4 of the way up, giving 6.11.
    EXPECT_NEAR(roof_height("mill", ms, {0.0, 0.9 * 3.65}), 3.45 + 7.6 * 0.14 / 0.4, 1e-9);
    // The tower slope alone would give 4.21 here, yet 5.3 is expected, so another surface is
    // higher at this distance. At 1.07 the roof has ended and the height is 0.
    EXPECT_EQ(roof_height("mill", ms, {1.0 * 3.65, 0.0}), 5.3);
    EXPECT_EQ(roof_height("mill", ms, {1.07 * 3.65, 0.0}), 0.0);

    // Counts set bits among the lowest eight, so 256, whose only bit is the ninth, counts as none.
    EXPECT_EQ(supports_lost(255), 8);
    EXPECT_EQ(supports_lost(256), 0);
    EXPECT_EQ(supports_lost(0b1010'0001), 3);

    Site two = building("house");
    EXPECT_FALSE(upstairs(two));
    two.upper = 0;
    EXPECT_TRUE(upstairs(two));
    two.upper = WALLS_DOWN;
    EXPECT_FALSE(upstairs(two));
    two.upper = 0;
    two.built = false;
    EXPECT_FALSE(upstairs(two));

    struct IntactCase {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, so each row can carry
        // its own damage.
        void (*spoil)(Site&);
        bool intact;
    };
    const IntactCase whole[] = {
        {"whole", [](Site&) {}, true},
        {"ruin", [](Site& s) { s.built = false; }, false},
        {"wall", [](Site& s) { s.sections = 4; }, false},
        {"roof", [](Site& s) { s.roof_lost = true; }, false},
        {"upper", [](Site& s) { s.upper = 1; }, false},
        {"whole upper", [](Site& s) { s.upper = 0; }, true},
        {"blade", [](Site& s) { s.blades = 8; }, false},
    };
    for (const IntactCase& c : whole) {
        SCOPED_TRACE(c.what);
        // A fresh mill per row keeps one row's damage out of the next, and a mill has blades to
        // lose.
        Site s = building("mill");
        c.spoil(s);
        EXPECT_EQ(intact(s), c.intact);
    }
}

TEST(SectionImpact, LossAndLimitsByKind) {
    struct Case {
        const char* kind;
        double ratio;
        bool reinforced;
        int lost;
    };
    // Barn limits start at 0.31 and rise by 0.1725 per section: 0.4825 takes two, 0.48 still one,
    // and the loss stops at 5. Other kinds lose at most two here, the second from 0.86 when
    // reinforced and from 1.65 when not. A NaN ratio breaks nothing.
    const Case cases[] = {
        {"barn", 0.30, false, 0},   {"barn", 0.31, false, 1},   {"barn", 0.4825, false, 2},
        {"barn", 0.48, false, 1},   {"barn", 0.655, false, 3},  {"barn", 1.0, false, 5},
        {"barn", 40.0, true, 5},    {"house", 0.2, true, 0},    {"house", 0.5, false, 1},
        {"house", 0.86, true, 2},   {"house", 1.0, false, 1},   {"house", 1.65, false, 2},
        {"mill", 1.7, false, 2},    {"station", 0.859, true, 1}, {"barn", std::nan(""), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.ratio << (c.reinforced ? " reinforced" : ""));
        EXPECT_EQ(impact_loss(c.kind, c.ratio, c.reinforced), c.lost);
    }
    EXPECT_EQ(impact_limit("house", 1, true), 0.31);
    // A count of 0 is treated as 1, and for the other kinds a count above 2 is treated as 2, as
    // the station row shows.
    EXPECT_EQ(impact_limit("barn", 0, false), 0.31);
    EXPECT_NEAR(impact_limit("barn", 5, false), 1.0, 1e-12);
    EXPECT_EQ(impact_limit("station", 3, true), 0.86);
    EXPECT_EQ(impact_limit("mill", 2, false), 1.65);
    // Each barn limit breaks exactly its count.
    for (int n = 1; n <= COLLAPSE; ++n) EXPECT_EQ(impact_loss("barn", impact_limit("barn", n, false), false), n);

    EXPECT_EQ(dig_rate("barn"), 1.0);
    EXPECT_EQ(panel_wear("mill"), 18);
    // A tree gives a rate of zero rather than an error.
    EXPECT_EQ(dig_rate("tree"), 0.0);
    EXPECT_DOUBLE_EQ(DIG_STROKE, 0.24);
}

}  // namespace
}  // namespace sim
