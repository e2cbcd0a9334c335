// Crew fire and aiming: the automatic trigger, target choice, seat arcs, window limits, the
// seeded aim scatter and the pulse record of a shot.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "sim/beam.h"
#include "sim/clock.h"
#include "sim/kinds.h"
#include "sim/map.h"
#include "sim/math.h"
#include "sim/modules.h"
#include "sim/paratrooper.h"
#include "sim/pods.h"
#include "sim/room.h"
#include "sim/seats.h"
#include "sim/section.h"

namespace sim {

namespace {

namespace M = modules;

namespace troop = paratrooper;

int floor_mod(int64_t v, int m) { return int(((v % m) + m) % m); }

Vec2 unit_or(Vec2 v, Vec2 fallback) {
    const double l = v.length();
    return l > 1e-9 ? v / l : fallback;
}

// dir turned by `angle` rad, positive toward its right.
Vec2 turned(Vec2 dir, double angle) {
    double s, c;
    math::sincos(angle, s, c);
    return dir * c + Room::right(dir) * s;
}

// A car-frame point (x right, z back) on the ground plane.
Vec2 in_world(const Car& c, double x, double z) {
    const Vec2 f = Room::forward(c.yaw);
    return c.pos + Room::right(f) * x - f * z;
}

bool automatic(int module) {
    return module == M::BURST || module == M::RAPID || module == M::COMPACT;
}

// The wait of the seat's weapon: the side pistol's, seat 0's own, or the seat's.
double& seat_timer(Car& c, int seat, bool auxiliary) {
    return auxiliary ? c.side_cd : seat == 0 ? c.reload : c.ready[size_t(seat)];
}

}  // namespace

void Room::_assist(Car& c) {
    if (c.rebuilding) return;
    const double bend = std::fabs(c.wheel) * math::smoothstep(6.0, 21.0, std::fabs(c.v));
    const double skid = std::max({0.085 * std::fabs(c.w), 0.12 * std::fabs(c.u), 0.55 * std::fabs(c.spin)});
    c.sway = std::max(c.sway, std::min(1.0, std::max(bend, skid)));

    if (!_defer_beam && c.pod_code == M::TURRET) beam::tick(*this, c, TICK);

    const int manned = std::clamp(c.crew, 0, 3);
    for (int i = 0; i <= manned; ++i) {
        const size_t s = size_t(i);
        const int module = M::type_for(c.kind, i, c.loadout[s]);
        if (c.pod_code == M::ROCKET && c.side_cd <= 0 && module == M::ROCKET) _shoot(c, NO_AIM, i, true);
        if (c.ready[s] > 0) continue;
        if (c.wounds[s] > SEAT_RESUME && !M::remote(module)) continue;
        _shoot(c, NO_AIM, i);
    }
}

// One shot as its steps work it out: the seat's weapon, where it leaves and where it goes.
struct Room::Shot {
    int tier = 0;
    int module = 0;
    bool trooper = false;
    bool rocket_shot = false;  // a trooper's rocket
    bool rotary = false;       // a trooper's rotary gun
    bool remote_shot = false;  // a weapon of the roof pod, or a trooper's rocket
    bool rocket = false;
    bool rack_shot = false;
    bool right_rail = false;
    bool burst = false;
    bool window = false;
    bool turret_car = false;
    bool sight = false;  // a player on foot, firing where it looks
    bool by_height = false;
    Vec2 heading;
    Vec2 muzzle;
    double muzzle_height = 0.0;
    Vec2 dir;
    double pitch = 0.0;
    double span = 0.0;
    int target_slot = -1;
};

void Room::_shoot(Car& c, double aim, int seat, bool auxiliary) {
    // 1. Gates, before any work: most calls find the seat still waiting.
    if (c.core == 3) return;
    if (seat < 0 || seat > std::min(c.crew, 3)) return;
    if (seat_timer(c, seat, auxiliary) > 0) return;

    Shot shot;
    if (!_shot_weapon(c, seat, auxiliary, shot)) return;
    _shot_muzzle(c, aim, seat, shot);
    if (!shot.sight) {
        const Car* target = _shot_target(c, seat, shot);

        // 19. Nobody to fire at: look again shortly.
        if (!target) {
            const double again = 0.14 + 0.018 * seat;
            if (shot.rocket_shot) c.reload = 0.18;
            else if (auxiliary) c.side_cd = again;
            else if (!c.walk) c.ready[size_t(seat)] = again;
            return;
        }
        if (!_shot_aim(c, seat, auxiliary, *target, shot)) return;
    }
    _shot_pulse(c, seat, auxiliary, shot);
    _shot_cadence(c, seat, auxiliary, shot);
}

// The seat's weapon for this shot; false when it may not fire (a trooper's shield still ends).
bool Room::_shot_weapon(Car& c, int seat, bool auxiliary, Shot& shot) {
    const size_t s = size_t(seat);

    // 2. The seat's weapon.
    shot.tier = c.loadout[s];
    shot.module = c.walk ? std::clamp(c.mode, 0, 1) : M::type_for(c.kind, seat, shot.tier);

    // 3. A trooper's rocket. A player's trooper fires rockets in mode 0 and its rotary gun in
    // mode 1; any shot of it ends its spawn shield.
    shot.trooper = c.walk && c.trooper;
    shot.rocket_shot = shot.trooper && c.rocket_wait <= 0 && c.shield <= 0 && c.tubes > 0;
    if (shot.trooper && !c.bot) {
        if (c.mode == 0 && (c.rocket_wait > 0 || c.tubes <= 0)) return false;
        shot.rocket_shot = c.mode == 0;
        c.shield = 0;
        c.launch = 0;
    }
    shot.rotary = shot.trooper && c.mode == 1 && !shot.rocket_shot;

    // 4. Shots in flight are capped.
    if (shots.size() >= 36) {
        if (shots.size() >= 84) return false;
        int spinning = 0;
        for (const Pulse& p : shots)
            if (p.foot && p.module == M::RAPID) ++spinning;
        const int ordinary = int(shots.size()) - spinning;
        if (shot.rotary ? spinning >= 48 : ordinary >= 36) return false;
    }

    // 5.
    if (shot.rocket_shot) {
        shot.module = M::ROCKET;
    } else if (shot.rotary) {
        shot.module = M::RAPID;
    } else if (auxiliary) {
        shot.module = M::BASIC;
        shot.tier = 1;
    } else if (shot.module == M::TURRET) {
        shot.module = M::BASIC;  // the beam itself is the turret's own step
        shot.tier = 2;
    }

    // 6. The pod's weapons need a working side; a hand weapon a rider fit to hold it.
    shot.remote_shot = M::remote(shot.module) || shot.rocket_shot;
    if (shot.remote_shot) {
        if (!c.walk && c.pod_damage != 0 && pods::available(c) == 0) return false;
    } else if (c.wounds[s] > SEAT_RESUME) {
        return false;
    }

    // 7., 8.
    shot.rocket = shot.module == M::ROCKET;
    shot.rack_shot = shot.rocket && !shot.rocket_shot;
    shot.right_rail = shot.rocket && (c.single || (c.pod_damage & pods::LEFT));
    if (shot.rack_shot && c.rack < 1.0) return false;
    shot.burst = automatic(shot.module);
    return true;
}

// Where the shot leaves from, and the direction it starts with.
void Room::_shot_muzzle(Car& c, double aim, int seat, Shot& shot) {
    const size_t s = size_t(seat);

    // 9., 10. The muzzle.
    Vec3 mount = shot.remote_shot ? M::mount(c.kind) : c.mounts[s];
    shot.window = !c.walk && !shot.remote_shot &&
                  (c.cabin == "window" || (c.kind == kinds::DUMP_TRUCK && seat <= 1));
    if (shot.window && c.kind != kinds::MINIBUS && c.kind != kinds::DUMP_TRUCK)
        mount.x = (c.half_width + 0.15) * (seat % 2 == 0 ? -1.0 : 1.0);
    shot.heading = forward(c.yaw);
    shot.muzzle = c.walk ? c.foot : in_world(c, mount.x, mount.z);
    shot.muzzle_height = c.walk ? section::person_y(c) + 1.4 : c.z + mount.y;
    shot.turret_car = !c.walk && c.kind == kinds::TINY && c.pod_code == M::TURRET;
    if (shot.turret_car) {
        shot.muzzle += right(shot.heading) * 0.49;
        shot.muzzle_height += 0.14;
    }

    // 11., 12. A player on foot fires by sight.
    shot.sight = c.walk && !c.bot;
    if (shot.sight) {
        const double angle = std::isfinite(aim) && std::fabs(aim) <= math::PI + 0.001 ? aim : c.look;
        shot.pitch = std::isfinite(c.pitch) ? c.pitch : 0.0;
        shot.dir = forward(angle);
        if (shot.trooper && shot.burst) {
            const Vec3 rifle = troop::rifle_base(c.foot, section::person_y(c), angle);
            const Vec2 at{rifle.x, rifle.z};
            bool walled = false;
            for (int id : _grid.near(c.foot)) {
                if (id < 0 || id >= std::min(Map::buildings, int(houses.size()))) continue;
                if (section::trace(houses[size_t(id)], c.foot, at, rifle.y) >= 0) {
                    walled = true;
                    break;
                }
            }
            if (!walled) {
                shot.muzzle = at;
                shot.muzzle_height = rifle.y;
            }
        }
    } else {
        shot.dir = forward(c.walk ? c.look : c.yaw);
    }
}

// The best target the seat can take, or none.
const Car* Room::_shot_target(const Car& c, int seat, const Shot& shot) {
    const size_t s = size_t(seat);
    const Vec2 muzzle = shot.muzzle, dir = shot.dir;
    const double muzzle_height = shot.muzzle_height;
    const bool window = shot.window, rocket_shot = shot.rocket_shot, remote_shot = shot.remote_shot;

    // 13. Reach. A pursuit room lets cars take planes on the way; a career room lets its
    // bots intercept as players do (the hunt and career rooms set the flags).
    const double range = c.bot ? 44.0 : seat == 0 ? 58.0 : 44.0;
    const bool opportunistic = pursuit && !c.walk && c.air_ids != 3;
    const bool intercept = (!c.bot || earning_bots) && (c.mission == 1 || opportunistic) &&
                           std::fabs(c.v) > 3.0;
    const double search = intercept ? 96.0 : range;
    const bool truck = c.kind == kinds::DUMP_TRUCK, bus = c.kind == kinds::MINIBUS;
    const bool looks = !c.bot || c.walk;  // bots in cars fire through buildings
    const int buildings = std::min(Map::buildings, int(houses.size()));
    const std::vector<int>& around = _grid.near(muzzle);

    // 14.-18. The candidate with the lowest score.
    const Car* target = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const Car& p : cars) {
        if (p.park) continue;
        const Vec2 gap = p.pos - muzzle;
        const double dist_sq = gap.length_sq();
        if (!(dist_sq <= search * search)) continue;
        if (p.core == 3 || p.rebuilding || &p == &c) continue;
        if (p.shield > 0 || p.out > 0 || (p.walk && p.z > 0) || !p.started) continue;
        if (p.air && (!intercept || p.mask != 0)) continue;
        if (p.air && opportunistic) {
            const int plane = p.slot - FIRST_PLANE;
            if (plane >= 0 && plane < 2 && (c.air_ids >> plane & 1)) continue;
        }
        if (c.bot && p.bot && p.walk) continue;
        if (c.bot && !p.bot && (p.launch > 0 || p.build != -1 || p.push != -1)) continue;
        const double dist = std::sqrt(dist_sq);
        if (dist > (p.air ? 96.0 : range) || dist < 1.0) continue;

        // 15. Bearing from the reference direction (from the car's centre on window seats).
        const Vec2 bearing = unit_or(window ? p.pos - c.pos : gap, dir);
        const double alignment = bearing.dot(dir), side = bearing.dot(right(dir));
        if (p.air && (truck || bus) && !_arc(c, seat, alignment, side)) continue;
        if (truck && seat == 2 && !p.air && dist < 5.6 && std::fabs(side) < 0.48) continue;

        // 16. Arcs.
        if (rocket_shot) {
            if (p.walk || p.air || dist < 3.0 || alignment < -0.54) continue;
        } else if (c.walk) {
            if (alignment < -0.05) continue;
        } else if (p.air) {
            if (alignment < 0.12) continue;
        } else if (!remote_shot) {
            const bool backwards = seat == 1 && c.cabin == "tight" && c.seats == 2 &&
                                   c.loadout[1] == 3 && alignment < 0;
            if (!backwards && !_arc(c, seat, alignment, side)) continue;
        }

        // 17. Score.
        double preferred;
        if (bus) preferred = 0.68 * (seat <= 1 ? alignment : -alignment) + 0.32 * (seat % 2 ? side : -side);
        else if (truck && seat == 2) preferred = alignment;
        else if (truck && seat == 3) preferred = -alignment;
        else if (seat == 0) preferred = alignment;
        else preferred = seat % 2 ? side : -side;
        double score = dist * (1.24 - 0.39 * preferred);
        if (!c.walk && !remote_shot && p.slot == c.focus[s] && c.focus_until[s] > _clock) score *= 0.57;
        if (c.bot) score *= 1.0 + (p.bot ? 0.38 : 0.85) * std::popcount(unsigned(p.mask & mask::ALL));
        if (p.air) score += opportunistic ? 65.0 : -180.0;
        // The hunt's chasers go for a wanted car first.
        if (c.bot && c.role == "chase" && pursuit && p.wanted) score *= 0.42;

        // 18. Lowest wins; players and people on foot must see it.
        if (!(score < best)) continue;
        if (looks) {
            const double to_height = p.z + (p.walk ? section::person_y(p) : 0.0) + 0.58 * p.height;
            bool hidden = false;
            for (int id : around) {
                if (id < 0 || id >= buildings) continue;
                if (section::trace(houses[size_t(id)], muzzle, p.pos, muzzle_height, 0.0, to_height) >= 0) {
                    hidden = true;
                    break;
                }
            }
            if (hidden) continue;
        }
        best = score;
        target = &p;
    }
    return target;
}

