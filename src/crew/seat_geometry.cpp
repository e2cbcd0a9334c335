/*
 * Derives a seat's measurements from the vehicle kind and slot and keeps each result for reuse. A
 * first request through seat() runs derive(), later ones return the stored record, and rim() reads
 * the driver's wheel from slot 0's record. derive() has three branches: fixed numbers for the dump
 * truck's rear slots, fixed numbers for kinds the fleet table lacks, and proportions of the fleet
 * spec for the rest. A shared tail then works out back, top and wheel from the hip, scale, sill
 * and roof, so each branch must set those first.
 */
#include "crew/seat_geometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "sim/fleet.h"
#include "sim/kinds.h"
#include "sim/riders.h"
#include "sim/seats.h"

namespace art::seat_layout {
namespace {

constexpr int DUMP_TRUCK = sim::kinds::DUMP_TRUCK;

// The remainder of a negative odd slot is -1 (-3 % 2), so the test is against 0, not 1.
bool odd(int slot) { return (slot % 2) != 0; }  // also for negative slots

Seat derive(int kind, int slot) {
    Seat r;
    const float s = odd(slot) ? 1.0f : -1.0f;
    const bool rear = slot >= 2;
    if (kind == DUMP_TRUCK && rear) {
        const bool deck3 = slot != 2;  // slots 3 and beyond take the lower, rear-facing place
        r.hip = deck3 ? Vec3{s * 0.493f, 1.94f, 1.29f} : Vec3{s * 0.493f, 2.45f, 0.63f};
        r.scale = 0.93f;
        r.width = 0.66f;
        r.wall = 0.0f;
        r.sill = 2.09f;
        r.roof = 0.0f;
        r.floor = deck3 ? 1.55f : 2.06f;
        r.front = deck3 ? 0.62f : -0.04f;
    } else if (!sim::fleet::has(kind)) {
        // Only the minibus has a rear row here; for other kinds slot 2 lands on slot 0's place.
        const bool bus = kind == sim::seats::MINIBUS;
        if (bus)
            r.hip = {s * 0.455f, 1.125f, rear ? 0.711f : -0.76f};
        else
            r.hip = {s * 0.455f, 1.15f, -1.1f};
        r.scale = 0.93f;
        r.width = 0.646f;
        r.wall = bus ? 0.99f : 0.98f;
        r.sill = bus ? 1.36f : 1.37f;
        r.roof = bus ? 2.05f : 2.03f;
        r.floor = bus ? 0.84f : 0.86f;
        r.front = r.hip.z - 0.61f;
    } else {
        const sim::fleet::FleetSpec& spec = sim::fleet::get_car(kind);
        const bool bed = spec.cabin == "bed" && slot == 2;
        const bool centred = spec.seats == 1 || (spec.seats == 3 && slot == 2);
        const bool exposed = spec.cabin == "open" || bed;
        const bool compact = spec.cabin == "tight";
        const bool buggy = spec.style == "buggy";
        const float width = float(spec.width), height = float(spec.height), belt = float(spec.belt);

        // Taller cabins hold larger riders: 0.55 between belt and roof gives 0.89, and the upper
        // limit of 0.98 is reached at about 0.87.
        float scale = std::clamp(0.89f + (height - belt - 0.55f) * 0.28f, 0.855f, 0.98f);
        if (compact) scale = kind == sim::kinds::LIMO ? 0.82f : 0.76f;
        if (exposed) scale = centred ? 1.0f : (buggy ? 0.855f : 0.94f);
        r.scale = scale;

        // Later lines win, so a buggy's width replaces even the centred one.
        float w = std::clamp(width * 0.306f, 0.55f, 0.69f);
        if (centred) w = 0.683f;
        if (buggy) w = 0.534f;
        r.width = w;

        r.hip.x = centred ? 0.0f : s * width * (buggy ? 0.159f : 0.207f);
        r.hip.y = belt - 0.219f - (compact ? 0.036f : 0.0f);
        if (exposed) r.hip.y = bed ? belt + 0.355f : belt - 0.139f;
        r.hip.z = float(rear ? spec.rear : spec.front);

        r.floor = r.hip.y - 0.287f * scale;
        // A spec.wheel of 0.5 keeps the floor at 0.595 or higher; a bed seat is exempt.
        if (!bed) r.floor = std::max(r.floor, float(spec.wheel) * 0.82f + 0.185f);
        // Added after the floor's lower limit, so hip and floor rise by the same amount and the
        // leg room between them stays.
        const float lift = riser(kind, slot);
        r.hip.y += lift;
        r.floor += lift;

        r.front = r.hip.z - 0.604f * scale;
        // z grows toward the rear, so the maximum keeps a rear rider's space at least 0.362 behind
        // the front row's hips.
        if (rear && !bed) r.front = std::max(r.front, float(spec.front) + 0.362f);
        r.wall = exposed ? 0.0f : width * 0.5f - 0.041f;
        r.sill = bed ? belt + 0.355f : belt;
        r.roof = exposed ? 0.0f : height - 0.108f;
    }

    r.back = r.hip.z + (rear_facing(kind, slot) ? -0.158f : 0.158f) * r.scale;
    r.top = r.hip.y + 0.635f * r.scale;
    // A roof of 0 means open; without the test it would pull the top down to -0.065.
    if (r.roof > 0.0f) r.top = std::min(r.top, r.roof - 0.065f);
    if (slot == 0) {
        r.hub = Vec3{r.hip.x, r.sill + 0.023f, r.hip.z - 0.421f * r.scale};
        r.radius = 0.158f * r.scale;
        r.plane = Basis::rotation({1, 0, 0}, -0.434f);
    }
    return r;
}

}  // namespace

bool rear_facing(int kind, int slot) { return kind == DUMP_TRUCK && slot == 3; }

float riser(int kind, int slot) {
    if (slot != 2) return 0.0f;
    if (kind == sim::kinds::BEACH) return float(sim::riders::BRIZ_LIFT);
    if (kind == sim::kinds::KEI) return float(sim::riders::BUBLIK_LIFT);
    return 0.0f;
}

const Seat& seat(int kind, int slot) {
    // Keyed by the pair itself, so no two (kind, slot) requests can share a record, whatever
    // the slot.
    static std::map<std::pair<int, int>, std::unique_ptr<const Seat>> cache;
    // A new pair inserts an empty pointer, which the next line fills. Entries are never erased, so
    // returned references stay valid.
    auto& entry = cache[{kind, slot}];
    if (!entry) entry = std::make_unique<const Seat>(derive(kind, slot));
    return *entry;
}

// The angle is in radians. The wheel is tilted about x alone, so angle 0 is its rightmost point,
// and a quarter turn follows plane.y.
Vec3 rim(int kind, float angle) {
    const Seat& d = seat(kind, 0);
    if (!d.hub) return {};
    return *d.hub + (d.plane.x * std::cos(angle) + d.plane.y * std::sin(angle)) * d.radius;
}

}  // namespace art::seat_layout
