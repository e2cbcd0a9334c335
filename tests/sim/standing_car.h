#pragma once
// Test helper: a car record taken out of the parked crowd, started and standing still on the
// ground, sound and unshielded, so that a test's own placement is all that moves it.
#include "sim/room.h"

namespace sim {

inline void stand_still(Car& c) {
    c.park = false;
    c.started = true;
    c.walk = c.air = c.rebuilding = false;
    c.core = 0;
    c.shield = 0.0;
    c.z = 0.0;
    c.w = 0.0;
    c.vel = {};
    c.spin = 0.0;
}

}  // namespace sim