// The line of fire at `p`; false when a shaken gunner holds the shot back.
bool Room::_shot_aim(Car& c, int seat, bool auxiliary, const Car& p, Shot& shot) {
    // 20. Aim point.
    shot.target_slot = p.slot;
    Vec2 delta = p.pos - shot.muzzle;
    double aim_height = p.z + (p.walk ? section::person_y(p) : 0.0) + 0.58 * p.height;

    // 21. Every third hand shot at a pod goes for one of its working sides.
    bool pod_aim = false;
    const int64_t turn = int64_t(c.fired) + seat;
    if (!shot.remote_shot && !c.walk && p.pod_code != 0 && floor_mod(turn, 3) == 0) {
        const int sides = pods::available(p);
        if (sides != 0) {
            const bool left = (sides & pods::LEFT) && (sides == pods::LEFT || floor_mod(turn, 2) == 0);
            const Vec3 local = pods::offset(p, left ? pods::LEFT : pods::RIGHT);
            delta = in_world(p, local.x, local.z) - shot.muzzle;
            aim_height = p.z + local.y;
            pod_aim = true;
        }
    }

    // 22. Scatter.
    shot.by_height = !c.walk && !(shot.rocket && controlled) && !p.walk && !p.air;
    if ((shot.by_height || (shot.rocket && !controlled)) && !pod_aim) {
        if (controlled) {
            aim_height = p.z + (shot.burst ? 0.16 : 0.58) * p.height;
        } else {
            const Vec2 off = _scatter(c, seat, p, delta, shot.module, shot.tier);
            delta += right(unit_or(delta, shot.dir)) * off.x;
            aim_height = p.z + 0.42 * p.height + off.y;
        }
    }

    // 23. Lead.
    double lead = 0.012;
    if (shot.rocket_shot) {
        lead = 1.0 / troop::FLIGHT;
    } else if (shot.rack_shot) {
        if (const M::Rack* r = M::rack(c.kind); r && r->speed > 0) lead = 1.0 / r->speed;
    }
    delta += p.vel * std::min(0.65, delta.length() * lead);

    // 24.
    if (shot.rocket_shot && !controlled)
        delta += right(unit_or(delta, shot.dir)) * (_jitter(c, seat) * delta.length() * 0.039);

    // 25. A rack rocket leaves from its rail.
    if (shot.rack_shot) {
        const Vec2 rail = right(unit_or(delta, shot.dir)) * (shot.right_rail ? pods::TRACK : -pods::TRACK);
        shot.muzzle += rail;
        delta -= rail;
        const double length = delta.length();
        shot.span = c.kind == kinds::EXCAVATOR ? std::max(3.0, length) : std::clamp(length, 3.0, 38.0);
    }

    // 26.
    Vec2& dir = shot.dir;
    double& pitch = shot.pitch;
    dir = unit_or(delta, dir);
    pitch = math::atan2(aim_height - shot.muzzle_height, std::max(1.0, delta.length()));

    // 27. Hand weapons of cars: shaken gunners, drift and wobble.
    if (!shot.remote_shot && !c.walk && !_shot_wobble(c, seat, auxiliary, shot)) return false;

    // 28. The truck's raised rear gun does not fire down into its own bed.
    if (c.kind == kinds::DUMP_TRUCK && seat == 2 && !controlled &&
        std::fabs(dir.dot(right(shot.heading))) < 0.48)
        pitch = std::max(pitch, -0.33);

    // 29. Window seats do not fire through their own car.
    if (shot.window) {
        const bool truck = c.kind == kinds::DUMP_TRUCK, bus = c.kind == kinds::MINIBUS;
        const bool axial = (bus || truck) && std::fabs(dir.dot(shot.heading)) >= 0.97 &&
                           std::fabs(dir.dot(right(shot.heading))) <= 0.13;
        if (!axial) dir = _window_direction(shot.heading, seat, dir, pitch);
    }

    // 30.
    if (c.walk) c.look = math::atan2(-dir.x, -dir.y);
    return true;
}

