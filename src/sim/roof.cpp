/*
 * Finds where a straight segment first enters the roof of a site, or the upper works of a mill, as
 * a fraction of its travel from 0 to 1. `cast` picks the shape by the site's kind; each shape is a
 * set of boxes and tapered rings, and the smallest fraction among them wins. `_box` and `_taper`
 * both narrow an interval of the segment until it is empty or its start is the entry. Positions
 * are relative to the site's centre and axes, and `size` holds half extents.
 */
#include "sim/roof.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/math.h"

namespace sim::roof {

namespace {

// Infinite, so that a miss loses every `std::min` against a hit, which is at most 1.
constexpr double NONE = std::numeric_limits<double>::infinity();
constexpr double TINY = 0.000001;

// cos and sin of i * 2pi / 16: the outward directions of a tapered ring's faces.
constexpr double RING_COS[16] = {1.0, 0.9238795325112867, 0.7071067811865476, 0.3826834323650898,
                                 0.0, -0.3826834323650898, -0.7071067811865476, -0.9238795325112867,
                                 -1.0, -0.9238795325112867, -0.7071067811865476, -0.3826834323650898,
                                 0.0, 0.3826834323650898, 0.7071067811865476, 0.9238795325112867};
constexpr double RING_SIN[16] = {0.0, 0.3826834323650898, 0.7071067811865476, 0.9238795325112867,
                                 1.0, 0.9238795325112867, 0.7071067811865476, 0.3826834323650898,
                                 0.0, -0.3826834323650898, -0.7071067811865476, -0.9238795325112867,
                                 -1.0, -0.9238795325112867, -0.7071067811865476, -0.3826834323650898};

// The box test for a box with its centre at `centre`.
double box_at(Vec3 start, Vec3 travel, Vec3 centre, Vec3 r) { return _box(start - centre, travel, r); }

// Turns (x, height) by angle a, leaving the depth (y) alone: a turn about an axis along local y.
Vec3 turn(Vec3 v, double c, double s) { return {v.x * c - v.y * s, v.x * s + v.y * c, v.z}; }

// Narrows [lo, hi] by the plane `distance + rate * t <= 0`; false when nothing is left.
bool clip(double distance, double rate, double& lo, double& hi) {
    if (std::fabs(rate) < TINY) return distance <= 0.0;
    const double t = -distance / rate;
    // A falling distance means the segment comes in through the plane, so the crossing raises the
    // entry: distance 2 at rate -4 enters at t = 0.5. A rising distance lowers the exit instead.
    if (rate < 0.0)
        lo = std::max(lo, t);
    else
        hi = std::min(hi, t);
    return lo <= hi;
}

}  // namespace

// Box around the origin with half extents r: each axis cuts the interval down to its own. Start x
// -3, travel 4 and r.x 1 leave 0.5 to 1. A start inside the box returns 0.
double _box(Vec3 start, Vec3 travel, Vec3 r) {
    double lo = 0.0, hi = 1.0;
    const double s[3] = {start.x, start.y, start.z};
    const double d[3] = {travel.x, travel.y, travel.z};
    const double e[3] = {r.x, r.y, r.z};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) >= TINY) {
            double t1 = (-e[i] - s[i]) / d[i];
            double t2 = (e[i] - s[i]) / d[i];
            if (t1 > t2) std::swap(t1, t2);
            lo = std::max(lo, t1);
            hi = std::min(hi, t2);
            if (lo > hi) return NONE;
        } else if (std::fabs(s[i]) > e[i]) {
            return NONE;
        }
    }
    return lo;
}

// The apothem runs from `base` at height `low` to `tip` at `high`; `high` must be the greater, as
// the slope divides by the difference.
double _taper(Vec3 start, Vec3 travel, double low, double high, double base, double tip) {
    const double y0 = start.y, y1 = start.y + travel.y;
    if (std::max(y0, y1) < low || std::min(y0, y1) > high) return NONE;
    double lo = 0.0, hi = 1.0;
    if (std::fabs(travel.y) > TINY) {
        double t1 = (low - y0) / travel.y;
        double t2 = (high - y0) / travel.y;
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
        if (lo > hi) return NONE;
    }
    const double slope = (tip - base) / (high - low);
    const double apothem = base + slope * (y0 - low);
    for (int i = 0; i < 16; ++i) {
        const double distance = RING_COS[i] * start.x + RING_SIN[i] * start.z - apothem;
        // The faces lean, so climbing changes the apothem as well. At r = 1 the mill's tower goes
        // from 1.04 at height 3.3 to 0.64 at 11.06, so 0.84 halfway up.
        const double rate = RING_COS[i] * travel.x + RING_SIN[i] * travel.z - slope * travel.y;
        if (!clip(distance, rate, lo, hi)) return NONE;
    }
    return lo;
}

