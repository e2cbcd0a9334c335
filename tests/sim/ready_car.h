#pragma once
// Test set-up shared by the room's tests: a car made ready to be struck or to strike.
#include "sim/room.h"

namespace sim {

// A started, unshielded car of the given kind standing still at p, heading yaw (yaw 0 faces
// -y). Slots below `DRIVERS` join as players; the others are fresh bot records.
inline Car& ready_car(Room& room, int slot, int kind, Vec2 p, int crew = 0, double yaw = 0) {
    if (slot < Room::DRIVERS) {
        JoinSpec spec;
        spec.kind = kind;
        spec.crew = crew;
        room.join(slot, spec);
    } else {
        room.cars[size_t(slot)] = room._new_car(slot);
    }
    Car& c = room.cars[size_t(slot)];
    c.kind = kind;
    c.crew = crew;
    Room::_stats(c);
    c.pos = c.foot = p;
    c.yaw = yaw;
    c.vel = {};
    c.z = c.w = c.spin = c.sway = 0;
    c.started = true;
    c.park = false;
    c.shield = c.launch = c.impact_cd = 0;
    return c;
}

}  // namespace sim