// A hand weapon of a car: a shaken gunner holds back or fires wide; every shot drifts with
// the car's slide or wobbles. False when the shot is held back.
bool Room::_shot_wobble(Car& c, int seat, bool auxiliary, Shot& shot) {
    const size_t s = size_t(seat);
    Vec2& dir = shot.dir;
    double& pitch = shot.pitch;
    if (c.sway > 0.6 && !shot.burst) {
        const int phase = floor_mod(c.attempts[s], 3);
        c.attempts[s] = (phase + 1) % 3;
        if (phase == 0) {
            (auxiliary ? c.side_cd : c.ready[s]) = 0.36;
            return false;
        }
        if (phase == 1) {
            const double sign = _jitter(c, seat) < 0 ? -1.0 : 1.0;
            dir = turned(dir, sign * (0.057 + 0.058 * c.sway));
            shot.target_slot = -1;
        }
    }
    if (shot.by_height && !controlled) {
        dir = turned(dir, std::clamp(0.003 * c.u, -0.06, 0.06));
    } else {
        const double spread =
            (0.011 + 0.0008 * std::fabs(c.v) + 0.08 * c.sway + 0.012 * c.wounds[s]) *
            (c.cabin == "tight" ? 0.68 : 1.0);
        const double yaw_draw = _jitter(c, seat);
        dir = turned(dir, yaw_draw * spread + std::clamp(0.005 * c.u, -0.1, 0.1));
        pitch += _jitter(c, seat) * spread * 0.46;
    }
    return true;
}

