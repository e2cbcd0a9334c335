#pragma once
// A career room for the codec tests: begun from a checkpoint, then driven with gas.
#include "sim/career.h"

namespace net::test {

inline void begin(sim::Career& room, const sim::CareerCheckpoint& saved = {}) {
    room.wall_clock = [] { return 1.8e9; };
    room.begin(sim::JoinSpec{}, saved);
}

inline void drive(sim::Career& room, int steps) {
    sim::Inputs in;
    in[0] = sim::Input{};
    in[0]->gas = true;
    for (int i = 0; i < steps; ++i) room.step(1.0 / 30.0, in);
}

}  // namespace net::test
