// Replays two scripted hunt scenes, the player in each scene's own build as the client stages
// them, and prints their digest; the native build reaches the same digest through tests/sim, and
// the web test compares the two.
#include "sim/loaner.h"
#include "sim/rng.h"
#include "digests.h"

#include <cstdint>
#include <cstdio>

// The player's scripted controls at step `i`: integer arithmetic only, the same everywhere.
sim::Input hunt_replay_input(int i) {
    sim::Input in;
    const int phase = (i / 40) % 9;
    in.gas = phase != 4;
    in.brake = phase == 4 && i % 2 == 0;
    in.steer = double((i / 23) % 7 - 3) / 6.0;
    in.park = i >= 4000 && i < 4100;
    return in;
}

// The digests of the chase scene and the free drive after `steps` steps each, folded with the
// digest of every 100th step.
uint64_t hunt_replay_digest(int steps = 6000) {
    uint64_t h = 0;
    for (int scene : {1, 4}) {
        sim::loaner::HuntScenes room;
        room.wall_clock = [] { return 1.8e9; };
        room.stage_scene(scene);
        for (int i = 0; i < steps; ++i) {
            room.advance(1.0 / 30.0, hunt_replay_input(i));
            if (i % 100 == 99) h = sim::hash_combine(h, sim::hunt_digest(room));
        }
        h = sim::hash_combine(h, sim::hunt_digest(room));
    }
    return h;
}

#ifndef HUNT_REPLAY_NO_MAIN
int main() {
    const uint64_t d = hunt_replay_digest();
    std::printf("hunt digest %016llx (want %016llx)\n", (unsigned long long)d, (unsigned long long)HUNT_DIGEST);
    return d == HUNT_DIGEST ? 0 : 1;
}
#endif