// The shot's power and its pulse, sent on its way.
void Room::_shot_pulse(Car& c, int seat, bool auxiliary, const Shot& shot) {
    // 31. Power.
    double power;
    if (shot.rocket_shot) power = troop::POWER[size_t(std::clamp(c.skills[0], 0, 3))];
    else if (shot.rotary) power = troop::ROTARY_POWER;
    else if (c.walk) power = shot.burst ? 4.2 : M::strength(shot.module, shot.tier);
    else power = M::impact(c.kind, seat, shot.tier);
    if (c.bot && !shot.rocket_shot) power *= 0.56;

    // 32. The pulse.
    Pulse pulse;
    pulse.id = _next_shot;
    pulse.power = power;
    pulse.owner = c.slot;
    pulse.seat = seat;
    pulse.serial = c.serial;
    pulse.target = shot.target_slot;
    pulse.pos = shot.muzzle;
    pulse.dir = shot.dir;
    pulse.z = shot.muzzle_height;
    pulse.life = shot.rack_shot ? (c.kind == kinds::EXCAVATOR ? 5.0 : 2.65)
                 : shot.rocket_shot ? 0.96
                 : shot.sight || c.mission == 1 ? 2.25
                 : 1.15;
    pulse.pitch = std::clamp(std::isfinite(shot.pitch) ? shot.pitch : 0.0, -1.15, 1.15);
    pulse.mode = shot.burst ? 1 : 0;
    pulse.module = shot.module;
    pulse.foot = c.walk;
    pulse.by_height = shot.by_height || shot.rotary;
    pulse.auxiliary = auxiliary;
    if (shot.rack_shot) {
        pulse.rack_kind = c.kind;
        pulse.distance = 0.0;
        pulse.span = shot.span;
        pulse.travel_pitch = pulse.pitch;
        pulse.second = shot.right_rail;
        c.single = !shot.right_rail && c.pod_damage == 0;
    }
    if (shot.rocket_shot) troop::fired(c);
    if (shot.turret_car) c.hand_event = Vec2{math::atan2(shot.dir.y, shot.dir.x), pulse.pitch};

    // 33.
    shots.push_back(pulse);
    _next_shot = floor_mod(int64_t(_next_shot) + 1, 65536);
    if (auxiliary) ++c.side_fired;
    else ++c.fired;
    c.seat = seat;
    c.new_mask |= 1 << seat;
    c.firing_mask |= 1 << seat;
}

