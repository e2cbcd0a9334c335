/*
 * Runs a firing test in a room of its own: one car shoots from a chosen seat at a standing target,
 * and the hits, delays, damage and repair time are recorded. start sets up both cars and clears
 * the results, then step_trial is called until done is set, with _hit_actor counting hits on the
 * way. _finish freezes the result and measures the repair on a copy; after that service mends the
 * real target step by step while estimate counts down. trial_digest folds the outcome into one
 * number for comparing runs.
 */
#include "sim/range_trial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim/beam.h"
#include "sim/fleet.h"
#include "sim/math.h"
#include "sim/modules.h"
#include "sim/rng.h"
#include "sim/seats.h"
#include "sim/workshop.h"

namespace sim {

namespace {

// The shooter's heading that turns the tested seat's window towards the target.
double shooter_yaw(const Car& c, int seat) {
    // Odd and even seats get headings about half a turn apart in the paired cases below, which
    // brings opposite sides of the car towards the target.
    const bool odd = seat % 2 == 1;
    if (c.kind == kinds::DUMP_TRUCK) {
        switch (seat) {
            case 0: return -math::PI + 0.65;
            case 1: return -0.65;
            case 3: return math::PI / 2;
            default: return -math::PI / 2;
        }
    }
    if (c.kind == kinds::MINIBUS) return odd ? -0.12 : -math::PI + 0.12;
    if (c.cabin == "tight" && (seat == 2 || seat == 3)) return odd ? -0.22 : -math::PI + 0.22;
    return -math::PI / 2;
}

// A real by its exact bits, -0 as +0.
uint64_t bits_of(double v) {
    // The two zeros compare equal but differ in their sign bit, so without this equal results
    // could give different digests.
    if (v == 0.0) v = 0.0;
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Sets the car down at rest and unshielded; leftover speed or spin would shift the aim, and a
// shield would distort the damage measured.
void stand(Car& c, Vec2 pos, double yaw) {
    c.pos = pos;
    c.yaw = yaw;
    c.shield = 0.0;
    c.started = true;
    c.park = false;
    c.vel = {};
    c.v = c.u = c.w = c.spin = 0.0;
    c.z = 0.0;
}

}  // namespace

RangeTrial::RangeTrial() {
    controlled = true;
    // With rewards off, pinch::credit returns before it pays, so damage done in a trial earns
    // nothing.
    damage_rewards = false;
    for (Car& c : cars) c.park = true;
    // No building stands between the cars for shots, blasts and beams.
    _grid.clear();
}

int RangeTrial::active_seat(int kind) {
    const int cap = seats::capacity(kind);
    // One seat tests seat 0, three seats test seat 2, and other capacities test seat 1.
    return cap == 1 ? 0 : cap == 3 ? 2 : 1;
}

std::string RangeTrial::title(int kind) {
    const fleet::FleetSpec& spec = fleet::get_car(kind);
    if (spec.id >= 0) return spec.title;
    switch (kind) {
        case kinds::MINIBUS: return "Микробус";
        case kinds::DUMP_TRUCK: return "Самосвал";
        case kinds::EXCAVATOR: return "Экскаватор";
        default: return "Техника";
    }
}

int RangeTrial::max_tier(int kind, int selected) {
    // A selected seat the kind does not have falls back to its default test seat, as it does in
    // start.
    const bool own = selected >= 0 && selected < seats::capacity(kind);
    return seats::limit(kind, own ? selected : active_seat(kind));
}

int RangeTrial::demo_count(int kind, int index, int level) {
    switch (modules::type_for(kind, index, level)) {
        case modules::COMPACT:
        // For these two modules the count is what rounds() gives for the seat and tier, so a
        // demonstration follows the weapon's own burst size.
        case modules::BURST: return modules::rounds(kind, index, level);
        case modules::RAPID: return 22;
        default: return 4;
    }
}

void RangeTrial::_reset_results() {
    landed = side_landed = beam_ticks = first_break = 0;
    final_mask = final_core = 0;
    done = false;
    ticks = finish_tick = 0;
    power = delay = burst_delay = 0.0;
    workshop_ticks = 0;
    initial_work = seconds = 0.0;
    repaired = false;
}

void RangeTrial::start(int kind, int shooter, int gear, int skill, int count, int selected) {
    const int cap = seats::capacity(shooter);
    // The seat comes first because the tier limit, the burst size and the round count below all
    // depend on it.
    seat = selected >= 0 && selected < cap ? selected : active_seat(shooter);
    // A kind without the seat (no seats at all) tests tier 0 rather than clamping into -1.
    tier = std::clamp(gear, 0, std::max(0, max_tier(shooter, seat)));
    burst_count = modules::rounds(shooter, seat, tier);
    rank = std::clamp(skill, 0, 3);

    rounds = std::clamp(count, 1, UNTIL_WRECK);
    // UNTIL_WRECK is both the upper bound and a request: a count at or above it becomes the fixed
    // supply of the module, and modules not listed keep the bound itself.
    if (rounds == UNTIL_WRECK) {
        switch (modules::type_for(shooter, seat, tier)) {
            case modules::COMPACT: rounds = 96; break;
            case modules::BURST: rounds = 60; break;
            case modules::RAPID: rounds = 196; break;
            default: break;
        }
    }

    // The loadout and skill lists have four entries, so the index is bounded apart from seat
    // itself.
    const size_t s = size_t(std::clamp(seat, 0, 3));
    JoinSpec shot;
    shot.kind = shooter;
    shot.crew = seat;
    // Seat 0 has its tier in the fourth level as well as in the loadout; for other seats that
    // level stays 0.
    shot.levels = {0, 0, 0, seat == 0 ? tier : 0};
    shot.loadout = {0, 0, 0, 0};
    shot.loadout[s] = tier;
    std::vector<int> skills(4, 0);
    skills[s] = rank;
    shot.skills = skills;
    join(0, shot);
    source.seat = seat;

    const int g = std::clamp(grade, 0, 3);
    JoinSpec aim;
    aim.kind = kind;
    aim.crew = std::max(0, seats::capacity(kind) - 1);  // every seat manned
    aim.levels = {g, g, g, 0};
    join(1, aim);

    stand(source, {-GAP / 2, 0.0}, shooter_yaw(source, seat));
    stand(target, {GAP / 2, 0.0}, 1.28);
    // Fired on until wrecked, the target repairs at a moving car's rate, not a standing one's.
    target.gas = rounds >= UNTIL_WRECK;

    // Only the target can be hit.
    _bodies.clear();
    _index(target);
    // start may be called again on the same trial, so shots and contacts of an earlier run must go
    // before the clock returns to 0.
    shots.clear();
    impacts.clear();
    bullet_contacts.clear();
    _next_shot = 0;
    _clock = 0.0;
    _reset_results();
}

void RangeTrial::step_trial() {
    if (done) return;
    ++ticks;
    _clock += STEP;
    _timers(source, STEP);
    _timers(target, STEP);
    if (source.pod_code == modules::TURRET) beam::tick(*this, source, STEP);

    if (source.fired < rounds) {
        // Comparing the counter before and after shows whether a shot really left, since a call
        // made during the reload may fire nothing.
        const int before = source.fired;
        if (source.pod_code == modules::ROCKET) _shoot(source, NO_AIM, seat, true);
        _shoot(source, NO_AIM, seat);
        if (source.fired != before) {
            if (!shots.empty()) power = shots.back().power;
            double wait = seat == 0 ? source.reload : source.ready[size_t(std::clamp(seat, 0, 3))];
            if (modules::type_for(source.kind, seat, tier) == modules::RAPID)
                wait = modules::cadence(source.kind, seat, tier, rank, false);
            // With a burst of 3, shots 3 and 6 set burst_delay while 1, 2, 4 and 5 set delay. Each
            // field keeps the latest value, and a burst count of 1 uses delay alone.
            if (burst_count > 1 && source.fired % burst_count == 0)
                burst_delay = wait;
            else
                delay = wait;
        }
    }

    _flight(STEP);

    // Spent ammunition alone does not end the trial: shots still in flight may yet land and change
    // the final damage.
    if (target.core == 3 || (source.fired >= rounds && shots.empty())) _finish();
}

void RangeTrial::_finish() {
    done = true;
    finish_tick = ticks;
    final_mask = target.mask;
    final_core = target.core;
    beam::clear(source);
    // This must come before the copy is taken, so that both the measured repair and the later
    // service() steps work on a car that is not driving.
    target.gas = false;
    shots.clear();

    // How long the final damage takes to mend, on a copy standing still.
    Car copy = target;
    // The step limit ends the loop even if the copy does not become whole; initial_work is then
    // REPAIR_TICKS * STEP.
    int steps = 0;
    while (steps < REPAIR_TICKS && (copy.mask != 0 || copy.core != 0)) {
        workshop::tick(copy, STEP);
        ++steps;
    }
    initial_work = steps * STEP;
}

void RangeTrial::after_launch(double dt) {
    // Zero, negative, infinite and NaN steps are refused here, so they do not reach the reload
    // timers.
    if (!std::isfinite(dt) || !(dt > 0.0)) return;
    modules::reload_tick(source, dt);
}

// Each call is one repair step, and the check after it records the time in the same call that
// completes the repair. A target that was not damaged is finished on the first call with 0
// seconds.
void RangeTrial::service() {
    if (!done || repaired) return;
    if (target.mask != 0 || target.core > 0) {
        ++workshop_ticks;
        _timers(target, STEP);
    }
    if (target.mask == 0 && target.core <= 0) {
        seconds = workshop_ticks * STEP;
        repaired = true;
    }
}

// The bound holds the answer at zero if the real repair takes more steps than the copy needed.
double RangeTrial::estimate() const { return std::max(0.0, initial_work - workshop_ticks * STEP); }

int RangeTrial::loss(int m) const {
    // A mask of 0 or more is judged with the target's present core, a negative one with the damage
    // stored at the finish. If 0.85 of the speed is kept, the loss is 15 percent.
    const double kept = m >= 0 ? speed_fraction(m, target.core) : speed_fraction(final_mask, final_core);
    return int(std::lround(100.0 * (1.0 - kept)));
}

void RangeTrial::_hit_actor(Car& sender, Pulse& s, Car& c, Vec2 gap, Vec2 f) {
    // The base call applies the damage first, so the mask read below already includes this hit.
    Room::_hit_actor(sender, s, c, gap, f);
    // Clearing the speed after each hit keeps knockback from carrying the target away from the
    // line of fire.
    c.vel = {};
    if (s.module == modules::TURRET)
        ++beam_ticks;
    else if (s.auxiliary)
        ++side_landed;
    else
        ++landed;
    // Set once, in main hits: if the third of them is the first to mark the mask, the value stays
    // 3 whatever follows.
    if (first_break == 0 && c.mask != 0) first_break = landed;
}

// Each value is mixed into the hash so far, so the order of the fields is part of the result;
// moving or adding one changes the digest of the same trial.
uint64_t trial_digest(const RangeTrial& t) {
    uint64_t h = car_digest(car_digest(0, t.source), t.target);
    h = hash_combine(h, bits_of(t._clock));
    for (int v : {t.seat, t.tier, t.rank, t.rounds, t.landed, t.side_landed, t.beam_ticks, t.first_break,
                  t.final_mask, t.final_core, int(t.done), t.ticks, t.finish_tick, t.burst_count,
                  t.workshop_ticks, int(t.repaired), int(t.shots.size())})
        h = hash_combine(h, uint64_t(uint32_t(v)));
    for (double v : {t.power, t.delay, t.burst_delay, t.initial_work, t.seconds})
        h = hash_combine(h, bits_of(v));
    return h;
}

}  // namespace sim
