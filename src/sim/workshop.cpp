/*
 * Runs damage and repair as a countdown of work in c.repair, on one part at a time, with pauses in
 * c.repair_wait drawn from a budget in c.delay_left. broken() and collapse() start the countdown,
 * contact() pauses it, and tick() spends each step on the pause first and then on the work, moving
 * to the next broken part until the mask is empty. The time readouts use the same fields and rate.
 * swap() exchanges the whole damage state when the kind changes.
 */
#include "sim/workshop.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "sim/pods.h"
#include "sim/room.h"

namespace sim::workshop {

namespace {

// Standing still on the ground with no gas: the faster standing repair.
bool standing(const Car& c) { return !c.gas && c.z < 0.1 && c.vel.length_sq() < 1.0; }

double rate(const Car& c) { return MOVING * (c.service ? IDLE_BONUS : 1.0); }

}  // namespace

// Mask 12 gives 2. An empty mask gives 0 just as a broken part 0 does, so test the mask itself to
// tell them apart.
int first_part(int mask) {
    const unsigned bits = unsigned(mask) & 255u;
    return bits == 0 ? 0 : std::countr_zero(bits);
}

void _reset_shell(Car& c) {
    c.core = 0;
    c.strain = 0.0;
    c.pressure = 0.0;
    c.rebuilding = false;
}

void contact(Car& c, int part) {
    c.hit_part = std::clamp(part, 0, 7);
    c.hit_flash = 1.0;
    // The pause is set, not added, and cannot exceed the remaining budget, so repeated hits cannot
    // stall a repair for good: of 3.6 s, one full pause uses 2.25 and leaves 1.35.
    if ((c.mask & mask::ALL) != 0 && !c.air && !c.rebuilding) c.repair_wait = std::min(QUIET, c.delay_left);
}

void broken(Car& c, int part) {
    c.pod_active = 0;
    if (c.repair <= 0.0) {
        c.repair = c.recovery;
        c.repair_part = first_part(c.mask);
        // Must be set before contact() below, which limits the pause by it.
        c.delay_left = MAX_DELAY;
    }
    contact(c, part);
    c.boost = 0.0;
}

void collapse(Car& c, int part) {
    pods::collapse(c);
    c.core = 3;
    c.rebuilding = true;
    c.mask = WRECK;
    c.hit_flash = 1.0;
    c.hit_part = std::clamp(part, 0, 7);
    c.repair_part = 0;
    c.repair = WRECK_WORK * c.recovery;
    c.repair_wait = WRECK_PAUSE;
    c.delay_left = 0.0;
    c.impact_cd = 0.45;
    c.shield = WRECK_PAUSE + 1.6;
    c.boost = 0.0;
    c.gas = c.brake = false;
    c.service = true;
    c.steer = 0.0;
    c.vel = c.vel * 0.38;
    c.spin = std::clamp(c.spin, -1.7, 1.7);
    c.push = -1;
    c.push_time = 0.0;
    c.build = -1;
}

void tick(Car& c, double dt) {
    c.pressure = std::max(0.0, c.pressure - PRESSURE_RECOVERY * dt);
    c.hit_flash = std::max(0.0, c.hit_flash - 3.0 * dt);

    if (c.wear_time > 0.0) {
        c.wear_time = std::max(0.0, c.wear_time - dt);
        if (c.wear_time <= 0.0) c.wear = {};
    }

    if (c.pod_code != 0) {
        // With just the pod damaged, the early return below skips the usual update of service, so
        // it is set here.
        if (c.pod_damage != 0 && (c.mask & mask::ALL) == 0) c.service = standing(c);
        pods::tick(c, dt);
    }

    if (c.repair <= 0.0 || c.air) return;
    c.service = c.core == 3 || standing(c);

    if (c.repair_wait > 0.0) {
        const double paused = std::min(dt, c.repair_wait);
        c.repair_wait -= paused;
        if (c.repair_wait < 0.000001) {
            c.repair_wait = 0.0;
            if (c.core == 3) {
                c.core = 2;
                c.shield = std::max(1.6, c.shield);
            }
        }
        c.delay_left = std::max(0.0, c.delay_left - paused);
        // The rest of the step goes into work: with dt 0.05 and 0.02 of pause left, 0.03 is
        // worked.
        dt -= paused;
    }

    c.repair = std::max(0.0, c.repair - dt * rate(c));
    if (c.repair > 0.0) return;

    const int part = std::clamp(c.repair_part, 0, 7);
    c.mask &= ~(1 << part);
    c.wear[size_t(part)] = 0.0;

    if ((c.mask & mask::ALL) != 0) {
        // Parts are mended lowest bit first, so a rebuild finishes the wheels before the body
        // corners; core drops from 2 to 1 at that point.
        if (c.rebuilding && c.core == 2 && (c.mask & mask::WHEELS) == 0) c.core = 1;
        c.repair_part = first_part(c.mask);
        c.repair = NEXT_PART * c.recovery;
        c.delay_left = NEXT_DELAY;
        return;
    }
    _reset_shell(c);
    c.service = false;
    c.shield = std::max(c.shield, 0.6);
}

double seconds(const Car& c) { return c.repair / rate(c); }

double total_seconds(const Car& c) {
    const int broken_parts = std::popcount(unsigned(c.mask & mask::ALL));
    if (broken_parts == 0) return pods::remaining(c);
    if (c.air) return c.repair;
    // Driving with three broken parts, recovery 2.25, a full first part and no pause: (2.25 + 0.62
    // * 2.25 * 2) / 0.55, about 9.2 s, plus the pod.
    return c.repair_wait + (c.repair + NEXT_PART * c.recovery * (broken_parts - 1)) / rate(c) +
           pods::remaining(c);
}

int dents(const Car& c) {
    if (!(c.wear_time > 0.0)) return 0;
    int bits = 0;
    for (int i = 0; i < 8; ++i)
        if (c.wear[size_t(i)] > 0.0) bits |= 1 << i;
    return bits & ~c.mask & mask::ALL;
}

void swap(Car& c, int kind) {
    c.bays[c.kind] = c;  // the old kind's bay, replacing an older one
    if (c.rebuilding) c.shield = 0.0;
    c.kind = kind;
    // Assigning through this reference replaces just the Bay part of the car; the old state must
    // be saved above before kind changes.
    Bay& state = c;
    if (auto it = c.bays.find(kind); it != c.bays.end()) {
        state = it->second;
        c.bays.erase(it);
    } else {
        // A kind met for the first time starts whole, with a bare pod and full racks.
        state = Bay{};
        _reset_shell(c);
        pods::reset(c);
    }
    if (c.core == 3) c.shield = c.repair_wait + 1.6;
    c.hit_flash = 0.0;
    c.service = false;
    c.firing_mask = 0;
    c.new_mask = 0;
    c.flow_carry = {};
}

}  // namespace sim::workshop