// How long the seat waits before its next shot.
void Room::_shot_cadence(Car& c, int seat, bool auxiliary, const Shot& shot) {
    const size_t s = size_t(seat);
    const int rank = c.walk || (c.bot && !earning_bots) ? 0 : c.skills[s];

    // 34.-37. Cadence.
    const double delay = shot.remote_shot ? 1.0 : 1.0 + c.wounds[s] / 6.0;
    const int series = c.walk ? (shot.burst && !shot.rotary ? 3 : 1) : M::rounds(c.kind, seat, shot.tier);
    bool last = false;
    if (shot.rack_shot) {
        last = !c.single;
    } else if (series > 1) {
        int& counter = seat == 0 ? c.volley : c.series[s];
        counter = floor_mod(int64_t(counter) + 1, series);
        last = counter == 0;
    }
    double cooldown = M::interval(shot.module, shot.tier, last);
    if (shot.rocket_shot) cooldown = c.bot ? 0.74 : troop::SALVO_GAP;
    else if (shot.rotary) cooldown = troop::ROTARY_GAP;
    else if (c.walk) cooldown = shot.burst && last ? 0.95 : cooldown;
    else cooldown = M::cadence(c.kind, seat, shot.tier, rank, last);
    if (shot.rack_shot && last) {
        c.rack = 0;
        c.rack_time = cooldown;
    }
    double pending = cooldown * delay;
    if (shot.module == M::RAPID) {
        pending = std::max(0.001, pending - c.flow_carry[s]);
        c.flow_carry[s] = 0;
    }
    seat_timer(c, seat, auxiliary) = pending;
}

