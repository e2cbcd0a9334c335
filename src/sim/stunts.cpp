/*
 * Turns the ramp layout, given as site ids and local angles, into world-space ramps, and moves
 * cars on them. routes() builds the list; rise() takes a car and that list each step and either
 * sets the car on the surface or throws it off the lip. start() looks a ramp up by name in the
 * room's own list and places car 0 before it.
 */
#include "sim/stunts.h"

#include <cmath>

#include "sim/map.h"
#include "sim/math.h"
#include "sim/room.h"

namespace sim::stunts {

namespace {

double smoothstep(double a, double b, double x) {
    double s = (x - a) / (b - a);
    s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
    return s * s * (3.0 - 2.0 * s);
}

// Launch speed at full power, m/s: the mill's tall ramp throws hardest, the house by the
// side street (site 24) a little less, the others by their building.
double lift(const Ramp& r) {
    if (r.name == "mill") return 18.7;
    if (r.id == 24) return 14.2;
    if (r.name == "station") return 10.6;
    if (r.name == "barn") return 11.85;
    return 12.65;
}

void add(std::vector<Ramp>& into, std::span<const Site> houses, int id, double angle) {
    if (id < 0 || id >= int(houses.size())) return;
    const Site& h = houses[size_t(id)];
    double a = angle * math::PI / 180.0;
    Vec2 local{-math::sin(a), math::cos(a)};
    // Local to world: turned by -yaw.
    double c = math::cos(-h.yaw), s = math::sin(-h.yaw);
    Vec2 out{local.x * c - local.y * s, local.x * s + local.y * c};
    into.push_back(Ramp{h.kind, id, h.pos, out, Vec2{-out.y, out.x}});
}

}  // namespace

bool has_route(std::string_view name) {
    for (const RampSite& r : ROUTES)
        if (r.name == name) return true;
    return false;
}

std::vector<Ramp> routes(std::span<const Site> houses, bool career) {
    std::vector<Ramp> out;
    for (const RampSite& r : ROUTES) add(out, houses, r.id, r.angle);
    if (career)
        for (const RampSite& r : EXTRA) add(out, houses, r.id, r.angle);
    return out;
}

// Linear between the foot and the lip; the clamp makes the flat top. At d = 25.5 s is 0.5 and the
// height 0.86.
double surface(double d) {
    double s = (ENTRY - d) / (ENTRY - LIP);
    s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
    return lerp(0.04, HEIGHT, s);
}

void rise(Car& c, std::span<const Ramp> paths, double dt) {
    for (const Ramp& r : paths) {
        Vec2 delta = c.pos - r.pos;
        double d = delta.dot(r.out);
        if (d < LIP - TOP || d > ENTRY || std::fabs(delta.dot(r.side)) > HALF) continue;
        double speed = -c.vel.dot(r.out);  // towards the building
        // A car already moving upwards is left alone, or the step after a launch would set it back
        // on the surface.
        if (speed <= 0.0 || c.w > 0.0) continue;
        double h = surface(d);
        if (c.z > h + 0.14) continue;  // flying over it
        c.z = h;
        c.w = 0.0;
        // Launches only in the step that crosses the lip, by estimating where the car was one step
        // ago: at 20 m/s with dt 0.05, d = 20.5 came from 21.5, beyond 21. At 15.5 m/s power is
        // 0.5, so the mill gives 12.35.
        if (d <= LIP && d + dt * speed > LIP && speed > 9.0) {
            double power = smoothstep(8.0, 23.0, speed);
            c.takeoff = 8 + r.id;
            c.w = lerp(6.0, lift(r), power);
        }
        return;
    }
}

void start(Room& world, std::string_view name) {
    if (world.cars.empty()) return;
    for (const Ramp& r : world.stunts) {
        if (r.name != name) continue;
        Car& c = world.cars[0];
        // 56 m from the centre leaves 26 m of run-up before the ramp's foot at 30 m.
        c.pos = r.pos + r.out * 56.0;
        c.yaw = math::atan2(r.out.x, r.out.y);  // forward(yaw) = -out: facing the building
        Vec2 track = Map::project(c.pos);
        c.d = track.x;
        c.x = track.y;
        c.previous = c.d;
        c.vel = Vec2{};
        c.z = 0.0;
        c.w = 0.0;
        return;
    }
}

}  // namespace sim::stunts
