/*
 * Works the boom a car carries: at a building site it loops a stroke against the nearest point of
 * the footprint, otherwise it swings at a nearby car and knocks it away. tick runs the whole
 * cycle: begin picks a car and stores a sweep in c.boom, then the phase advances and sweep tests
 * the tip between the old and new phase, calling strike on contact. Angle and reach are kept in
 * the car's frame, so a started swing turns with the car and does not track its target.
 */
#include "sim/bucket.h"

#include <algorithm>
#include <cmath>

#include "sim/map.h"
#include "sim/math.h"
#include "sim/pinch.h"
#include "sim/room.h"
#include "sim/section.h"

namespace sim::bucket {

namespace {

// A world offset in the car's frame (turned by +yaw), and back (turned by -yaw).
Vec2 to_local(Vec2 v, double yaw) {
    double s, c;
    math::sincos(yaw, s, c);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vec2 to_world(Vec2 v, double yaw) {
    double s, c;
    math::sincos(yaw, s, c);
    return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

Vec2 unit(Vec2 v) {
    const double n = v.length();
    return n > 0.0 ? v / n : Vec2{};
}

double smooth(double a, double b, double x) {
    const double s = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return 3 * s * s - 2 * s * s * s;
}

// The tip of the boom at phase t, in the world: ground point and height.
struct WorldTip {
    Vec2 ground;
    double height = 0.0;
};

WorldTip world_tip(const Car& c, double t) {
    const Vec3 local = tip(*c.boom, t);
    return {c.pos + to_world({local.x, local.z}, c.yaw), c.z + local.y};
}

// Distance in 3D from a point to car p's body: its footprint on the ground, its span
// z..z + height in height. The footprint offset is written to `offset`.
double body_distance(const Car& p, Vec2 ground, double height, Vec2& offset) {
    offset = edge(p, ground - p.pos);
    const double flat = (ground - p.pos - offset).length();
    const double dz = height < p.z ? p.z - height : height > p.z + p.height ? height - p.z - p.height : 0.0;
    return std::sqrt(flat * flat + dz * dz);
}

}  // namespace

Vec2 pivot(const Car& c) { return c.pos + to_world(PIVOT, c.yaw); }

// Angle 0 points straight back from the car and ±pi over its front, matching the swapped atan2
// arguments in intent.
Vec2 direction(double angle) { return {math::sin(angle), math::cos(angle)}; }

Boom intent(const Car& c, Vec2 offset, int mode, double phase) {
    const Vec2 local = to_local(offset, c.yaw);
    Boom b;
    b.mode = mode;
    b.phase = phase;
    b.angle = math::atan2(local.x, local.y);
    b.reach = std::clamp(local.length(), MIN_REACH, MAX_REACH);
    b.spent = false;
    return b;
}

// A sweep turns first and extends after: turn is full at 0.26, extension at 0.41, and extension is
// back to 0 by 0.75 while the arm is still turning home. In the other modes the cosine joins phase
// 1 to phase 0 without a jump.
Pose pose(int mode, double t) {
    if (mode == SWEEP)
        return {smooth(0.0, 0.26, t) * (1 - smooth(0.67, 1.0, t)),
                smooth(0.16, 0.41, t) * (1 - smooth(0.48, 0.75, t)), 0.76};
    const double stroke = 0.5 + 0.5 * math::cos(math::TAU * t);
    if (mode == BUILD) return {1.0, 0.51 + 0.49 * stroke, 0.92 + 1.06 * stroke};
    return {1.0, 0.53 + 0.47 * stroke, 1.26};
}

// Turn minus extension is the lift: 0 when stowed or fully out, largest while the arm swings round
// drawn in, and greater over the car's front. Fully out in a sweep the pin sits at 0.76 + 0.25 =
// 1.01.
double pin_height(double turn, double extension, double goal, double angle) {
    const double above = smooth(0.12, 0.85, -math::cos(angle)) * turn;
    return lerp(1.68, goal + 0.25, extension) + (1.6 + 1.28 * above) * (turn - extension);
}

Vec3 tip(const Boom& arm, double t) {
    const Pose p = pose(arm.mode, t);
    const double a = arm.angle * p.turn;
    const double reach = lerp(STOWED, arm.reach, p.extension);
    const double curl = -0.73 * p.extension;
    const double cc = math::cos(curl), cs = math::sin(curl);
    // The tip's fixed offset from the pin, rotated by the curl: ox is height, oy runs along the
    // reach. Fully extended, the tip is about 0.40 below the pin.
    const double ox = -0.32 * cc + 0.24 * cs, oy = -0.32 * cs - 0.24 * cc;
    const Vec2 ground = PIVOT + direction(a) * (reach + oy);
    return {ground.x, pin_height(p.turn, p.extension, p.goal, a) + ox, ground.y};
}

bool eligible(const Car& c, const Car& p) {
    return &p != &c && !p.air && !p.walk && !p.park && !p.rebuilding && p.started && p.core < 3 &&
           p.shield <= 0.0 && p.z < 3.6;
}

// The point of p's footprint nearest to v, both as world offsets from p's centre; a v inside the
// footprint comes back unchanged.
Vec2 edge(const Car& p, Vec2 v) {
    const Vec2 local = to_local(v, p.yaw);
    return to_world({std::clamp(local.x, -p.half_width, p.half_width),
                     std::clamp(local.y, -p.half_length, p.half_length)},
                    p.yaw);
}

void begin(Room& room, Car& c) {
    const Vec2 base = pivot(c);
    Car* best = nullptr;
    double best_cost = 0.0;
    Vec2 aim;
    for (Car* p : room._bodies.near(c.pos)) {
        if (!eligible(c, *p) || p->z > 1.8) continue;
        const Vec2 offset = p->pos - base;
        if (offset.length_sq() > 86.0) continue;
        const Vec2 projected = offset + (p->vel - c.vel) * 0.24;
        const Vec2 near = projected + edge(*p, -projected);
        const double reach = near.length();
        // The lower bound drops a car whose footprint holds or nearly touches the pivot, and keeps
        // the later division by reach off zero.
        if (reach > MAX_REACH + RADIUS || reach < 0.5) continue;
        // The car struck last costs 40 more: with its edge 2 away and its centre 4 away, 4 + 1.92
        // + 40 = 45.92, so a cheaper candidate goes first.
        const double cost = near.length_sq() + 0.12 * offset.length_sq() + (p->slot == c.last_scoop ? 40.0 : 0.0);
        if (best && !(cost < best_cost)) continue;
        best = p;
        best_cost = cost;
        aim = near + near / reach * 0.4;
    }
    if (!best) {
        c.bucket_at = room._clock + 0.09;
        return;
    }
    c.boom = intent(c, aim, SWEEP, 0.0);
    c.bucket_at = room._clock + REPEAT;
}

bool strike(Room& room, Car& c, Car& p, Vec2 point, Vec2 offset, double speed) {
    const Vec2 base = pivot(c);
    const Vec2 normal = unit(lerp(unit(point - base), unit(p.pos - base), 0.42));
    // Approach speed along the normal. A car fleeing at 8 from a 6.5 blow by a standing car gives
    // -1.5, and neither car is changed.
    const double closure = speed + (c.vel - p.vel).dot(normal);
    if (!(closure > 0.0) || normal.length_sq() == 0.0) return false;

    const double ia = 1.0 / c.mass, ib = 1.0 / p.mass;
    // Inverse moment of inertia of a solid rectangle, mass × (length² + width²) / 3 in half
    // extents.
    const double ja = 3 * ia / (c.half_length * c.half_length + c.half_width * c.half_width);
    const double jb = 3 * ib / (p.half_length * p.half_length + p.half_width * p.half_width);
    const double a = normal.cross(point - c.pos), b = normal.cross(offset);
    // A factor above 1 leaves some rebound; off-centre contact raises the divisor and so softens
    // the push.
    const double impulse = std::min(24.0, 1.16 * closure / (ia + ib + a * a * ja + b * b * jb));
    const double kick = impulse * ib, recoil = impulse * ia;

    c.vel -= normal * recoil;
    p.vel += normal * kick;
    c.spin = std::clamp(c.spin - impulse * a * ja, -2.5, 2.5);
    p.spin = std::clamp(p.spin + impulse * b * jb, -3.0, 3.0);
    p.w += std::min(7.4, 0.57 * kick);
    c.lean_rate.y += std::min(0.86, 0.14 * recoil);
    p.lean_rate.x += std::clamp(-0.15 * kick * normal.dot(Room::right(Room::forward(p.yaw))), -2.0, 2.0);
    Room::_bump(c, recoil);
    Room::_bump(p, kick);

    // c.vel has already lost the recoil; adding it back gives the speed from before the blow.
    Car& owner = pinch::push(room, c, p, normal, speed + c.vel.dot(normal) + recoil, kick);
    const int mask = p.mask, core = p.core;
    const Vec2 pf = Room::forward(p.yaw);
    if (room._damage(p, kick, pf.cross(offset), pf.dot(offset) >= 0.0)) pinch::credit(room, owner, p, mask, core);
    const Vec2 cf = Room::forward(c.yaw);
    room._damage(c, recoil, cf.cross(normal), cf.dot(normal) >= 0.0);
    return true;
}

void sweep(Room& room, Car& c, double prev) {
    if (!c.boom) return;
    Boom& arm = *c.boom;
    // A step that does not advance the phase (dt 0) has no speed to strike with.
    if (arm.spent || prev > 0.46 || arm.phase < 0.21 || !(arm.phase > prev)) return;
    const double phase = arm.phase;
    const Vec3 start = tip(arm, prev), end = tip(arm, phase);
    const double span = (end - start).length();
    // Close samples keep a fast tip from jumping past a car: a span of 0.6 takes three.
    const int count = std::max(1, int(std::ceil(span / 0.23)));
    const double speed = std::clamp(span / ((phase - prev) * DURATION), 6.5, 13.0);
    const Vec2 base = pivot(c);

    for (int k = 1; k <= count; ++k) {
        const WorldTip at = world_tip(c, lerp(prev, phase, double(k) / count));
        Car* victim = nullptr;
        Vec2 offset;
        double closest = RADIUS;
        for (Car* p : room._bodies.near(c.pos)) {
            if (!eligible(c, *p)) continue;
            Vec2 off;
            const double dist = body_distance(*p, at.ground, at.height, off);
            if (dist < closest) {
                closest = dist;
                victim = p;
                offset = off;
            }
        }
        if (!victim) continue;

        const Vec2 point = victim->pos + offset;
        const double length = (point - base).length();
        const int legs = std::max(1, int(std::ceil(length / 0.7)));
        // The way from pivot to contact is checked in pieces of up to 0.7. An obstacle ends this
        // step without marking the arm spent, so a later step may still hit.
        for (int j = 0; j < legs; ++j)
            if (!room._foot_clear(lerp(base, point, double(j) / legs), lerp(base, point, double(j + 1) / legs),
                                  at.height))
                return;
        if (strike(room, c, *victim, point, offset, speed)) {
            arm.spent = true;
            c.last_scoop = victim->slot;
            return;
        }
    }
}

void tick(Room& room, Car& c, double dt) {
    if (!(dt > 0.0 && dt < 1.0e6)) dt = 0.0;
    if (c.park || c.rebuilding || !c.started || c.core == 3 || c.z > 0.24) {
        c.boom.reset();
        return;
    }
    const int site = c.push >= 0 ? c.push : c.build;
    if (site >= 0) {
        if (size_t(site) >= room.houses.size()) {
            c.boom.reset();
            return;
        }
        const Site& h = room.houses[size_t(site)];
        const Vec2 base = pivot(c);
        const Vec2 local = section::local_point(h, base);
        const Vec2 wall = section::world_point(
            h, {std::clamp(local.x, -h.half.x, h.half.x), std::clamp(local.y, -h.half.y, h.half.y)});
        // Building runs six strokes per unit of progress, so the arm rests when progress does:
        // progress 0.25 gives 1.5, phase 0.5, the most drawn-in pose.
        const double phase = c.push >= 0 ? math::wrap(c.push_time / section::DIG_STROKE, 1.0)
                                         : math::wrap(h.progress * 6.0, 1.0);
        c.boom = intent(c, wall - base, c.push >= 0 ? DIG : BUILD, phase);
        return;
    }
    // Tested after the site branch, so a shielded car can still dig or build but not swing.
    if (c.shield > 0.0) {
        c.boom.reset();
        return;
    }
    // A dig or build pose left over from a site is dropped here rather than swept.
    if (!c.boom || c.boom->mode != SWEEP) {
        c.boom.reset();
        if (room._clock + 0.00001 >= c.bucket_at) begin(room, c);
    }
    if (!c.boom) return;
    const double prev = c.boom->phase;
    c.boom->phase += dt / DURATION;
    sweep(room, c, prev);
    if (c.boom && c.boom->phase >= 0.99999) c.boom.reset();
}

}  // namespace sim::bucket