bool Room::_arc(const Car& c, int seat, double ahead, double side) {
    if (seat < 0 || seat > 3) return false;
    const double outside = seat % 2 ? side : -side;
    if (c.kind == kinds::DUMP_TRUCK) {
        switch (seat) {
            case 2: return ahead >= 0.38;
            case 3: return ahead <= -0.26;
            case 0:
                if (c.crew < 2 || c.wounds[2] > SEAT_RESUME) return outside >= -0.035 && ahead > -0.79;
                [[fallthrough]];
            default: return outside >= 0.24 && ahead > -0.79;
        }
    }
    if (c.kind == kinds::MINIBUS) {
        if (seat == 0) return outside >= -0.035 && ahead >= -0.21;
        if (seat == 3) return outside >= -0.035 && ahead <= 0.21;
        return outside >= -0.035;
    }
    if (c.cabin == "window") return outside >= -0.035 && (seat != 0 || c.seats == 2 || ahead > 0.22);
    if (c.cabin == "tight") return outside > -0.44 && (seat <= 1 ? ahead > 0.5 : ahead < 0.5);
    if (c.cabin == "open" || (c.cabin == "bed" && seat >= 2)) return seat != 0 || ahead > -0.12;
    if (c.cabin == "free") return seat != 0 || ahead > 0.32;
    if (seat == 0) return outside > -0.54 && ahead > 0.22;
    if (seat == 1) return outside > -0.54;
    return false;
}

