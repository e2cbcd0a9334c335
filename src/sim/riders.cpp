/*
 * Places riders at the sides of a car and finds which of them a wall, another car or a post
 * strikes, as one bit per seat. The three strike tests follow one path: `_can_touch` rules out the
 * whole car, `_point` gives the spot that sticks out, geometry decides on contact, and `_fast`
 * asks whether the blow is hard enough. The points come from `c.riders`, which must be filled
 * before a test. The car itself is not changed.
 */
#include "sim/riders.h"

#include <algorithm>
#include <cmath>

#include "sim/map.h"
#include "sim/modules.h"
#include "sim/room.h"
#include "sim/section.h"

namespace sim::riders {

namespace {

constexpr double TUCKED = -0.18;     // a rider kept inside the body
constexpr double EXPOSED = 0.18;     // how far a rider sticks out of a torn corner
constexpr double INSIDE = 0.6;       // start of the wall test inside the body, m
constexpr double APART = -1.5;       // moving apart faster than this never strikes, m/s

// Rider velocity on the ground: the car's plus its spin about the centre.
Vec2 swept(Vec2 base, Vec2 arm, double spin) { return base + Vec2{arm.y, -arm.x} * spin; }

Vec2 ground(Vec2 f, Vec3 p) { return Room::right(f) * p.x - f * p.z; }

double sign(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

bool wall_section(int s) {
    return (s >= 0 && s < section::TOP) || (s >= section::UPPER && s < section::SLAB);
}

// The speed gate of walls and posts.
bool moving(const Car& c) { return c.vel.length_sq() >= 25.0 || std::fabs(c.spin) >= 0.6; }

}  // namespace

void anchors_into(const Car& c, std::vector<Vec3>& out) {
    out.clear();
    if (c.air) return;
    const int n = std::clamp(c.seats, 0, 4);
    for (int i = 0; i < n; ++i) {
        // A lone seat and the third seat of three lie on the centre line, where x = 0 makes
        // `_point` leave them out. Otherwise even seats go left and odd seats right.
        const bool middle = n == 1 || (i == 2 && n == 3);
        const double side = middle ? 0.0 : (i % 2 == 1 ? 1.0 : -1.0);
        Vec3 mount = c.mounts[size_t(i)];
        bool tucked;
        if (c.cabin == "free") {
            mount = {0.0, 1.61, -1.1};
            tucked = c.builder;
        } else {
            tucked = c.cabin == "tight" ||
                     modules::remote(modules::type_for(c.kind, i, c.loadout[size_t(i)]));
        }
        // With a half width of 0.9 a window seat lies at 1.06 and a tucked one at 0.72, which
        // `_point` drops unless that seat's corner is torn.
        const double reach = tucked ? TUCKED : c.cabin == "window" ? 0.16 : 0.09;
        out.push_back({side * (c.half_width + reach), mount.y, mount.z});
    }
}

std::vector<Vec3> anchors(const Car& c) {
    std::vector<Vec3> out;
    anchors_into(c, out);
    return out;
}

bool _can_touch(const Car& c) {
    return c.started && !c.park && !c.air && !c.walk && !(c.shield > 0) && !c.rebuilding &&
           c.core != 3;
}

Vec3 _point(const Car& c, int i) {
    if (i < 0 || size_t(i) >= c.riders.size() || i > 3) return {};
    const Vec3 p = c.riders[size_t(i)];
    if (p.x == 0.0 || c.wounds[size_t(i)] > 0) return {};
    // Tested before the width, so that a torn corner brings out even a tucked rider.
    if (c.mask >> (mask::FIRST_CORNER + i) & 1) return {sign(p.x) * (c.half_width + EXPOSED), p.y, p.z};
    if (std::fabs(p.x) < c.half_width) return {};
    return p;
}

// Outward speed weighs more than speed along the side: 9 m/s straight outward gives 81 + 1.3 * 81
// = 186.3, above 13 * 13 = 169, while 9 m/s along the side gives only 81.
bool _fast(const Car& c, int i, Vec2 relative, Vec2 side) {
    const double closing = relative.dot(side);
    if (closing < APART) return false;
    const double blow = relative.length_sq() + 1.3 * closing * closing;
    const bool torn = i >= 0 && i < 4 && (c.mask >> (mask::FIRST_CORNER + i) & 1);
    const double limit = torn ? 8.0 : c.cabin == "open" ? 9.5 : 13.0;
    return blow >= limit * limit;
}

int wall(const Car& c, const Site& h, Vec2 f, double dt) {
    if (!_can_touch(c) || !moving(c)) return 0;
    const Vec2 side = Room::right(f);
    int bits = 0;
    for (int i = 0; i <= std::min(c.crew, 3); ++i) {
        const Vec3 p = _point(c, i);
        if (p.x == 0.0) continue;
        const Vec2 arm = ground(f, p);
        const Vec2 v = swept(c.vel, arm, c.spin);
        const Vec2 outward = side * sign(p.x);
        if (!_fast(c, i, v, outward)) continue;
        const Vec2 here = c.pos + arm;
        const double height = c.z + p.y;
        // The first ray runs from inside the body out to the rider and finds a wall already
        // between them; the second follows the rider's path over dt and finds one crossed on the
        // way.
        if (wall_section(section::cast(h, here - outward * INSIDE, here, height, RADIUS).section) ||
            wall_section(section::cast(h, here - v * dt, here, height, RADIUS).section))
            bits |= 1 << i;
    }
    return bits;
}

int car(const Car& c, const Car& other, Vec2 f, Vec2 axis) {
    // The other car may be shielded or rebuilding and still strike. There is no `moving` gate,
    // since a car at rest can be hit by one that moves.
    if (!_can_touch(c) || other.air || other.park || !other.started) return 0;
    const Vec2 side = Room::right(f);
    const Vec2 delta = other.pos - c.pos;
    const double facing = delta.dot(side);
    int bits = 0;
    for (int i = 0; i <= std::min(c.crew, 3); ++i) {
        const Vec3 p = _point(c, i);
        if (!(p.x * facing > 0)) continue;
        const double rise = c.z + p.y - other.z;
        if (rise < -RADIUS || rise > other.height + RADIUS) continue;
        const Vec2 arm = ground(f, p);
        const Vec2 gap = arm - delta;
        // How far the rider lies outside the other car's rectangle, lengthwise and sideways; 0
        // where it is within that extent.
        const double along = std::max(0.0, std::fabs(gap.dot(axis)) - other.half_length);
        const double across = std::max(0.0, std::fabs(gap.cross(axis)) - other.half_width);
        if (along * along + across * across > RADIUS * RADIUS) continue;
        const Vec2 v = swept(c.vel - other.vel, arm, c.spin) - Vec2{gap.y, -gap.x} * other.spin;
        if (_fast(c, i, v, side * sign(p.x))) bits |= 1 << i;
    }
    return bits;
}

int post(const Car& c, Vec2 delta, Vec2 f, double radius) {
    if (!_can_touch(c) || !moving(c)) return 0;
    const Vec2 side = Room::right(f);
    const double facing = delta.dot(side);
    int bits = 0;
    for (int i = 0; i <= std::min(c.crew, 3); ++i) {
        const Vec3 p = _point(c, i);
        if (!(p.x * facing > 0)) continue;
        const Vec2 arm = ground(f, p);
        // No height is compared, so a post reaches riders at any height.
        if ((arm - delta).length() > radius + RADIUS) continue;
        if (_fast(c, i, swept(c.vel, arm, c.spin), side * sign(p.x))) bits |= 1 << i;
    }
    return bits;
}

}  // namespace sim::riders
