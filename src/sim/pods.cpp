/*
 * Runs a roof pod from fitting through wear and breakage to repair, using side bits in the car
 * record. equip picks the module, hit gathers wear until break_side marks a side in pod_damage,
 * and tick fades wear and mends one side at a time. pod_first names the side to mend next, and
 * available() masks out the broken ones, so a side already broken takes no more hits.
 */
#include "sim/pods.h"

#include <algorithm>
#include <cmath>

#include "sim/modules.h"
#include "sim/room.h"

namespace sim::pods {

namespace {

// The sides a pod module has.
int sides(int code) {
    if (code == modules::ROCKET) return LEFT | RIGHT;
    if (code == modules::TURRET) return LEFT;
    return 0;
}

// Wear index of a single side bit, or -1 for anything else.
int wear_index(int bit) { return bit == LEFT ? 0 : bit == RIGHT ? 1 : -1; }

}  // namespace

void reset(Car& c) {
    c.pod_damage = 0;
    c.pod_first = 0;
    c.pod_active = 0;
    c.pod_repair = 0;
    c.pod_wait = 0;
    c.pod_wear = {};
    c.pod_quiet = 0;
    c.pod_code = 0;
    c.side_cd = 0;
    c.side_fired = 0;
    c.beam_yaw = c.yaw;
    c.beam_end.reset();
    c.beam_touch = false;
    c.beam_target = -1;
    c.beam_age = 0;
    c.beam_initial = true;
    c.beam_power = 0;
}

void equip(Car& c) {
    int code = 0;
    const int manned = std::clamp(c.crew, 0, 3);
    // Seats are searched from 0 up to the highest manned one, and the first remote module found
    // decides the pod.
    for (int i = 0; i <= manned && code == 0; ++i) {
        const int module = modules::type_for(c.kind, i, c.loadout[size_t(i)]);
        if (modules::remote(module)) code = module;
    }
    // Leaving early for an unchanged module keeps damage, wear and repair progress when a car is
    // equipped again.
    if (code == c.pod_code) return;
    reset(c);
    c.pod_code = code;
    c.single = false;
    c.rack = 1.0;
}

int available(const Car& c) { return sides(c.pod_code) & ~c.pod_damage; }

Vec3 offset(const Car& c, int bit) {
    Vec3 p = modules::mount(c.kind);
    if (c.pod_code == modules::ROCKET) p.x += bit == RIGHT ? TRACK : -TRACK;
    return p;
}

double missile_scale(const Car& c, int bit) {
    if (c.rack <= 0 || (bit == LEFT && c.single)) return 0.0;
    // A half reloaded rack gives 0.125 + 0.875 * 0.5 = 0.5625. While single is set, only the right
    // rocket is still there.
    return 0.125 + 0.875 * std::clamp(c.rack, 0.0, 1.0);
}

void break_side(Car& c, int bit) {
    const int i = wear_index(bit);
    if (i < 0 || !(available(c) & bit)) return;
    // Only the first break starts the pause and picks the side to mend first; a second break
    // leaves the repair under way untouched.
    if (c.pod_damage == 0) {
        c.pod_first = bit;
        c.pod_wait = WAIT;
        c.pod_repair = 0;
    }
    c.pod_damage |= bit;
    c.beam_end.reset();
    c.beam_touch = false;
    c.beam_power = 0;
    c.beam_target = -1;
    c.pod_wear[i == 0 ? 0 : 1] = 0;
    // With single set, the right side held the last rocket, so losing it empties the rack and
    // starts the wait for a full pair.
    if (bit == RIGHT && c.single) {
        c.single = false;
        c.rack = 0;
        // A rocket pod belongs to the highest manned seat.
        const int seat = std::clamp(c.crew, 0, 3);
        c.rack_time = c.bot && !c.earns
                          ? modules::interval(modules::ROCKET, 3, true)
                          : modules::cadence(c.kind, seat, 3, c.skills[size_t(seat)], true);
    }
}

bool hit(Car& c, int bit, double value) {
    const int i = wear_index(bit);
    if (i < 0 || !(available(c) & bit) || c.core == 3) return false;
    c.pod_quiet = 6.0;
    // Damage is never negative and never NaN: either would freeze or undo the wear.
    if (std::isfinite(value) && value > 0) c.pod_wear[size_t(i)] += value;
    c.sway = std::max(c.sway, 0.28);
    // With 2 armour layers a side breaks at 7.5 + 2.3 = 9.8 of wear.
    if (c.pod_wear[size_t(i)] >= 7.5 + 1.15 * c.armor_layers) {
        break_side(c, bit);
        return true;
    }
    return false;
}

void collapse(Car& c) {
    if (c.pod_code == 0) return;
    break_side(c, LEFT);
    break_side(c, RIGHT);
    // This must follow both breaks, because break_side starts the pause that is cleared here.
    c.pod_repair = 0;
    c.pod_active = 0;
    c.pod_wait = 0;
}

void tick(Car& c, double dt) {
    if (!std::isfinite(dt) || dt <= 0) return;
    if (c.pod_quiet > 0) {
        c.pod_quiet = std::max(0.0, c.pod_quiet - dt);
        // Each hit restarts the 6 s of quiet, so wear is forgotten only after a full pause in the
        // shooting, and then on both sides at once.
        if (c.pod_quiet == 0) c.pod_wear = {};
    }
    if (c.pod_damage == 0) return;
    // The car is repaired first.
    if ((c.mask & mask::ALL) != 0 || c.repair > 0 || c.rebuilding) {
        c.pod_active = 0;
        return;
    }
    if (c.pod_wait > 0) {
        // What is left of the step after the pause goes into repair: 0.01 s of pause in a 0.03 s
        // step leaves 0.02 s of work.
        const double taken = std::min(c.pod_wait, dt);
        c.pod_wait -= taken;
        dt -= taken;
        if (dt <= 0) return;
    }
    c.pod_active = c.pod_first;
    c.pod_repair += dt * (c.service ? 3.0 : 1.0) / WORK;
    // The bound sits just under 1 so that rounding in the summed steps does not cost an extra
    // tick.
    if (c.pod_repair < 0.999999) return;
    c.pod_damage &= ~c.pod_active;
    c.pod_repair = 0;
    c.pod_active = 0;
    // Whatever is still broken becomes the next side, without a new pause: damage 3 with RIGHT
    // mended leaves 1, which is LEFT.
    c.pod_first = c.pod_damage;
    if (c.pod_damage == 0) c.service = false;
}

double remaining(const Car& c) {
    if (c.pod_damage == 0) return 0.0;
    // Two broken sides at the start of the pause take 1.25 + 2 * 4.5 = 10.25 s, or 4.25 s in
    // service. Only the pod's own pause and work are counted.
    const double n = (c.pod_damage & (LEFT | RIGHT)) == (LEFT | RIGHT) ? 2.0 : 1.0;
    return c.pod_wait + (n - c.pod_repair) * WORK / (c.service ? 3.0 : 1.0);
}

}  // namespace sim::pods