Vec2 Room::_window_direction(Vec2 axis, int seat, Vec2 dir, double pitch) {
    const Vec2 side = right(axis);
    const Vec2 outward = seat % 2 ? side : -side;
    const double limit = pitch < -0.4 ? 0.0 : -WINDOW_OVERLAP;
    const double across = dir.dot(outward);
    if (across >= limit) return dir;
    const double edge = limit + std::min(0.2, 0.16 * (limit - across));
    const double sign = dir.dot(axis) < 0 ? -1.0 : 1.0;
    return axis * (sign * std::sqrt(1.0 - edge * edge)) + outward * edge;
}

Vec2 Room::_scatter(Car& c, int seat, const Car& other, Vec2 delta, int module, int tier) {
    const int stream = module == M::ROCKET ? 3 : std::clamp(seat, 0, 3);
    const size_t k = size_t(stream);

    // 2. The stream's first use mixes in who fires and the room's seed, once.
    if (c.focus[k] < 0)
        c.noise[k] = c.noise[k] + uint32_t(c.serial) * 2654435761u + scatter_seed;

    // 3., 4. Drift, clustered while the seat keeps its target.
    const bool continuing = c.focus[k] == other.slot && c.focus_until[k] > _clock;
    Vec2 drift;
    drift.x = _jitter(c, stream);
    drift.y = _jitter(c, stream);
    if (continuing) {
        drift = drift * 0.36 + c.bias[k] * 0.64;
    } else {
        c.focus_until[k] = _clock + 0.73;
        c.focus[k] = other.slot;
    }
    c.bias[k] = drift;

    // 5. The target's half extent across the line of fire.
    const double length = delta.length();
    const Vec2 lateral = right(unit_or(delta, forward(c.yaw)));
    const Vec2 f = forward(other.yaw);
    const double span = std::fabs(lateral.dot(f)) * other.half_length + std::fabs(lateral.cross(f)) * other.half_width;

    // 6.-8. Spread of the weapon in the shooter's hands.
    const int seat_index = std::clamp(seat, 0, 3);
    double motion = 0.016 * std::min(1.0, std::fabs(c.v) / 32.0) + 0.046 * c.sway;
    if (!M::remote(module)) motion += 0.006 * c.wounds[size_t(seat_index)];
    const int rank = c.walk || (c.bot && !earning_bots) ? 0 : c.skills[size_t(seat_index)];
    double radius = length * M::dispersion(module, length, motion) * seats::spread(rank);
    if (module == M::ROCKET && !c.walk)
        if (const M::Rack* r = M::rack(c.kind)) radius *= r->spread;
    radius *= armory::get_item(c.kind, seat, tier).spread;

    // 9., 10.
    Vec2 jitter;
    jitter.x = _jitter(c, stream);
    jitter.y = 0.72 * _jitter(c, stream);
    Vec2 out{drift.x * 0.94 * span + jitter.x * radius, drift.y * 0.45 * other.height + jitter.y * radius};
    const double most = 0.28 * length, size = out.length();
    if (size > most) out = size > 0 ? out * (most / size) : Vec2{};
    return out;
}

}  // namespace sim
