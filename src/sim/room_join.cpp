// Joining and leaving player slots, applying a garage state, placing a car on the road and
// turning a player's input record into the car's controls.

#include <algorithm>
#include <cmath>

#include "sim/beam.h"
#include "sim/crowd.h"
#include "sim/fleet.h"
#include "sim/map.h"
#include "sim/pinch.h"
#include "sim/math.h"
#include "sim/pods.h"
#include "sim/road_run.h"
#include "sim/room.h"
#include "sim/seats.h"
#include "sim/workshop.h"

namespace sim {

namespace {

// If hi is below lo the result is lo, whereas std::clamp has undefined behaviour there.
int clamp_int(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// Bit fields of the road cycle: stars 0..20, task bonuses 1 and 4, planes 0 and 1.
constexpr int STAR_BITS = (1 << 21) - 1;
// The bit positions are the task numbers, matching the paid_lap tests in _award and _air_credit.
constexpr int LAP_BITS = (1 << 1) | (1 << 4);
constexpr int AIR_BITS = 3;

}  // namespace

// Puts a car at distance d along the road and lane to its side, dropping whatever tied it to its
// former place: building work, digging, detours, boom and road run. Numbers that are not finite
// become 0.
void Room::_place(Car& c, double d, double lane, double speed) {
    d = finite_or(d, 0.0);
    lane = finite_or(lane, 0.0);
    speed = finite_or(speed, 0.0);

    c.boom.reset();
    c.bucket_at = 0;
    crowd::release(c, houses);
    c.reverse_for = 0;
    c.lost = 0;
    c.detour_until = 0;
    pinch::clear(c);
    beam::clear(c);
    c.lean = {};
    c.lean_rate = {};
    c.takeoff = -1;

    c.d = math::wrap(d, LENGTH);
    c.x = lane;
    c.pos = Map::at(c.d, lane);
    c.yaw = Map::yaw(c.d);
    c.vel = forward(c.yaw) * speed;
    c.v = speed;
    // With previous equal to d, the next _progress does not count the move itself as road driven.
    c.previous = c.d;

    road_run::reset(c);

    // Bots are under way at once. A player's car waits for the first gas or brake in _controls,
    // which also ends its shield.
    c.started = c.bot;
    c.assist_active = false;
    c.spin = c.wheel = c.w = c.u = c.z = c.back = c.boost = 0;
    c.look = c.yaw;
    c.foot = c.pos;
    c.push = -1;
    c.push_time = 0;
    // Site ids start at 0, so -1 stands for no site.
    c.build = c.edge_id = c.demolished = -1;
}

// The car is built and placed in a local first and then moved into the slot, so nothing of the
// slot's former car remains. An invalid slot is ignored.
void Room::join(int slot, const JoinSpec& spec) {
    if (slot < 0 || slot >= driver_slots() || slot >= int(cars.size())) return;
    Car fresh = _new_car(slot);
    // A new serial per join keeps a rebuild block that is keyed by serial from passing to the
    // slot's next player.
    fresh.serial = ++_serial;
    fresh.bot = false;
    const double lane = slot == 0 ? 0.0 : (slot % 2 == 1 ? 3.65 : -3.65);
    // Integer division pairs the slots: 0 and 1 start at distance 0, 2 and 3 at -6.5, with odd
    // slots at lane 3.65 and even ones from 2 on at -3.65.
    _place(fresh, -6.5 * (slot / 2), lane, 0);
    fresh.shield = 2.0;
    cars[size_t(slot)] = std::move(fresh);
    Car& c = cars[size_t(slot)];
    c.role = "driver";

    _restore_damage(c, spec);

    // Someone arriving on foot takes no upgrades, mission or progress from the spec.
    if (spec.drop) {
        _drop(c);
        return;
    }

    // This must come before the progress lines: it sets the mission whose goal bounds them, and it
    // zeroes progress when the mission changes.
    configure(slot, spec);
    const int goal = TASK_GOAL[size_t(c.mission)];
    // Progress stops one short of the goal, because reaching the goal is what makes _award pay.
    c.progress = c.mission == 0 ? 0 : clamp_int(spec.progress, 0, goal - 1);
    c.road_best = std::max(0, spec.road_best);
    c.road_cycle = clamp_int(spec.road_cycle, 0, road_run::PERIOD - 1);
    c.stars = spec.stars & STAR_BITS;
    c.paid_lap = spec.paid_lap & LAP_BITS;
    c.air_ids = spec.air_ids & AIR_BITS;
    // Exactly one credited plane means one step done; none or both give 0. It relies on air_ids
    // having been masked just above.
    if (c.mission == 1) c.progress = (c.air_ids == 1 || c.air_ids == 2) ? 1 : 0;

    const double now = wall_clock ? wall_clock() : 0.0;
    for (const auto& [id, until] : spec.sites) {
        if (!std::isfinite(until) || !std::isfinite(now) || until <= now) continue;
        // Saved end times are in wall time and are moved onto the room's clock. A lock with 40 s
        // left ends at _clock + 40, and none lasts beyond SITE_LOCK.
        c.jobs_by_site[id] = _clock + std::min(SITE_LOCK, until - now);
    }
}

// The slot is refilled with a parked car rather than removed, so slot numbers remain valid indexes
// into cars.
void Room::leave(int slot) {
    if (slot < 0 || slot >= driver_slots() || slot >= int(cars.size())) return;
    Car fresh = _new_car(slot);
    fresh.park = true;
    _place(fresh, 0, 0, 0);
    fresh.started = false;
    cars[size_t(slot)] = std::move(fresh);
}

// The kind is settled first because gear limits and crew size depend on it, then crew before ranks
// and seat. Fields absent from the spec keep their value, and people on foot are refused.
void Room::configure(int slot, const JoinSpec& spec) {
    const int bound = earning_bots ? FIRST_FOOT : DRIVERS;
    if (slot < 0 || slot >= bound || slot >= int(cars.size())) return;
    Car& c = cars[size_t(slot)];
    if (c.walk) return;

    // 1. Kind change.
    if (spec.kind && *spec.kind >= 0 && *spec.kind <= kinds::LAST_GROUND && *spec.kind != c.kind) {
        c.hand_event.reset();
        c.boom.reset();
        pinch::clear(c);
        beam::clear(c);
        road_run::reset(c);
        workshop::swap(c, *spec.kind);
        c.skills = {};
    }

    // 2. Upgrade levels.
    for (size_t i = 0; i < std::min<size_t>(4, spec.levels.size()); ++i)
        c.levels[i] = clamp_int(spec.levels[i], 0, 3);

    // 3. Driver gear.
    c.levels[3] = std::max(0, std::min(c.levels[3], seats::limit(c.kind, 0)));
    // The fourth upgrade level doubles as the driver's gear, already cut to the seat's limit:
    // level 3 on a kind that allows 1 becomes 1.
    if (c.loadout[0] != c.levels[3]) c.volley = 0;
    c.loadout[0] = c.levels[3];

    // 4. Gear of seats 1..3.
    for (size_t j = 1; j < std::min<size_t>(4, spec.loadout.size()); ++j) {
        // The loop starts at seat 1, so the spec's entry for seat 0 has no effect; that gear comes
        // from levels[3].
        const int tier = clamp_int(spec.loadout[j], 0, std::max(0, seats::limit(c.kind, int(j))));
        if (tier != c.loadout[j]) c.series[j] = 0;
        c.loadout[j] = tier;
    }

    // 5. Crew; a kind of capacity 0 or 1 carries nobody extra.
    c.crew = clamp_int(spec.crew.value_or(c.crew), 0, std::max(0, seats::capacity(c.kind) - 1));

    // 6. The roof pod follows the crew's modules.
    pods::equip(c);

    // 7. Crew ranks.
    if (spec.skills) {
        const auto& given = *spec.skills;
        // Ranks go to the driver and the crew aboard. With crew 1, ranks {2, 3, 3, 3} become {2,
        // 3, 0, 0}.
        for (size_t j = 0; j < 4; ++j)
            c.skills[j] = (int(j) <= c.crew && j < given.size()) ? clamp_int(given[j], 0, 3) : 0;
    }

    // 8.
    c.seat = std::min(c.seat, c.crew);

    // 9. Mission.
    if (spec.mission) {
        const int mission = clamp_int(*spec.mission, 0, 5);
        // Naming the current mission again keeps its progress, so repeating a configuration costs
        // the player nothing.
        if (mission != c.mission) {
            road_run::reset(c);
            c.mission = mission;
            c.progress = 0;
            if (mission == 1 && (c.air_ids == 1 || c.air_ids == 2)) c.progress = 1;
        }
    }

    // 10.
    _stats(c);
}

// Each state that cannot drive returns before the pedals are read: on foot, parked, then
// rebuilding or core 3.
void Room::_controls(Car& c, const Input& cmd, double dt) {
    c.park = cmd.park;

    if (c.walk) {
        if (!c.park && !cmd.hold) _soldier(c, cmd, dt);
        return;
    }

    if (c.park) {
        road_run::reset(c);
        if (c.kind == kinds::EXCAVATOR) c.boom.reset();
        c.assist_active = false;
        c.vel = {};
        c.v = c.u = c.z = c.w = c.spin = c.boost = c.wheel = c.steer = c.back = 0;
        c.gas = c.brake = false;
        c.build = c.push = -1;
        c.push_time = 0;
        return;
    }

    // Unlike parking, this leaves the velocity alone, so a disabled car keeps its motion but
    // ignores its driver.
    if (c.rebuilding || c.core == 3) {
        c.gas = c.brake = false;
        c.steer = 0;
        c.assist_active = false;
        return;
    }

    c.steer = std::isfinite(cmd.steer) ? std::clamp(cmd.steer, -1.0, 1.0) : 0.0;
    c.gas = cmd.gas;
    c.brake = cmd.brake;

    if (c.gas || c.brake) {
        if (!c.started) {
            c.shield = 0;
            c.started = true;
        }
        // The launch time is granted once. _place makes a player's car start again but does not
        // itself clear departed.
        if (!c.departed) {
            c.departed = true;
            c.launch = 2.8;
        }
    }

    if (fleet::can_jump(c.kind) && cmd.jump && c.z < 0.08 && c.jump_cd <= 0 && c.mask == 0) {
        c.w = 10.6;
        c.jump_cd = 1.5;
    }

    // Assistance outlasts the gas pedal; parking, rebuilding, core 3 or _place switches it off.
    if (c.gas) c.assist_active = true;
    if (c.assist_active) _assist(c);
}

}  // namespace sim
