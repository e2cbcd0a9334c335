// Replays a scripted career room begun from a checkpoint and prints its digest; the native
// build reaches the same digest through tests/sim, and the web test compares the two.
#include "sim/career.h"
#include "sim/rng.h"
#include "digests.h"

#include <cstdint>
#include <cstdio>

// The player's scripted controls at step `i`: integer arithmetic only, the same everywhere.
sim::Input career_replay_input(int i) {
    sim::Input in;
    const int phase = (i / 45) % 7;
    in.gas = phase != 5;
    in.brake = phase == 5 && i % 3 == 0;
    in.steer = double((i / 29) % 5 - 2) / 4.0;
    in.park = i >= 2500 && i < 2600;
    return in;
}

// A checkpoint of a career some way along: rich bots buy early, one has locks running.
sim::CareerCheckpoint career_replay_saved() {
    sim::CareerCheckpoint saved;
    saved.time = 600.0;
    for (int slot : {12, 19, 25, 30, 33, 37}) {
        sim::CheckpointBot& e = saved.roster[slot];
        e.coins = 2000 + 10 * slot;
        e.total = 50;
        e.turn = slot % 4;
        e.parts = {1, 0, 0, 0};
    }
    saved.limits[0].locks[20] = 40.0;
    saved.limits[0].landings.push_back({20.0, 9});
    saved.limits[30].sites[3] = 30.0;
    return saved;
}

// The room's digest every 100th step, folded with a few bulletin values, after `steps` steps.
uint64_t career_replay_digest(int steps = 6000) {
    uint64_t h = 0;
    sim::Career room;
    room.wall_clock = [] { return 1.8e9; };
    room.begin(sim::JoinSpec{}, career_replay_saved());
    sim::Inputs inputs;
    for (int i = 0; i < steps; ++i) {
        inputs[0] = career_replay_input(i);
        room.step(1.0 / 30.0, inputs);
        if (room.changed) room.changed = false;
        if (i % 100 != 99) continue;
        h = sim::hash_combine(h, sim::career_digest(room));
        const sim::CareerBulletin b = room.bulletin();
        for (const auto& r : b.ranks)
            for (int v : r) h = sim::hash_combine(h, uint64_t(int64_t(v)));
        h = sim::hash_combine(h, uint64_t(int64_t(b.left * 1000 + b.damage_left * 10 + b.purchases)));
    }
    return sim::hash_combine(h, sim::career_digest(room));
}

#ifndef CAREER_REPLAY_NO_MAIN
int main() {
    const uint64_t d = career_replay_digest();
    std::printf("career digest %016llx (want %016llx)\n", (unsigned long long)d, (unsigned long long)CAREER_DIGEST);
    return d == CAREER_DIGEST ? 0 : 1;
}
#endif
