/*
 * Moves a bot plane through the states kept in its core field: 0 flying, 1 falling, 3 wreck. The
 * room calls tick each step; it starts a fall when a flying plane has damage, and the fall, the
 * wreck's rest and the new departure then follow from one another. While a sortie is set, position
 * and height come from elapsed time along its curve, and velocity is derived from them.
 */
#include "sim/flight.h"

#include <algorithm>
#include <cmath>

#include "sim/map.h"
#include "sim/math.h"
#include "sim/room.h"

namespace sim::flight {

namespace {

// Radius of the circle the sorties start on, m: just inside the world's edge.
constexpr double STRIP = 199.0;

// Eases from 0 to 1 with zero slope at both ends, so the height has no kinks; a and b must differ.
double smoothstep(double a, double b, double x) {
    double s = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return s * s * (3.0 - 2.0 * s);
}

// The heading whose forward direction points along v.
double heading(Vec2 v) { return math::wrap_angle(-math::atan2(v.y, v.x) - math::PI / 2.0); }

Vec2 unit(Vec2 v) {
    double len = v.length();
    return len > 0.0 ? v / len : Vec2{};
}

// The curve starts towards a and arrives from b, so the plane leaves heading for its goal and
// joins the road along the road's direction.
Vec2 bezier(const Sortie& s, double t) {
    double m = 1.0 - t;
    return s.from * (m * m * m) + s.a * (3.0 * m * m * t) + s.b * (3.0 * m * t * t) +
           s.end * (t * t * t);
}

void fly_box(Car& c) {
    c.half_width = FLY_HALF_WIDTH;
    c.half_length = FLY_HALF_LENGTH;
    c.height = FLY_HEIGHT;
}

}  // namespace

// Bits 0 and 2 are the left side: mask 0b0001 becomes 0b0101 and spins at +0.62, 0b0010 becomes
// 0b1010 and spins at -0.62. With both sides hit, the left decides.
void hit(Car& c) {
    // One of the plane's two sides is always marked.
    c.mask |= (c.mask & 0b101) ? 0b100 : 0b1000;
    c.core = 1;
    c.repair = 0.0;
    c.w = std::min(-0.5, c.w);
    c.sortie.reset();
    c.spin = (c.mask & 0b100) ? 0.62 : -0.62;
}

void _crash(Car& c) {
    c.core = 3;
    c.mask = mask::ALL;
    c.half_width = WRECK_HALF_WIDTH;
    c.half_length = WRECK_HALF_LENGTH;
    c.height = WRECK_HEIGHT;
    c.z = 0.0;
    c.w = 0.0;
    c.lean = Vec2{};
    c.rest = REST;
    // A plane landing at 30 m/s keeps 9.6 and, slowed by 13 m/s² in tick, slides for about 0.74 s,
    // well within its rest.
    c.vel *= 0.32;
    c.v = c.vel.length();
    c.u = 0.0;
}

// Tries up to 18 road points, 34 m apart, and keeps the best scored start. A clear climb adds 120,
// more than the 117 that room around the start and distance from the wreck can add together, while
// each step further along costs 1.6.
void _depart(Room& room, Car& c) {
    double lead = (room.cars.empty() ? 0.0 : room.cars[0].d) + 100.0 +
                  (c.slot - Room::FIRST_PLANE) * 65.0;

    double best_score = -1e300;
    double best_d = 0.0;
    Vec2 best_strip;
    for (int j = 0; j < 18; ++j) {
        double d = math::wrap(lead + 34.0 * j, Map::LENGTH);
        Vec2 dest = Map::at(d);
        Vec2 approach = dest - Room::forward(Map::yaw(d)) * 55.0;
        Vec2 strip = unit(approach) * STRIP;

        // Starting at 45 caps the reward: cars further away than that make no difference.
        double gap = 45.0;
        for (const Car& other : room.cars) {
            if (other.slot == c.slot || other.park) continue;
            gap = std::min(gap, (other.pos - strip).length());
        }

        // The climb's first half keeps clear of anything standing.
        Vec2 climb = strip + (dest - strip) * 0.48;
        bool clear = true;
        for (const Site& h : room.houses) {
            if (!h.built) continue;
            Vec2 axis = climb - strip;
            double len_sq = axis.length_sq();
            // Finds the point of the climb nearest to the site, clamped to the segment's ends.
            double t = len_sq > 0.0 ? std::clamp((h.pos - strip).dot(axis) / len_sq, 0.0, 1.0) : 0.0;
            double reach = h.radius + 4.0;
            if ((h.pos - (strip + axis * t)).length_sq() <= reach * reach) {
                clear = false;
                break;
            }
        }

        double away = (strip - c.pos).length();
        double score = gap + std::min(72.0, away) + (clear ? 120.0 : 0.0) - 1.6 * j;
        if (score > best_score) {
            best_score = score;
            best_d = d;
            best_strip = strip;
        }
        // Good enough to stop looking; the best score so far is still the one used.
        if (clear && gap >= 40.0 && away >= 72.0) break;
    }

    Vec2 end = Map::at(best_d);
    Vec2 tangent = Room::forward(Map::yaw(best_d));
    Vec2 toward = unit(end - best_strip);
    c.sortie = Sortie{best_strip, best_strip + toward * 19.0, end - tangent * 36.0, end, 0.0};

    // Only now may the position change, since the search measured distance from the wreck.
    c.pos = best_strip;
    c.d = best_d;
    c.x = 0.0;
    c.vel = toward * 10.0;
    c.v = 10.0;
    c.u = 0.0;
    c.yaw = heading(c.vel);
    c.z = 0.02;
    c.core = 0;
    // Must be cleared along with core, or the next tick would take the old damage for a new hit.
    c.mask = 0;
    c.shield = 2.0;
    c.spin = 0.0;
    fly_box(c);
}

bool tick(Room& room, Car& c, double dt) {
    if (c.mask != 0 && c.core == 0) hit(c);

    if (c.core == 3) {
        c.rest -= dt;
        double speed = c.vel.length();
        double slower = std::max(0.0, speed - 13.0 * dt);
        c.vel = speed > 0.0 ? c.vel * (slower / speed) : Vec2{};
        c.pos += c.vel * dt;
        c.v = c.vel.length();
        c.yaw += c.spin * dt;
        c.spin *= math::exp(-5.0 * dt);
        if (c.rest <= 0.0) _depart(room, c);
        return true;
    }

    if (c.core == 1) {
        c.w -= 12.5 * dt;
        c.z += c.w * dt;
        // The spiral: the velocity turns against the spin and bleeds off.
        double a = -0.52 * c.spin * dt;
        double ca = math::cos(a), sa = math::sin(a);
        c.vel = Vec2{c.vel.x * ca - c.vel.y * sa, c.vel.x * sa + c.vel.y * ca} * math::exp(-0.37 * dt);
        c.pos += c.vel * dt;
        c.yaw += c.spin * dt;
        Vec2 f = Room::forward(c.yaw);
        c.v = c.vel.dot(f);
        c.u = c.vel.dot(Room::right(f));
        // Roll and dive steepen with the fall speed: at 5 m/s down the roll is 0.44 and the pitch
        // -0.28.
        double roll = std::min(0.86, 0.088 * std::fabs(c.w));
        c.lean = Vec2{std::clamp(0.056 * c.w, -0.82, 0.0),
                      c.spin > 0.0 ? roll : (c.spin < 0.0 ? -roll : 0.0)};
        if (c.z <= 0.0) _crash(c);
        return true;
    }

    if (!c.sortie) return false;
    // Also keeps the divisions by dt below from running with zero.
    if (!(dt > 0.0)) return true;  // no time to move along the path

    Sortie& s = *c.sortie;
    s.time += dt;
    double t = std::min(s.time / CLIMB, 1.0);
    Vec2 next = bezier(s, t);
    // A climb to 11.52 m and a descent to 5.22 m over the road.
    double height = 0.02 + 11.5 * smoothstep(0.07, 0.53, t) - 6.3 * smoothstep(0.68, 1.0, t);
    // Taken from the actual displacement, so speed and heading match what the plane does on the
    // curve.
    c.vel = (next - c.pos) / dt;
    c.v = c.vel.length();
    if (c.v > 0.0) c.yaw = heading(c.vel);
    c.w = (height - c.z) / dt;
    c.lean = Vec2{std::clamp(0.032 * c.w, -0.28, 0.29), 0.25 * math::sin(math::PI * t)};
    c.pos = next;
    c.z = height;
    // Since t is capped at 1, the last step lands exactly on the end point; the next tick returns
    // false and the room takes over.
    if (t >= 1.0) {
        c.sortie.reset();
        c.lean = Vec2{};
    }
    return true;
}

}  // namespace sim::flight
