/*
 * Answers geometry and damage questions about one building, treated as a turned, scaled box whose
 * broken parts are bits in masks. World points pass through turn and local_point into the box's
 * own axes, where the walls are planes at plus and minus half(h); world_point leads back. A cast
 * rejects distant segments first, then takes candidates from the roof, the upper floor and the
 * four walls and keeps the smallest t. The functions side and cast number the wall halves alike,
 * and those numbers are the mask bits, so they must change together.
 */
#include "sim/section.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "sim/bits_memo.h"
#include "sim/math.h"
#include "sim/roof.h"
#include "sim/room.h"
#include "sim/scratch.h"

namespace sim::section {

namespace {

// The position in SHAPED also indexes SIZE, DIG_RATE and PANEL_WEAR, so the four tables must keep
// one order.
int shape_index(std::string_view kind) {
    for (size_t k = 0; k < SHAPED.size(); ++k)
        if (SHAPED[k] == kind) return int(k);
    return -1;
}

// A wall crossing of a level segment counts this much beyond its radius.
constexpr double SKIN = 0.065;
// A finish height at infinity marks a level segment.
bool level(double finish_height) { return std::isinf(finish_height); }

}  // namespace

Vec2 size(std::string_view kind) {
    const int k = shape_index(kind);
    return k < 0 ? Vec2{1.0, 1.0} : SIZE[size_t(k)];
}

double dig_rate(std::string_view kind) {
    const int k = shape_index(kind);
    return k < 0 ? 0.0 : DIG_RATE[size_t(k)];
}

int panel_wear(std::string_view kind) {
    const int k = shape_index(kind);
    return k < 0 ? 0 : PANEL_WEAR[size_t(k)];
}

bool upstairs(const Site& h) { return h.upper.has_value() && h.built && *h.upper != WALLS_DOWN; }

bool in_stair(Vec2 p) { return std::fabs(p.x) < HALF_STAIR && std::fabs(p.y) < RUN; }

double stair_y(Vec2 p) { return std::clamp((RUN - p.y) / (2.0 * RUN), 0.0, 1.0) * WALL_HEIGHT; }

double person_y(const Car& c) { return c.floor_y; }

// A first section breaks at 0.31 for every kind. A barn needs 0.1725 more for each further one, so
// two take 0.4825 and five take 1.0; other kinds have one threshold for all counts above one.
double impact_limit(std::string_view kind, int count, bool reinforced) {
    if (count <= 1) return 0.31;
    if (kind == "barn") return 0.31 + 0.1725 * (count - 1);
    return reinforced ? 0.86 : 1.65;
}

int impact_loss(std::string_view kind, double ratio, bool reinforced) {
    if (!(ratio >= 0.31)) return 0;  // NaN breaks nothing either
    // A barn ratio of 0.4825 gives 0.1725 / 0.1725 + 1.000001, which floors to 2. Capping at 5.0
    // while the value is still a double keeps a huge or infinite ratio from overflowing the
    // conversion to int.
    if (kind == "barn") {
        // The small addend makes a ratio exactly on a step count that step.
        const double steps = std::floor(std::min((ratio - 0.31) / 0.1725 + 1.000001, 5.0));
        return std::clamp(int(steps), 1, COLLAPSE);
    }
    return ratio >= impact_limit(kind, 2, reinforced) ? 2 : 1;
}

Vec2 half(const Site& h) { return section::size(h.kind) * h.scale; }

void turn(const Site& h, double& s, double& c) {
    struct Turn {
        double s, c;
    };
    const auto series = [](double yaw) {
        Turn t;
        math::sincos(yaw, t.s, t.c);
        return t;
    };
    // Every entry starts as the turn of +0, {sin 0, cos 0}: constant-initialised, no guard on use.
    SIM_SCRATCH constinit BitsMemo<Turn, 64> memo{Turn{0.0, 1.0}};
    const Turn t = memo.get(h.yaw, series);
    s = t.s;
    c = t.c;
}

// Rotates the offset from the site's centre by its yaw; world_point applies the inverse rotation,
// so the two undo each other. With sine 1 and cosine 0, an offset of (1, 0) becomes local (0, 1).
Vec2 local_point(const Site& h, Vec2 p) {
    const Vec2 q = p - h.pos;
    double s, c;
    turn(h, s, c);
    return {q.x * c - q.y * s, q.x * s + q.y * c};
}

Vec2 world_point(const Site& h, Vec2 p) {
    double s, c;
    turn(h, s, c);
    return h.pos + Vec2{p.x * c + p.y * s, -p.x * s + p.y * c};
}

bool inside(const Site& h, Vec2 p) {
    if (!h.built || h.kind == "tree") return false;
    const Vec2 q = local_point(h, p);
    const Vec2 s = half(h);
    return std::fabs(q.x) < s.x && std::fabs(q.y) < s.y;
}

bool intact(const Site& h) {
    return h.built && h.sections == 0 && !h.roof_lost && h.upper.value_or(0) == 0 &&
           h.blades.value_or(0) == 0;
}

double roof_height(std::string_view kind, Vec2 size, Vec2 p) {
    if (kind == "station") return 4.48;
    if (kind == "mill") {
        const double ratio = p.length() / size.x;
        // The mill is round, so height depends on the distance from the centre in units of size.x.
        // It falls from 13.55 to 11.19 at 0.89, drops to a lower ring between about 6.3 and 5.3,
        // and is 0 beyond 1.06.
        if (ratio <= 0.89) return 13.55 - 2.36 * (ratio / 0.89);
        if (ratio <= 1.06) return std::max(5.3, 3.45 + 7.6 * (1.04 - ratio) / 0.4);
        return 0.0;
    }
    double peak, edge;
    if (kind == "house") {
        peak = 7.52;
        edge = 4.94;
    } else if (kind == "barn") {
        peak = 7.08;
        edge = 4.28;
    } else {
        return 0.0;
    }
    return lerp(peak, edge, std::min(1.0, std::fabs(p.x) / (size.x + 0.45))) + 0.16;
}

int supports_lost(int mask) { return std::popcount(unsigned(mask) & 0xFFu); }

int side(const Site& h, Vec2 p) {
    const Vec2 q = local_point(h, p);
    const Vec2 s = half(h);
    // The axis on which the point lies furthest out, or least deep inside, picks the face; a tie
    // goes to the y walls. For an unscaled, unturned house at the origin, (10, 1) compares 6 with
    // -2.7 and gives 2 + 1 = 3.
    if (std::fabs(q.x) - s.x > std::fabs(q.y) - s.y)
        return (q.x > 0.0 ? 2 : 6) + (q.y >= 0.0 ? 1 : 0);
    return (q.y > 0.0 ? 0 : 4) + (q.x >= 0.0 ? 1 : 0);
}

Vec2 door(const Site& h, Vec2 p) {
    const Vec2 q = local_point(h, p);
    const double out = half(h).y + 0.48;
    return world_point(h, {0.0, q.y >= 0.0 ? out : -out});
}

SectionHit cast(const Site& h, Vec2 start, Vec2 finish, double height, double radius,
                double finish_height) {
    // Cheap rejections first: ruins and trees, the bounding square, the ceiling.
    if (!h.built) return MISS;
    const bool mill = h.kind == "mill";
    if (!mill && h.kind == "tree") return MISS;
    const double bound = h.radius * (mill ? 1.94 : 1.65) + radius;
    if (std::max(start.x, finish.x) < h.pos.x - bound || std::min(start.x, finish.x) > h.pos.x + bound ||
        std::max(start.y, finish.y) < h.pos.y - bound || std::min(start.y, finish.y) > h.pos.y + bound)
        return MISS;

    const bool sloped = !level(finish_height);
    const double end_height = sloped ? finish_height : height;
    const bool high = upstairs(h);
    const double lift = high ? WALL_HEIGHT : 0.0;
    const double ceiling = lift + (h.roof_lost ? WALL_HEIGHT : mill ? 15.1 : 8.0);
    if (height > ceiling && end_height > ceiling) return MISS;
    // A height that is no number cannot be placed against any wall.
    if (std::isnan(height) || std::isnan(end_height)) return MISS;

    // local_point for both ends, turning by the yaw once.
    double sy, cy;
    turn(h, sy, cy);
    const Vec2 qa = start - h.pos, qb = finish - h.pos;
    const Vec2 a{qa.x * cy - qa.y * sy, qa.x * sy + qa.y * cy};
    const Vec2 b{qb.x * cy - qb.y * sy, qb.x * sy + qb.y * cy};
    const Vec2 delta = b - a;
    const Vec2 s = half(h);
    const int mask = h.sections;
    SectionHit best;

    // The roof is cast in heights above the floor of the topmost storey, hence the subtraction of
    // lift. A segment that stays below the wall tops skips it.
    if (!h.roof_lost && std::max(height, end_height) >= WALL_HEIGHT + lift) {
        const SectionHit r = roof::cast(h, a, b, height - lift, end_height - lift, s);
        if (r.t < best.t) best = r;
    }

    if (high && sloped && (height - WALL_HEIGHT) * (end_height - WALL_HEIGHT) <= 0.0 &&
        std::fabs(end_height - height) > 0.000001) {
        // Fraction of the way at which the height passes 3.3: going from 5.3 down to 1.3 it is
        // 0.5. The stair well is a hole in this floor, so a crossing there hits nothing.
        const double cross = (WALL_HEIGHT - height) / (end_height - height);
        const Vec2 p = a + delta * cross;
        if (cross < best.t && std::fabs(p.x) < s.x && std::fabs(p.y) < s.y && !in_stair(p))
            best = {SLAB, cross};
    }

    const bool gable = !mill && h.kind != "station";
    const double width = sloped ? 0.0 : radius + SKIN;
    const int upper_mask = h.upper.value_or(0);
    for (int w = 0; w < 4; ++w) {
        const bool across_y = w % 2 == 0;  // the +y and -y faces, the door walls
        const double plane = w < 2 ? (across_y ? s.y : s.x) : -(across_y ? s.y : s.x);
        const double before = (across_y ? a.y : a.x) - plane;
        const double after = (across_y ? b.y : b.x) - plane;
        if ((before > width && after > width) || (before < -width && after < -width)) continue;
        // Without this, a thick body already touching a wall could not back away from it, since
        // its start lies within the width.
        if ((before >= 0.0) == (after >= 0.0) && std::fabs(after) > std::fabs(before) &&
            std::fabs(before) <= width)
            continue;  // leaving the wall
        const double normal = across_y ? delta.y : delta.x;
        // Where the path meets the plane, or its end when it runs along the wall. A thick segment
        // may only come near: moving from 0.3 to 0.05 away gives 1.2, clamped to 1, which is a
        // touch at the finish.
        const double t = std::fabs(normal) <= 0.00001 ? 1.0 : std::clamp(-before / normal, 0.0, 1.0);
        if (t >= best.t) continue;
        const Vec2 at = a + delta * t;
        const double lateral = across_y ? at.x : at.y;
        const double length = across_y ? s.x : s.y;
        if (std::fabs(lateral) > length + radius) continue;
        double y = lerp(height, end_height, t);
        if (y > ceiling || y < 0.0) continue;

        if (y > WALL_HEIGHT + lift) {
            // Above the walls: the gable's end wall up to the roof line; nothing on mills and stations.
            if (gable && y <= roof_height(h.kind, s, at) + lift) best = {TOP, t};
            continue;
        }
        const bool up = high && y > WALL_HEIGHT;
        if (up) y -= WALL_HEIGHT;

        const bool in_window_band = y > WINDOW_BASE && y < WINDOW_TOP;
        // The whole thickness must fit the gap: with radius 0.4 the centre passes less than 0.6
        // from the middle. Upstairs the same gap is open only at window height.
        if (across_y && std::fabs(lateral) + radius < DOOR && (up ? in_window_band : y < DOOR_TOP)) continue;
        if (in_window_band && std::fabs(std::fabs(lateral) - length * WINDOW_OFFSET) + radius < WINDOW)
            continue;

        int index = 2 * w + (lateral >= 0.0 ? 1 : 0);
        const int storey = up ? upper_mask : mask;
        if (storey & (1 << index)) {
            // A broken half lets the segment through, unless a thick one straddling the
            // middle of an x wall meets the half that still stands.
            const bool other_stands = !(storey & (1 << (index ^ 1)));
            if (!across_y && std::fabs(lateral) < radius && other_stands)
                index ^= 1;
            else
                continue;
        }
        best = {index + (up ? UPPER : 0), t};
    }
    return best;
}

int trace(const Site& h, Vec2 start, Vec2 finish, double height, double radius, double finish_height) {
    return cast(h, start, finish, height, radius, finish_height).section;
}

}  // namespace sim::section
