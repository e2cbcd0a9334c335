// Runs a fixed list of range trials, each fired to its end and then repaired, and prints their
// digest; the native build reaches the same digest through tests/sim, and the web test compares
// the two.
#include "sim/range_trial.h"
#include "sim/modules.h"
#include "sim/rng.h"
#include "digests.h"

#include <cstdint>
#include <cstdio>

struct RangeReplayRun {
    int kind, shooter, gear, skill, count, selected, grade;
};

// Weapon against target: a machine gun, a rocket pod, a pistol pair, a rifle and the laser
// turret, against factory and grade-3 targets.
inline constexpr RangeReplayRun RANGE_REPLAY_RUNS[] = {
    {22, 14, 3, 2, 24, 0, 0}, {12, 22, 3, 3, 24, 1, 3}, {4, 4, 2, 3, 2, -1, 0},
    {6, 15, 3, 1, 24, 0, 3},  {24, 24, 3, 3, 6, -1, 0},
};

// The digest of every trial's state every 10 steps and at its end, and after its repair.
uint64_t range_replay_digest() {
    sim::RangeTrial t;
    t.scatter_seed = 20261231u;
    t.wall_clock = [] { return 1.8e9; };
    uint64_t h = 0;
    for (const RangeReplayRun& r : RANGE_REPLAY_RUNS) {
        t.grade = r.grade;
        t.start(r.kind, r.shooter, r.gear, r.skill, r.count, r.selected);
        const bool rockets = t.source.pod_code == sim::modules::ROCKET;
        for (int i = 0; i < 3600 && !t.done; ++i) {
            t.step_trial();
            if (rockets) t.after_launch(sim::RangeTrial::STEP);
            if (i % 10 == 9) h = sim::hash_combine(h, sim::trial_digest(t));
        }
        h = sim::hash_combine(h, sim::trial_digest(t));
        for (int i = 0; i < 1300 && !t.repaired; ++i) t.service();
        h = sim::hash_combine(h, sim::trial_digest(t));
    }
    return h;
}

#ifndef RANGE_REPLAY_NO_MAIN
int main() {
    const uint64_t d = range_replay_digest();
    std::printf("range digest %016llx (want %016llx)\n", (unsigned long long)d, (unsigned long long)RANGE_DIGEST);
    return d == RANGE_DIGEST ? 0 : 1;
}
#endif
