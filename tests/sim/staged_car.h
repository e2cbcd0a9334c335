#pragma once
// Test helper: a car record of a given kind staged where a test puts it: still, started, sound
// and unshielded, with its crew, guns, timers and wounds cleared and its roof pod fitted to
// that empty crew, so that a test arms exactly the seats it means to.
#include <algorithm>

#include "sim/pods.h"
#include "sim/room.h"
#include "standing_car.h"

namespace sim {

inline Car& stage(Room& room, int slot, int kind, Vec2 pos, double yaw = 0.0, bool bot = true) {
    Car& c = room.cars[size_t(slot)];
    c.kind = kind;
    c.trooper = false;
    stand_still(c);
    Room::_stats(c);
    c.bot = bot;
    c.launch = 0;
    c.pos = c.foot = pos;
    c.yaw = c.look = yaw;
    c.v = c.u = c.wheel = 0;
    c.out = 0;
    c.mask = 0;
    c.sway = 0;
    c.wounds = {};
    c.ready = {};
    c.reload = c.side_cd = 0;
    c.flow_carry = {};
    c.build = c.push = -1;
    c.crew = 0;
    c.loadout = {};
    c.skills = {};
    c.mission = 0;
    pods::equip(c);
    return c;
}

// Mans `seat` with its final (tier 3) weapon and fits the pod that calls for.
inline void arm_seat(Car& c, int seat) {
    c.crew = std::max(c.crew, seat);
    c.loadout[size_t(seat)] = 3;
    pods::equip(c);
}

}  // namespace sim
