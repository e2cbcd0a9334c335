// Vehicle motion: the arcade drive model with pads and ramps, the bots' controls, and the
// planes' cruise along the road.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "sim/bits_memo.h"
#include "sim/crowd.h"
#include "sim/flight.h"
#include "sim/map.h"
#include "sim/math.h"
#include "sim/room.h"
#include "sim/scratch.h"
#include "sim/stunts.h"

namespace sim {

namespace {

// Moves value toward target by at most rate and never past it: approach(5.0, 5.1, 0.2) gives 5.1.
// Callers pass a rate already multiplied by dt.
double approach(double value, double target, double rate) {
    if (value < target) return std::min(target, value + rate);
    return std::max(target, value - rate);
}

double sign(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

int lost(int mask, int bit) { return (mask >> bit) & 1; }

// The signed angle from forward vector f to offset a, positive when a lies to the right.
double angle_to(Vec2 f, Vec2 a) { return math::atan2(f.cross(a), f.dot(a)); }

// The remainder in C++ takes the sign of a, so the second step lifts it into 0 to m - 1: mod(-1,
// 5) gives 4.
int mod(int a, int m) { return ((a % m) + m) % m; }

// exp(x) for a decay whose argument is the same for every car of a step (a fixed rate times
// dt): the last argument and its value are kept, so the series runs once a step.
double step_decay(double x) {
    SIM_SCRATCH double last_x = 0.0, last = 1.0;  // exp(0) is exactly 1
    // 0.0 and -0.0 compare equal, so the sign bit is checked too and the kept value belongs to
    // exactly this argument.
    if (x != last_x || std::signbit(x) != std::signbit(last_x)) {
        last_x = x;
        last = math::exp(x);
    }
    return last;
}

// exp(x) for the side-slip decay, whose argument is the same for the cars of one kind on the
// road with all their wheels.
double slip_decay(double x) {
    const auto series = [](double v) { return math::exp(v); };
    SIM_SCRATCH BitsMemo<double, 64> memo(series);
    return memo.get(x, series);
}

// Share of the target speed left after damage. With two front wheels and one rear lost, the first
// factor is 1 - 0.29 - 0.17 = 0.54; the corner and core factors then multiply it.
double fraction_of(int mask, int core) {
    if (core == 3) return 0.0;
    const int front = std::popcount(unsigned(mask & 0x3));
    const int rear = std::popcount(unsigned(mask & 0xC));
    const int corners = std::popcount(unsigned(mask & mask::CORNERS));
    double factor = 1.0 - 0.145 * front - 0.17 * rear;
    factor *= 1.0 - 0.09 * corners;
    if (core == 1) factor *= 0.92;
    if (core == 2) factor *= 0.76;
    return std::clamp(factor, 0.0, 1.0);
}

}  // namespace

double Room::speed_fraction(int mask, int core) {
    // Only the low eight bits of the mask count; the table holds every mask for cores 0 to 3.
    SIM_SCRATCH const std::array<double, 1024> table = [] {
        std::array<double, 1024> t;
        // The index packs core above the eight mask bits, so 513 is core 2 with mask 1. The lookup
        // below must pack it the same way.
        for (int i = 0; i < 1024; ++i) t[size_t(i)] = fraction_of(i & 255, i >> 8);
        return t;
    }();
    return core >= 0 && core <= 3 ? table[size_t((core << 8) | (mask & 255))] : fraction_of(mask, core);
}

void Room::_drive(Car& c, double dt) {
    // 1. A wreck only coasts.
    if (c.core == 3) {
        // Only a wreck on the ground is slowed; one in the air keeps its horizontal velocity until
        // it lands.
        if (c.z <= 0.01) {
            const double speed = c.vel.length();
            const double slower = std::max(0.0, speed - 17.0 * dt);
            // Scaling keeps the direction of travel, and the test avoids dividing by zero once the
            // wreck has stopped.
            c.vel = speed > 0 ? c.vel * (slower / speed) : Vec2{};
        }
        c.pos += c.vel * dt;
        c.yaw = math::wrap_angle(c.yaw + c.spin * dt);
        c.spin *= step_decay(-2.7 * dt);
        c.z = std::max(0.0, c.z + c.w * dt);
        if (c.z > 0) c.w -= 20.0 * dt;
        else c.w = 0;
        return;
    }

    // 2.
    const bool on_road = std::fabs(c.x) <= 8.3 || Map::paved(c.pos);
    double grip = (on_road ? 1.0 : c.dirt) * c.grip;

    // 3. Target speed.
    double target = c.bot ? _bot(c, dt) : c.drive;
    // Added before the terrain and damage factors, so a damaged car gains less than 11.8 from a
    // boost.
    if (c.boost > 0) target += 11.8;
    // For cars other than builders, dirt 0.4 gives 0.67, which is raised to 0.72; dirt 1.0 keeps
    // the full target.
    if (!on_road) target *= c.builder ? 0.94 : std::clamp(0.45 + 0.55 * c.dirt, 0.72, 1.0);

    // 4. Lost wheels.
    const int front = lost(c.mask, 0) + lost(c.mask, 1);
    const int rear = lost(c.mask, 2) + lost(c.mask, 3);
    grip *= 1.0 - 0.12 * front - 0.19 * rear;
    const double steering = 1.0 - 0.24 * front;
    const double lateral = 1.0 - 0.3 * rear;
    // A loss in bit 1 or 3 pulls the same way as positive steer, one in bit 0 or 2 the other way.
    // Losing both wheels of an axle cancels out.
    const double pull = 0.13 * (lost(c.mask, 1) - lost(c.mask, 0)) + 0.065 * (lost(c.mask, 3) - lost(c.mask, 2));

    // 5.
    if (c.mask != 0 || c.core != 0) target *= speed_fraction(c.mask, c.core);

    // 6.
    const Vec2 f = forward(c.yaw);
    double speed = c.vel.dot(f);
    const double wheel_rate = std::fabs(c.steer) <= 0.05 ? 8.0 : 5.5;
    c.wheel = approach(c.wheel, c.steer, wheel_rate * dt);

    // The small margin keeps a car on the ground through tiny hops. Above it, pedals have no
    // effect, because velocity is rewritten only in this branch.
    if (c.z < 0.13) {
        // 7. On the ground.
        const Vec2 r = right(f);
        double side = c.vel.dot(r);
        const double a = 16.5 * c.accel * grip;
        if (c.brake) {
            // The brake doubles as reverse. While the car still rolls forward, back is held at
            // -0.3, so reversing starts only after 0.3 s more of braking at a standstill. A car
            // that coasted to rest has back at 0 and reverses at once. Holding gas too, or having
            // a build active, only brings it to a stop.
            if (speed > 0.05 || c.gas || c.build != -1) {
                c.back = -0.3;
                speed = approach(speed, 0.0, 33.0 * grip * dt);
            } else {
                c.back += dt;
                if (c.back >= 0) speed = approach(speed, -8.0, a * dt);
            }
        } else if (c.gas) {
            c.back = 0;
            speed = approach(speed, target, (speed < 0 ? 32.0 * grip : a) * dt);
        } else {
            c.back = 0;
            speed = approach(speed, 0.0, (on_road ? 6.7 : 9.0) * dt);
        }
        // Lost rear wheels lower both grip and lateral, so the decay weakens and the car slides
        // sideways for longer.
        side *= slip_decay(-12.0 * grip * lateral * dt);
        if (std::fabs(side) < 0.01) side = 0;
        c.vel = f * speed + r * side;

        const double magnitude = std::fabs(speed);
        // Turning grows with speed, then falls off: at 5 the first term wins with 1.175, at 20 the
        // second with about 1.52. A standing car cannot turn.
        const double rate = std::min(magnitude * 0.235, 2.34 / (1.0 + magnitude * 0.027)) * c.turn;
        const double input = steering * c.wheel + pull * std::min(1.0, magnitude * 0.1);
        // The sign of speed reverses the turn when backing up, and the clamp keeps the square root
        // defined.
        c.yaw -= dt * rate * input * sign(speed) * std::sqrt(std::max(0.0, grip));
    } else {
        // 8. In the air.
        c.yaw -= dt * 0.6 * c.wheel * sign(speed);
    }

    // 9.
    c.yaw = math::wrap_angle(c.yaw + c.spin * dt);
    c.spin *= step_decay(-4.4 * dt);
    c.pos += c.vel * dt;
    c.w -= 20.0 * dt;
    c.z += c.w * dt;
    if (c.z < 0) c.z = c.w = 0;

    // 10. Off the road: the roadside ramps.
    if (!on_road) {
        // Forgetting the pad here lets the same pad act again when the car returns to the road.
        c.pad = -1;
        stunts::rise(c, stunts, dt);
        return;
    }

    // 11.
    _track_pad(c, speed);

    // 12. Overhead limit at the loop's start.
    if (std::fabs(_gap(c.d)) < 3.4 && c.z + c.height > 6.1) {
        // Runs after the pad step so that it also overrides a ramp launch. A car already falling
        // faster than 1.5 keeps its speed.
        c.z = 6.1 - c.height;
        c.w = std::min(-1.5, c.w);
    }
}

void Room::_track_pad(Car& c, double speed) {
    // A value that is not finite cannot be converted to a sector index.
    if (!std::isfinite(c.d)) return;
    const int j = std::clamp(int(std::floor(c.d / SECTOR_LENGTH)), 0, 7);
    const Vec2 pad = _pads[size_t(j)];
    const double diff = c.d - pad.x;
    // The release distance of 5.5 is wider than the 3.8 trigger below, so a pad acts once per pass
    // and not again at its edge.
    if (c.pad != -1 && (c.pad != j || std::fabs(diff) > 5.5)) c.pad = -1;
    if (std::fabs(diff) > 3.8 || std::fabs(c.x - pad.y) > 2.09) return;

    if (j % 2 == 1) {
        // A jump ramp.
        const double surface = lerp(0.055, 1.07, (diff + 3.8) / 7.6);
        // The ramp surface is 0.5625 high at its middle. Requiring c.w <= 0 keeps a car that has
        // just been launched from being pulled back onto it.
        if (c.z <= surface + 0.13 && c.w <= 0) {
            c.z = std::max(c.z, surface);
            c.w = 0;
            const double along = c.vel.dot(forward(Map::yaw(c.d)));
            // Launches only from the last 1.3 units of the ramp, and only when moving along the
            // road's direction, so crossing it backwards does nothing.
            if (c.pad != j && diff >= 2.5 && along > 8.0) {
                const double bend = std::fabs(math::wrap_angle(Map::yaw(pad.x + 40.0) - Map::yaw(pad.x)));
                const double arc = lerp(8.0, 5.45, math::smoothstep(30.0, 38.0, speed));
                // A road turning less than 0.4 rad over the next 40 units gives the full 12.8.
                // From 0.58 rad the hop is lower: 8.0 up to speed 30, sinking to 5.45 at 38.
                c.w = lerp(12.8, arc, math::smoothstep(0.4, 0.58, bend));
                c.takeoff = j;
                c.pad = j;
            }
        }
    } else if (c.pad != j && c.z < 0.3 && speed > 2.0) {
        // A boost pad.
        c.pad = j;
        c.boost = 1.38;
    }
}

// Sets steer, gas and brake and returns the target speed for _drive, which must therefore call it
// before reading the pedals.
double Room::_bot(Car& c, double dt) {
    const int i = c.slot;
    const std::string_view role = c.role;
    const bool chaser = role == "chase";

    // 1. Crew fire and decisions.
    c.ai_reload -= dt;
    if (c.ai_reload <= 0) {
        _assist(c);
        // The slot term spreads the bots' decisions over time, here 2.8 to 4.04 s. A chaser that
        // is no builder gets no new wait, so it calls _assist every step once its wait has run
        // out.
        if (c.builder) c.ai_reload = earning_bots ? 0.2 : 2.8 + 0.31 * mod(i, 5);
        else if (!chaser) c.ai_reload = 1.5 + 0.31 * mod(i, 5);
    }

    // 2.
    c.brake = false;

    // 3. Stuck against something: back away, and plan a way round a building.
    if (c.reverse_for <= 0) {
        // gas still holds the previous step's choice here. One step that is not stuck resets the
        // 1.35 s count.
        const bool stuck = c.gas && c.push < 0 && c.build < 0 && c.z < 0.1 && c.vel.length() < 1.5;
        c.lost = stuck ? c.lost + dt : 0.0;
        if (c.lost >= 1.35) {
            c.reverse_for = 1.3;
            c.escape_side = -c.escape_side;
            c.lost = 0;
            if (!c.builder && std::fabs(c.x) > 10.0) {
                for (int id : _grid.near(c.pos)) {
                    if (id < 0 || size_t(id) >= houses.size()) continue;
                    const Site& h = houses[size_t(id)];
                    if (!h.built || std::string_view(h.kind) == "tree") continue;
                    if ((c.pos - h.pos).length() > h.reach + 3.5) continue;
                    // The car is on the building's far side from the road.
                    const double lane = h.track.y;
                    if (lane == 0.0 || sign(c.x) != sign(lane) || std::fabs(c.x) <= std::fabs(lane)) continue;
                    const Vec2 road = forward(Map::yaw(h.track.x));
                    const Vec2 outward = right(road) * sign(lane);
                    // The point lies past the building along the road and outside its far side,
                    // with room for the car's own size.
                    c.detour = h.pos + road * (h.reach + c.half_length + 3.0) +
                               outward * (h.reach + c.half_width + 1.0);
                    c.detour_until = _clock + 5.0;
                    break;
                }
            }
        }
    }

    // 4. Site work of the builders.
    if (c.reverse_for <= 0 && c.builder) {
        const double speed = crowd::work(c, dt, houses, _ruins);
        // A negative result means there is no site work to steer for, and the builder drives on
        // like the others.
        if (speed >= 0) return speed;
    }

    const Vec2 f = forward(c.yaw);

    // 5. Reversing.
    if (c.reverse_for > 0) {
        c.reverse_for -= dt;
        const Vec2 aim = c.detour_until > _clock ? c.detour : Map::at(c.d + 10.0);
        const double turn = angle_to(f, aim - c.pos);
        c.gas = false;
        c.brake = true;
        // Steering is mirrored because _drive flips the turn in reverse. When the aim is almost
        // straight ahead, the alternating escape side swings the car off its line instead.
        c.steer = std::fabs(turn) > 0.3 ? -std::clamp(1.6 * turn, -1.0, 1.0) : c.escape_side * 0.85;
        return 0.0;
    }

    // 6. Lane.
    const double t = _clock * (0.48 + 0.06 * mod(i, 3)) + 1.83 * i;
    const double wave = math::sin(t);
    double lane = 3.75 * wave + 0.65 * math::cos(0.68 * t);
    if (role == "vuda") lane = 0.42 * lane + 2.8 * (mod(i, 3) - 1);
    if (chaser) {
        c.wait -= dt;
        lane = crowd::chase(c, lane, cars);
    }

    // 7. Aim ahead on the road, or at the detour point.
    const double ahead = std::clamp(6.0 + 0.42 * c.v, 7.0, 19.0);
    Vec2 aim = Map::at(c.d + ahead, lane) - c.pos;
    if (c.detour_until > _clock) {
        // The detour ends within about 3.5 units of its point, or as soon as the car is back near
        // the road.
        if ((c.detour - c.pos).length_sq() <= 12.0 || std::fabs(c.x) <= 9.0) c.detour_until = 0;
        else aim = c.detour - c.pos;
    }

    // 8.
    const double angle = angle_to(f, aim);
    // Full lock is reached at about 0.38 rad off the aim.
    c.steer = std::clamp(2.6 * angle, -1.0, 1.0);
    c.gas = true;

    // 9. Target speed: slower in sharp turns.
    const double cruise = (role == "vuda" ? 25.0 : 22.0) + (earning_bots ? 1.65 * c.levels[0] : 0.0);
    const double speed = std::min(c.drive, cruise) + 2.0 * wave;
    return lerp(speed, 7.5, math::smoothstep(0.28, 1.5, std::fabs(angle)));
}

void Room::_plane(Car& c, double dt) {
    if (flight::tick(*this, c, dt)) return;

    const double t = _clock + (c.slot - FIRST_PLANE + 12) * 5.5;

    // Planes stay at 4.0 within 11 units of the loop's start and take up their own rise and fall
    // fully beyond 44.
    const double height = lerp(4.0, 5.3 + 1.6 * math::sin(1.3 * t), math::smoothstep(11.0, 44.0, std::fabs(_gap(c.d))));
    c.w = 4.5 * (height - c.z);
    c.z += c.w * dt;

    // Hold station ahead of a moving player, preferring those whose task is the planes.
    double cruise = 20.0 + 5.2 * math::sin(0.44 * t);
    const double lead = 30.0 + 24.0 * (c.slot - FIRST_PLANE) + 16.0 * math::sin(0.42 * t);
    const Car* chosen = nullptr;
    double best = 0.0, chosen_gap = 0.0;
    for (const Car& p : cars) {
        if (p.bot || p.park || p.walk || p.air || p.v < 8.0) continue;
        // Positive when the plane is short of its station ahead of the player, which raises cruise
        // below: player speed 25 and gap 20 give 30.
        const double gap = _gap(p.d - c.d) + lead;
        // The bonus lets a player with mission 1 at 60 units off station (-5) beat another exactly
        // on it (0).
        const double score = std::fabs(gap) - (p.mission == 1 ? 65.0 : 0.0);
        if (!chosen || score < best) {
            chosen = &p;
            best = score;
            chosen_gap = gap;
        }
    }
    if (chosen) cruise = std::clamp(chosen->v + 0.25 * chosen_gap, 14.0, 37.0);

    c.v = approach(c.v, cruise, 10.0 * dt);
    c.u = 4.0 * (3.8 * math::sin(0.85 * t) - c.x);
    c.x += c.u * dt;
    c.d = math::wrap(c.d + c.v * dt, LENGTH);
    c.yaw = Map::yaw(c.d);
    const Vec2 next = Map::at(c.d, c.x);
    // Velocity comes from the real displacement, including the road's curve, so it must be taken
    // before pos is overwritten, and dt must not be zero.
    c.vel = (next - c.pos) / dt;
    c.pos = next;
}

}  // namespace sim
