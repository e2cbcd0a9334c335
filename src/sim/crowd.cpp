/*
 * Decides what bot drivers and foot troopers do: it gives them roles by slot, picks their targets
 * and turns those into controls. The functions keep no state of their own; targets and timers live
 * in the Car, and claims on a building live in the Site as the slot of the car that holds it. A
 * claim made in work keeps other bots away until release gives it back. For those on foot, landing
 * sets the site that runner then patrols.
 */
#include "sim/crowd.h"

#include <algorithm>
#include <cmath>

#include "sim/map.h"
#include "sim/math.h"
#include "sim/room.h"
#include "sim/seats.h"
#include "sim/section.h"

namespace sim::crowd {

namespace {

// Sites 0, 1 and 2 stand by the start line and are never worked by bots.
constexpr int FIRST_WORK_SITE = 3;

double smoothstep(double a, double b, double x) {
    double s = std::clamp((x - a) / (b - a), 0.0, 1.0);
    // Flat at both ends and one half in the middle. The bounds a and b must differ, since their
    // difference is the divisor.
    return s * s * (3.0 - 2.0 * s);
}

// +1 or -1: the side of the road a lane lies on (the right for the centre line).
double side_of(double lane) { return lane < 0.0 ? -1.0 : 1.0; }

bool valid_site(int id, size_t count) { return id >= 0 && size_t(id) < count; }

// The signed angle from forward(yaw) to the offset, positive to the right.
double angle_to(double yaw, Vec2 offset) {
    Vec2 f = Room::forward(yaw);
    return math::atan2(f.cross(offset), f.dot(offset));
}

// A heading whose forward direction points from `from` to `to`.
double facing(Vec2 from, Vec2 to) {
    Vec2 f = to - from;
    // A heading of 0 points along negative y: an offset of (0, -1) gives atan2(0, 1) = 0.
    return math::atan2(-f.x, -f.y);
}

bool damaged(const Site& h) { return h.built && !section::intact(h); }

}  // namespace

// Slots 12 to 35 map to i from 0 to 23: twelve, then six chasers, three builders and three
// diggers. Any other slot gets a default point and keeps its role.
Vec2 assign(Car& c) {
    int i = c.slot - 12;
    if (i < 0 || i >= 24) return Vec2{};
    if (i < 12) {
        c.role = "vuda";
    } else if (i < 18) {
        c.role = "chase";
        c.levels[3] = i % 4;
        // The crew stays one below the seat capacity: i = 14 asks for 3, but a car with three
        // seats gets 2. The outer max stops a capacity of 0 from giving -1.
        c.crew = std::max(0, std::min(1 + i % 3, seats::capacity(c.kind) - 1));
    } else if (i < 21) {
        c.role = "build";
        c.mission = 2;
    } else {
        c.role = "dig";
        c.mission = 3;
    }
    return Vec2{GRID[i], LANES[i]};
}

// Returns the sideways position to aim for: that of the nearest suitable car ahead, or the given
// lane without one. The choice is kept until wait runs out, and this function sets wait but does
// not lower it.
double chase(Car& c, double lane, std::span<const Car> cars) {
    if (c.wait <= 0.0) {
        c.wait = 0.25;
        c.task = -1;
        double nearest = 25.0;
        for (size_t k = 0; k < cars.size(); ++k) {
            const Car& o = cars[k];
            if (o.slot == c.slot || o.park || o.walk || o.air || o.builder || !o.started) continue;
            // Wrapping measures forward round the loop, so a car just behind comes out almost a
            // full lap ahead and fails the 25 m limit.
            double ahead = math::wrap(o.d - c.d, Map::LENGTH);
            if (ahead < 2.0 || ahead >= nearest || std::fabs(o.x) > 6.0) continue;
            nearest = ahead;
            c.task = int(k);
        }
    }
    if (c.task < 0 || size_t(c.task) >= cars.size()) return lane;
    // Cars up to 6 from the centre line can be chosen, but the aim stays within 5.
    return std::clamp(cars[size_t(c.task)].x, -5.0, 5.0);
}

void release(Car& c, std::span<Site> houses) {
    if (!c.bot || !c.builder || c.task < 0) return;
    if (valid_site(c.task, houses.size())) {
        Site& h = houses[size_t(c.task)];
        // Each claim is cleared only if this car holds it, so letting go cannot evict another bot
        // from the same site.
        if (h.digger == c.slot) h.digger = -1;
        if (h.technician == c.slot) h.technician = -1;
        if (h.worker == c.slot) h.worker = -1;
    }
    c.task = -1;
    c.work_time = 0.0;
    c.lost = 0.0;
    c.wait = 2.0;
}

// Returns the wanted speed, 0 to stand at the site, or -1 when this step has no speed to ask for.
// A car first waits, then checks or claims a site, then drives to it.
double work(Car& c, double dt, std::span<Site> houses, int ruins) {
    bool build = c.role == "build";
    // Counted before the early return below, so the pause between houses keeps running while the
    // car waits.
    if (!build && c.house_wait > 0.0) c.house_wait -= dt;
    if (c.wait > 0.0) {
        c.wait -= dt;
        return -1.0;
    }

    if (c.task >= 0 && !valid_site(c.task, houses.size())) release(c, houses);

    if (c.task >= 0) {
        const Site& h = houses[size_t(c.task)];
        c.work_time += dt;
        bool ended = c.work_time > (build ? 16.0 : 10.0);
        if (build)
            ended = ended || section::intact(h);
        else
            ended = ended || !h.built || h.grace > 0.0 || (damaged(h) && h.progress > 0.0);
        if (ended) {
            double near = h.radius + 3.0;
            // A digger still close to the walls is told to reverse for 1.2 s, so it does not stay
            // pressed against the site it has just left.
            if (!build && (c.pos - h.pos).length_sq() <= near * near) c.reverse_for = 1.2;
            release(c, houses);
            return -1.0;
        }
    } else {
        if (!build && ruins > 8) {
            c.wait = 1.0;
            return -1.0;
        }
        int chosen = -1;
        double best = 48.0;
        int end = std::min<int>(Map::buildings, int(houses.size()));
        for (int id = FIRST_WORK_SITE; id < end; ++id) {
            const Site& h = houses[size_t(id)];
            // A site claimed by either trade is skipped by both, so a builder and a digger do not
            // pick the same one.
            if (h.digger >= 0 || h.technician >= 0) continue;
            if (build) {
                if (section::intact(h) || h.quiet > 0.0) continue;
            } else {
                if (!h.built || h.grace > 0.0 || h.dig_pause > 0.0) continue;
                if (damaged(h) && h.progress > 0.0) continue;
                if (h.kind == "house" && c.house_wait > 0.0) continue;
            }
            double ahead = Room::_gap(h.track.x - c.d);
            if (ahead < -3.0 || ahead > best) continue;
            best = ahead;  // a tie goes to the later id
            chosen = id;
        }
        if (chosen < 0) {
            c.wait = 0.43;
            return -1.0;
        }
        Site& h = houses[size_t(chosen)];
        if (build) {
            h.technician = c.slot;
        } else {
            h.digger = c.slot;
            // After claiming a house this digger passes over other houses for 36 s, though sites
            // of other kinds remain open to it.
            if (h.kind == "house") c.house_wait = 36.0;
        }
        c.task = chosen;
    }

    // Drive to the claimed site: follow the road until it is near.
    const Site& h = houses[size_t(c.task)];
    double ahead = Room::_gap(h.track.x - c.d);
    if (ahead > 19.0 && c.push < 0) return -1.0;
    Vec2 offset = h.pos - c.pos;
    double dist = offset.length() - h.radius;
    c.brake = false;
    if (build && dist <= 5.35) {
        // Stand by the site; the room makes the truck its worker once it stands still.
        c.brake = c.vel.length() > 1.0;
        c.gas = false;
        c.steer = 0.0;
        return 0.0;
    }
    double angle = angle_to(c.yaw, offset);
    // Steering reaches full lock at about 0.36 rad, since 1 / 2.8 is 0.357.
    c.steer = std::clamp(angle * 2.8, -1.0, 1.0);
    c.gas = true;
    // The sharper the turn, the slower the approach: at 0.69 rad, midway between the bounds, a
    // digger gets 9.25 and a builder 7.25.
    return lerp(build ? 9.5 : 13.5, 5.0, smoothstep(0.18, 1.2, std::fabs(angle)));
}

void landing(Car& c, std::span<const Site> houses) {
    int k = c.slot - Room::FIRST_FOOT;
    if (k < 0 || k >= 6) return;
    c.task = LANDING[k];
    if (valid_site(c.task, houses.size())) {
        const Site& h = houses[size_t(c.task)];
        c.dest = Map::at(h.track.x - 6.0, side_of(h.track.y) * 7.0);
    }
    // Height and first shot are staggered by index: the first starts at 7.8 and fires after 1.0 s,
    // the sixth at 10.0 after 3.15 s.
    c.z = 7.8 + 0.44 * k;
    if (!c.trooper) c.mode = k % 2;
    c.ai_reload = 1.0 + 0.43 * k;
}

Input runner(Car& c, double dt, std::span<const Site> houses) {
    Input in;
    if (c.z > 0.0 || c.out > 0.0) return in;
    c.work_time += dt;
    c.wait -= dt;
    c.ai_reload -= dt;
    if (!valid_site(c.task, houses.size())) return in;
    const Site& h = houses[size_t(c.task)];

    // The patrol: out of the door, in, to the back wall, in, out, and along the road.
    Vec2 door = section::world_point(h, Vec2{0.0, h.half.y + 1.0});
    Vec2 target;
    switch (c.route) {
        case 0: case 4: target = door; break;
        case 2: target = section::world_point(h, Vec2{-0.62 * h.half.x, h.half.y - 1.0}); break;
        case 5: target = Map::at(h.track.x + 3.0, side_of(h.track.y) * 4.0); break;
        default: target = h.pos; break;
    }

    // A stage ends within half a metre of its target or after 5 s, so a runner that gets stuck
    // still moves on. The target was chosen before the route advances, so the new one applies from
    // the next step.
    if ((target - c.foot).length_sq() <= 0.25 || c.work_time > 5.0) {
        c.wait = (c.route == 2 || c.route == 5) ? 2.5 : 0.12;
        c.route = (c.route + 1) % 6;
        c.work_time = 0.0;
    }

    in.fire = c.ai_reload <= 0.0;
    if (in.fire)
        c.ai_reload = (c.mode == 1 && c.volley < 2) ? 0.2 : 1.25 + 0.19 * (c.slot % 4);

    // Waiting stops the feet only: a shot decided above is still returned.
    if (c.wait > 0.0) {
        if (c.face_time <= 0.0) c.look = facing(c.foot, Map::at(h.track.x));
        return in;
    }
    // On foot the controls follow world axes and not the look direction: steer moves along x, gas
    // towards negative y and brake towards positive y, with a dead band of 0.16 against jitter.
    in.steer = std::clamp(target.x - c.foot.x, -1.0, 1.0);
    in.gas = target.y - c.foot.y < -0.16;
    in.brake = target.y - c.foot.y > 0.16;
    return in;
}

}  // namespace sim::crowd
