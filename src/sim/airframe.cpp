/*
 * Tilts car bodies as damped springs and resolves one car lying on another. motion picks a target
 * lean for air or ground, adds take-off or landing jolts to lean_rate, then integrates that into
 * lean. roof separates the two cars, exchanges their speeds by mass and passes the contact to
 * _torque, which changes lean_rate and spin. A roof hit therefore plays out through the spring in
 * later motion calls.
 */
#include "sim/airframe.h"

#include <algorithm>
#include <cmath>

#include "sim/math.h"
#include "sim/room.h"

namespace sim::airframe {

namespace {

constexpr double AIRBORNE = 0.02;
constexpr double SETTLED = 0.00002;

Vec2 limit(Vec2 v, double length) {
    const double sq = v.length_sq();
    if (!(sq > length * length)) return v;
    return v * (length / std::sqrt(sq));
}

double sign(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

}  // namespace

void motion(Car& c, double dt, double z, double w) {
    const bool zero = c.lean.x == 0 && c.lean.y == 0 && c.lean_rate.x == 0 && c.lean_rate.y == 0;
    if (c.z <= 0 && z <= 0 && zero) return;
    if (!(dt > 0) || !std::isfinite(dt)) return;

    // The floor of 10 keeps a slow car from pitching steeply: w 5 at speed 3 aims for atan2(5, 10)
    // * 0.82, about 0.38.
    const double speed = std::max(10.0, c.vel.length());
    Vec2 target;
    const bool airborne = c.z > AIRBORNE;
    if (airborne) {
        const double pitch = (c.w == 0.0 && c.z >= z)
                                 ? 0.19
                                 : std::clamp(math::atan2(c.w, speed) * 0.82, -0.63, 0.65);
        target.x = pitch * sign(c.v);
        target.y = std::clamp(c.steer * 0.12 - c.u * 0.018, -0.32, 0.32);
        if (c.takeoff >= 0) c.lean_rate.x += std::min(1.7, c.w * 0.14);
    } else if (w < -3 && z > 0) {
        const double hit = std::fabs(w);
        // Landing jolts push against the present lean, so a level car gets none and loses no speed
        // below.
        c.lean_rate.x -= std::clamp(c.lean.x * hit * 0.67, -3.0, 3.0);
        c.lean_rate.y -= std::clamp(c.lean.y * hit * 0.55, -2.5, 2.5);
        c.vel = c.vel * (1.0 - std::min(0.13, hit * c.lean.length() * 0.013));
        if (w < -9) c.w = std::min(2.6, -w * 0.16);
    }

    const double k = airborne ? 38.0 : 173.0, d = airborne ? 8.0 : 17.0;
    const Vec2 rate = c.lean_rate + ((target - c.lean) * k - c.lean_rate * d) * dt;
    c.lean_rate = limit(rate, 4.5);
    c.lean = c.lean + c.lean_rate * dt;
    c.lean.x = std::clamp(c.lean.x, -0.72, 0.72);
    c.lean.y = std::clamp(c.lean.y, -0.66, 0.66);
    // Snapping to exact zero lets the early return above skip a resting car; the spring alone only
    // approaches zero.
    if (!airborne && c.lean.length_sq() + c.lean_rate.length_sq() < SETTLED) c.lean = c.lean_rate = {};
}

Vec2 roof(Car& top, Car& base, double depth) {
    const Vec2 n = Room::forward(base.yaw);
    const Vec2 side = Room::right(n);
    const Vec2 delta = top.pos - base.pos;
    const double across = base.half_width > 0 ? delta.dot(side) / base.half_width : 0.0;
    const double along = base.half_length > 0 ? delta.dot(n) / base.half_length : 0.0;

    Vec2 slope = side * std::clamp(0.72 * across, -0.82, 0.82) + n * std::clamp(0.48 * along, -0.6, 0.6);
    const Vec2 rel = top.vel - base.vel;
    // Near the roof's centre the offset gives no clear direction: slide along the relative motion,
    // or, at 0.3 m/s or less, to a side chosen by slot.
    if (slope.length_sq() < 0.012) {
        const double rel_sq = rel.length_sq();
        if (rel_sq > 0.09) slope = rel * (0.13 / std::sqrt(rel_sq));
        else slope = side * (top.slot < base.slot ? 0.14 : -0.14);
    }

    const double approach = base.w - top.w;
    const bool free = base.z > AIRBORNE;
    const double total = top.mass + base.mass;
    // Each car's share follows the other's mass: top 1 and base 3 give a = 0.75, b = 0.25.
    const double a = total > 0 ? base.mass / total : 0.5, b = 1.0 - a;
    const double lift = depth + 0.004;
    // A grounded base cannot yield downwards, so the top then takes the whole lift.
    top.z += lift * (free ? a : 1.0);
    if (free) base.z = std::max(0.0, base.z - lift * b);
    if (!(approach > 0)) return {};

    // A factor above 1 makes the cars part: closing at 4 gives 4.84, so they separate at 0.84.
    const double impulse = approach * (approach > 2.8 ? 1.21 : 1.025);
    top.w += impulse * (free ? a : 1.0);
    if (free) base.w -= impulse * b;

    const Vec2 kick = limit(slope * (impulse * 0.84) - limit(rel, 0.22) * impulse, 12.0);
    top.vel = top.vel + kick * a;
    base.vel = base.vel - kick * b;
    // The contact is taken midway between the centres, so the two offsets and kicks have opposite
    // signs.
    _torque(top, delta * -0.5, kick * a, impulse * a);
    _torque(base, delta * 0.5, kick * -b, -impulse * b);

    if (!(approach > 3.5)) return {};
    top.sway = base.sway = 1.0;
    return {impulse * a * 1.14, impulse * b * 1.65};
}

void _torque(Car& c, Vec2 offset, Vec2 kick, double lift) {
    const Vec2 f = Room::forward(c.yaw);
    const Vec2 moments{c.half_length > 0 ? f.dot(offset) / c.half_length : 0.0,
                       c.half_width > 0 ? f.cross(offset) / c.half_width : 0.0};
    c.lean_rate = limit(c.lean_rate + limit(moments, 1.0) * (lift * 0.31), 5.0);
    const double inertia = c.half_length * c.half_length + c.half_width * c.half_width;
    if (inertia > 0) c.spin -= offset.cross(kick) * 2.1 / inertia;
    c.spin = std::clamp(c.spin, -3.1, 3.1);
}

}  // namespace sim::airframe
