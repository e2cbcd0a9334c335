// The step of a full plain room with every bot driving: time per step, and heap allocations
// per step, every form counted (see alloc_count.h; a steady step should make none).
// KORVETH_ROOM_TRACE=FILE writes the call stack of every allocation of the last run's timed
// steps to FILE, a line each tagged with its step (see bench::trace_write).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

#include "alloc_count.h"
#include "sim/career.h"
#include "sim/shared_career.h"
#include "sim/hunt_drive.h"
#include "sim/pods.h"
#include "sim/room.h"
#include "sim/seats.h"

namespace {

// Steps before timing: the first respawn of a wrecked car sizes its scratch lists.
constexpr int WARM_UP = 30000;

// The allocations of the timed steps: opened after the warm-up, reported as allocs_per_step.
struct Allocations {
    const char* trace_file = std::getenv("KORVETH_ROOM_TRACE");
    long long before = 0;
    long long steps = 0;

    Allocations() {
        if (trace_file && *trace_file) {
            bench::trace_start();
            bench::trace_truncate(0);  // the warm-up's (this run's and the runs' before)
        } else {
            trace_file = nullptr;
        }
        before = bench::allocations();
    }
    // Called after each timed step.
    void step() {
        ++steps;
        if (trace_file) bench::trace_tag(steps);
    }
    void report(benchmark::State& state) const {
        const long long made = bench::allocations() - before;
        const bool traced = !trace_file || bench::trace_write(trace_file);  // before the counter's own
        state.counters["allocs_per_step"] = steps ? double(made) / double(steps) : 0.0;
        if (!traced) state.SkipWithError("cannot write the allocation trace");
    }
};

// Warms the room up with `step`, then times it, counting the heap allocations of a step.
template <class Step>
void measure_steps(benchmark::State& state, Step&& step) {
    for (int k = 0; k < WARM_UP; ++k) step();
    Allocations made;
    for (auto _ : state) {
        step();
        made.step();
    }
    made.report(state);
}

void BM_RoomStep(benchmark::State& state) {
    sim::Room room;
    room.scatter_seed = 99;
    sim::Inputs inputs{};
    // Warm up past the start and the first wrecks' respawns, so every cell and list has
    // reached its working size.
    for (int i = 0; i < WARM_UP; ++i) room.step(1.0 / 30.0, inputs);
    Allocations made;
    for (auto _ : state) {
        room.step(1.0 / 30.0, inputs);
        made.step();
        benchmark::DoNotOptimize(room.cars.data());
    }
    made.report(state);
}
BENCHMARK(BM_RoomStep);

// Steps a room whose inputs `feed` writes before every step: warmed up first, then timed,
// counting the heap allocations of the timed steps.
template <class Feed>
void fed_steps(benchmark::State& state, sim::Room& room, sim::Inputs& inputs, Feed&& feed) {
    for (int k = 0; k < WARM_UP; ++k) {
        feed();
        room.step(1.0 / 30.0, inputs);
    }
    Allocations made;
    for (auto _ : state) {
        feed();
        room.step(1.0 / 30.0, inputs);
        made.step();
    }
    made.report(state);
}

// Scripted laps of players 0..3 at step i.
void drive_laps(sim::Inputs& inputs, long long i) {
    for (int s = 0; s < 4; ++s) {
        sim::Input in;
        in.gas = (i / 90 + s) % 7 != 0;
        in.steer = double((i / 23 + s) % 5 - 2) / 2.0;
        inputs[size_t(s)] = in;
    }
}

// The same room with four players driving scripted laps.
void BM_RoomStepWithPlayers(benchmark::State& state) {
    sim::Room room;
    room.scatter_seed = 99;
    for (int s = 0; s < 4; ++s) room.join(s, {});
    sim::Inputs inputs{};
    long long i = 0;
    fed_steps(state, room, inputs, [&] { drive_laps(inputs, i++); });
}
BENCHMARK(BM_RoomStepWithPlayers);

// A full plain room: eight players driving, four walking and firing on foot, and the six
// soldiers of the room out on patrol.
void BM_FullRoomWithPeopleOnFoot(benchmark::State& state) {
    sim::Room room;
    room.scatter_seed = 99;
    sim::JoinSpec on_foot;
    on_foot.drop = true;
    for (int s = 0; s < sim::Room::DRIVERS; ++s) room.join(s, s < 8 ? sim::JoinSpec{} : on_foot);
    sim::Inputs inputs{};
    long long i = 0;
    auto feed = [&] {
        for (int s = 0; s < sim::Room::DRIVERS; ++s) {
            sim::Input in;
            in.gas = (i / 90 + s) % 7 != 0;
            in.steer = double((i / 23 + s) % 5 - 2) / 2.0;
            if (s >= 8) {
                in.manual = s % 2 == 0;
                in.aim = double((i + 37 * s) % 628) / 100.0 - 3.14;
                in.fire = (i + s) % 9 == 0;
            }
            inputs[size_t(s)] = in;
        }
        ++i;
    };
    fed_steps(state, room, inputs, feed);
}
BENCHMARK(BM_FullRoomWithPeopleOnFoot);

// A full plain room in a fire fight: every crew seat of every bot manned and armed with the
// best gun its seat takes (roof pods fitted), the soldiers on foot made troopers, and four
// players driving with their crews firing too.
void BM_RoomFireFight(benchmark::State& state) {
    sim::Room room;
    room.scatter_seed = 99;
    for (sim::Car& c : room.cars) {
        if (c.air || c.slot < sim::Room::DRIVERS) continue;
        if (c.walk || c.slot >= sim::Room::FIRST_FOOT) {
            c.trooper = true;
            c.tubes = 4;
            continue;
        }
        c.crew = std::max(0, c.seats - 1);
        for (int i = 0; i <= c.crew; ++i) c.loadout[size_t(i)] = std::max(0, sim::seats::limit(c.kind, i));
        sim::pods::equip(c);
    }
    static constexpr int KINDS[4] = {24, 22, 52, 10};
    for (int s = 0; s < 4; ++s) {
        sim::JoinSpec spec;
        spec.kind = KINDS[s];
        spec.levels = {3, 3, 3, 3};
        spec.crew = 3;
        spec.loadout = {3, 3, 3, 3};
        room.join(s, spec);
    }
    sim::Inputs inputs{};
    long long i = 0;
    auto step = [&] {
        drive_laps(inputs, i++);
        room.step(1.0 / 30.0, inputs);
    };
    for (int k = 0; k < WARM_UP; ++k) step();
    Allocations made;
    long long fired = 0;
    for (auto _ : state) {
        const int next = room._next_shot;
        step();
        fired += (room._next_shot - next + 65536) % 65536;
        made.step();
    }
    made.report(state);
    state.counters["shots_per_step"] = made.steps ? double(fired) / double(made.steps) : 0.0;
}
BENCHMARK(BM_RoomFireFight);

// The free hunt scene: the full cast plus the hunt's elections, tags and channels, with the
// player driving scripted laps.
void BM_HuntStep(benchmark::State& state) {
    sim::HuntDrive room;
    room.stage_scene(4);
    long long i = 0;
    auto next = [&] {
        sim::Input in;
        in.gas = (i / 90) % 7 != 0;
        in.steer = double((i / 23) % 5 - 2) / 2.0;
        ++i;
        return in;
    };
    measure_steps(state, [&] { room.advance(1.0 / 30.0, next()); });
}
BENCHMARK(BM_HuntStep);

// The same bot room in a fire fight: two bots a step fire along their heading (bullets, bursts
// and rockets of every kind), so about 70 shots are in the air, bursting on cars, walls and the
// ground. Crew fire is not driven here; the shots are made as the crew's guns would make them.
void BM_RoomStepUnderFire(benchmark::State& state) {
    sim::Room room;
    room.scatter_seed = 99;
    sim::Inputs inputs{};
    long long i = 0;
    auto fire = [&] {
        for (int k = 0; k < 2 && room.shots.size() < 84; ++k, ++i) {
            const sim::Car& c = room.cars[size_t(12 + i % 24)];
            if (c.park || !c.started || c.core == 3) continue;
            sim::Pulse p;
            p.owner = c.slot;
            p.serial = c.serial;
            p.dir = sim::Room::forward(c.yaw + double(i % 7 - 3) * 0.05);
            p.pos = c.pos + p.dir * (c.half_length + 0.6);
            p.z = c.z + 1.0;
            p.life = 1.15;
            p.power = 6.0;
            p.mode = int(i % 2);
            if (i % 5 == 4) {
                p.module = 4;  // a rocket: from the rack of kind 12, 22 or 55 in turn
                p.rack_kind = i % 15 == 4 ? 12 : i % 15 == 9 ? 22 : 55;
                p.distance = 0.0;
                p.span = 30.0;
                p.travel_pitch = 0.05;
                p.life = 2.0;
            }
            room.shots.push_back(p);
        }
    };
    for (int k = 0; k < WARM_UP; ++k) {
        fire();
        room.step(1.0 / 30.0, inputs);
    }
    Allocations made;
    double shots = 0;
    for (auto _ : state) {
        fire();
        room.step(1.0 / 30.0, inputs);
        shots += double(room.shots.size());
        made.step();
    }
    made.report(state);
    state.counters["shots_in_air"] = made.steps ? shots / double(made.steps) : 0.0;
}
BENCHMARK(BM_RoomStepUnderFire);

// The private career room begun from a checkpoint whose roster entries carry only the garage
// (kit, crew, parts, skills): 30 earning bots, purchases, stunts and the body lean of every car.
void BM_CareerStep(benchmark::State& state) {
    sim::Career room;
    sim::CareerCheckpoint saved;
    for (int slot = sim::Career::FIRST_BOT; slot <= sim::Career::LAST_BOT; ++slot) {
        sim::CheckpointBot& e = saved.roster[slot];
        e.kit = {0, 1, 0, 0};
        e.crew = 1;
        e.parts = {1, 1, 0, 0};
        e.skills = {1, 0, 0, 0};
    }
    room.begin(sim::JoinSpec{}, saved);
    sim::Inputs inputs;
    long long i = 0;
    auto next = [&] {
        sim::Input in;
        in.gas = (i / 90) % 7 != 0;
        in.brake = (i / 90) % 7 == 0;
        in.steer = double((i / 23) % 5 - 2) / 2.0;
        ++i;
        inputs[0] = in;
        return inputs;
    };
    for (int k = 0; k < WARM_UP; ++k) room.step(1.0 / 30.0, next());
    Allocations made;
    for (auto _ : state) {
        room.step(1.0 / 30.0, next());
        room.changed = false;
        made.step();
    }
    made.report(state);
}
BENCHMARK(BM_CareerStep);

// The shared career room with twelve players driving among the bots of the other seats.
void BM_SharedCareerStep(benchmark::State& state) {
    sim::SharedCareer room;
    constexpr int PLAYERS = 12;
    for (int s = 0; s < PLAYERS; ++s) {
        sim::JoinSpec spec;
        spec.reward_id = "bench-" + std::to_string(s);
        room.join(s * 3, spec);
    }
    sim::Inputs inputs;
    long long i = 0;
    auto next = [&] {
        for (int s = 0; s < PLAYERS; ++s) {
            sim::Input in;
            in.gas = ((i + 13 * s) / 90) % 7 != 0;
            in.brake = !in.gas;
            in.steer = double(((i + 7 * s) / 23) % 5 - 2) / 2.0;
            inputs[size_t(s * 3)] = in;
        }
        ++i;
        return inputs;
    };
    measure_steps(state, [&] { room.step(1.0 / 30.0, next()); });
}
BENCHMARK(BM_SharedCareerStep);

}  // namespace