double _gable(const Site& h, Vec3 start, Vec3 travel, Vec2 size) {
    const bool house = h.kind == "house";
    const double peak = house ? 7.52 : 7.08;
    const double edge = house ? 4.94 : 4.28;
    const double x = size.x + 0.45;

    double best = box_at(start, travel, {0.0, peak + 0.1, 0.0}, {0.16, 0.125, size.y + 0.57});
    // Each pitch is a box along the slope from the ridge (0, peak) to the eaves (side x, edge).
    const double tilt = math::atan2(peak - edge, x);
    const double c = math::cos(tilt), s = math::sin(tilt);
    // Half the slope's length plus a small overhang: for a house with x = 5 the drop is 2.58, the
    // slope 5.63, and the half extent about 2.81 + 0.082.
    const Vec3 slab{0.5 * std::sqrt(x * x + (peak - edge) * (peak - edge)) + 0.082, 0.167, size.y + 0.5};
    for (double side : {-1.0, 1.0}) {
        // The pitch on this side is turned by -side x tilt; bring the segment into its frame.
        const Vec3 from = start - Vec3{side * x / 2.0, (edge + peak) / 2.0, 0.0};
        const double ss = side * s;  // sine of +side x tilt undoes the pitch's turn
        best = std::min(best, _box(turn(from, c, ss), turn(travel, c, ss), slab));
    }
    if (house) {
        // Only a house has this upright block, which stands through the pitch on the +x side from
        // height 5.15 to 7.55, with a wider collar near its top.
        best = std::min(best, box_at(start, travel, {0.51 * x, 6.35, -1.6}, {0.435, 1.2, 0.455}));
        best = std::min(best, box_at(start, travel, {0.51 * x, 7.42, -1.6}, {0.53, 0.12, 0.56}));
    }
    return best;
}

double _station(Vec3 start, Vec3 travel, Vec2 size) {
    double best = box_at(start, travel, {0.0, 3.65, 0.0}, {size.x + 0.36, 0.345, size.y + 0.185});
    // Starts at height 3.9, below the 3.995 where the box above ends, so no segment slips between
    // the two.
    best = std::min(best, box_at(start, travel, {0.0, 4.19, 0.42}, {size.x + 0.595, 0.29, size.y + 0.785}));
    for (double side : {-1.0, 1.0}) {
        best = std::min(best, box_at(start, travel, {side * 0.69 * size.x, 4.85, -0.41 * size.y}, {1.435, 0.46, 1.2}));
        best = std::min(best, box_at(start, travel, {0.0, 4.0, 0.42 + side * (size.y + 0.86)}, {2.2, 0.57, 0.1}));
    }
    return best;
}

SectionHit _mill(const Site& h, Vec3 start, Vec3 travel, Vec2 size) {
    const double r = size.x;
    double best = _taper(start, travel, 3.3, 11.06, 1.04 * r, 0.64 * r);
    best = std::min(best, _taper(start, travel, 10.865, 11.22, 0.85 * r, 0.85 * r));
    best = std::min(best, _taper(start, travel, 11.14, 13.5, 0.89 * r, 0.26));
    best = std::min(best, _taper(start, travel, 13.38, 13.76, 0.21, 0.21));
    best = std::min(best, _taper(start, travel, 4.97, 5.29, 1.04 * r, 1.04 * r));
    best = std::min(best, _taper(start, travel, 6.16, 6.28, 1.02 * r, 1.02 * r));
    SectionHit hit{best < NONE ? TOP : -1, best};

    // Hub-relative: the rotor's parts only when the segment reaches their depth.
    const Vec3 hub{0.0, HUB_Y, HUB_Z * r};
    const Vec3 from = start - hub;
    const double z0 = from.z, z1 = from.z + travel.z;
    const double near = std::min(z0, z1), far = std::max(z0, z1);
    // These bounds enclose the three boxes below, which reach from -0.755 * r to 0.815 in depth; a
    // box made deeper needs wider bounds.
    if (far < -0.76 * r || near > 0.85) return hit;
    const double rotor = std::min({_box(from - Vec3{0.0, 0.0, -0.37 * r}, travel, {0.48, 0.48, 0.385 * r}),
                                   _box(from - Vec3{0.0, 0.0, 0.21}, travel, {0.81, 0.81, 0.43}),
                                   _box(from - Vec3{0.0, 0.0, 0.63}, travel, {0.49, 0.49, 0.185})});
    if (rotor < hit.t) hit = {TOP, rotor};
    // Turning about the hub axis leaves depth alone, so one test serves all four blades.
    if (far < -0.2 || near > 0.2) return hit;

    const int lost = h.blades.value_or(0);
    const double spin = h.spin.value_or(0.0);
    for (int i = 0; i < 4; ++i) {
        // A lost blade's bit lets the segment pass through its place; without a value no blade is
        // lost.
        if (lost & (1 << i)) continue;
        // At spin 0 the blades stand at 45, 135, 225 and 315 degrees.
        const double angle = spin + i * math::PI / 2.0 + math::PI / 4.0;
        const double c = math::cos(angle), s = math::sin(angle);
        // Into the blade's frame: turn by -angle about the hub axis.
        const Vec3 p = turn(from, c, -s), d = turn(travel, c, -s);
        // FACE and OFFSET are the centres of the two boxes, ARM and SAIL their half extents.
        const double blade = std::min(box_at(p, d, FACE, ARM), box_at(p, d, OFFSET, SAIL));
        if (blade < hit.t) hit = {BLADE + i, blade};
    }
    return hit;
}

// Here y and z are the heights at a and b, while the y of a and b becomes the depth. A kind
// without a shape here gives a miss.
SectionHit cast(const Site& h, Vec2 a, Vec2 b, double y, double z, Vec2 size) {
    const Vec3 start{a.x, y, a.y};
    const Vec3 travel{b.x - a.x, z - y, b.y - a.y};
    double t = NONE;
    if (h.kind == "mill") return _mill(h, start, travel, size);
    if (h.kind == "station")
        t = _station(start, travel, size);
    else if (h.kind == "house" || h.kind == "barn")
        t = _gable(h, start, travel, size);
    return t < NONE ? SectionHit{TOP, t} : section::MISS;
}

}  // namespace sim::roof
