#pragma once
// A standing house for the figures' wall tests: half extents 4 x 3.7, doors in the middle of its
// +y and -y walls (|x| < 1 passes below 2.65 m).

#include "sim/map.h"

namespace figures_test {

inline sim::Site house(sim::Vec2 pos) {
    sim::Site h;
    h.kind = "house";
    h.pos = pos;
    h.half = {4, 3.7};
    h.reach = 5.5;
    h.radius = 4.1;
    return h;
}

}  // namespace figures_test
