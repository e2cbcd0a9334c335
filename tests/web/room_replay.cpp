// Replays a scripted room for 10,000 steps and prints its digest; the native build reaches the
// same digest through tests/sim, and the web test compares the two.
#include "sim/room.h"
#include "sim/rng.h"
#include "digests.h"

#include <cstdint>
#include <cstdio>

// The scripted controls of player slot `slot` at step `i`: only integer arithmetic, so the
// script itself is the same everywhere.
sim::Input room_replay_input(int slot, int i) {
    sim::Input in;
    const int phase = (i / 45 + slot * 3) % 8;
    in.gas = phase != 5 && phase != 6;
    in.brake = phase == 5 || (phase == 6 && i % 3 == 0);
    in.steer = double((i / 17 + slot) % 9 - 4) / 4.0;
    in.jump = slot == 1 && i % 50 == 0;
    in.park = slot == 5 && i >= 3000 && i < 3300;
    return in;
}

// The room's digest after the script, folded with the digest of every 100th step.
uint64_t room_replay_digest(int steps = 10000) {
    sim::Room room;
    room.scatter_seed = 20261231u;
    room.wall_clock = [] { return 1.8e9; };

    sim::JoinSpec a;
    a.kind = 4;
    a.levels = {2, 1, 3, 1};
    a.crew = 2;
    a.mission = 4;
    room.join(0, a);
    sim::JoinSpec b;
    b.kind = 14;
    room.join(1, b);
    sim::JoinSpec c;
    c.kind = 10;
    c.mission = 2;
    c.sites = {{3, 1.8e9 + 40}};
    room.join(5, c);

    uint64_t h = 0;
    sim::Inputs inputs{};
    for (int i = 0; i < steps; ++i) {
        if (i == 6000) room.leave(1);
        if (i == 7000) room.join(1, a);
        for (int slot : {0, 1, 5}) inputs[size_t(slot)] = room_replay_input(slot, i);
        room.step(1.0 / 30.0, inputs);
        if (i % 100 == 99) h = sim::hash_combine(h, sim::room_digest(room));
    }
    return sim::hash_combine(h, sim::room_digest(room));
}

#ifndef ROOM_REPLAY_NO_MAIN
int main() {
    const uint64_t d = room_replay_digest();
    std::printf("room digest %016llx (want %016llx)\n", (unsigned long long)d, (unsigned long long)ROOM_DIGEST);
    return d == ROOM_DIGEST ? 0 : 1;
}
#endif
