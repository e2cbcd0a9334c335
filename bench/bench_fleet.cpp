// The costs of the fleet car models: building one detailed body (the five meshes with their
// eight wheel-well cuts, done on a miss of the node's body cache), building a proxy, and
// assembling a car node and posing it once when its body and tyres are already cached.

#include <benchmark/benchmark.h>

#include "vehicles/motor.h"
#include "vehicles/motor_body.h"
#include "sim/fleet.h"

namespace {

// Arg: index into the fleet; tiers 0 or 3 for both engine and protection.
void FleetBodySkin(benchmark::State& state) {
    const int kind = sim::fleet::IDS[size_t(state.range(0))];
    const int tier = int(state.range(1));
    const art::MotorBody body(sim::fleet::get_car(kind));
    size_t triangles = 0;
    for (auto _ : state) {
        const auto meshes = body.skin(tier, tier);
        triangles = 0;
        for (const auto& m : meshes) triangles += size_t(m->surface(0).triangle_count());
        benchmark::DoNotOptimize(triangles);
    }
    state.SetLabel(body.style);
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(FleetBodySkin)->Args({0, 0})->Args({0, 3})->Args({16, 3})->Args({19, 3})->Unit(benchmark::kMillisecond);

// Every fleet body once: the cost of warming the cache for a full room of different cars.
void FleetBodiesAll(benchmark::State& state) {
    for (auto _ : state)
        for (int kind : sim::fleet::IDS) benchmark::DoNotOptimize(art::MotorBody(sim::fleet::get_car(kind)).skin(0, 0));
}
BENCHMARK(FleetBodiesAll)->Unit(benchmark::kMillisecond);

void FleetProxy(benchmark::State& state) {
    const art::MotorBody body(sim::fleet::get_car(14));
    for (auto _ : state) benchmark::DoNotOptimize(body.proxy());
}
BENCHMARK(FleetProxy)->Unit(benchmark::kMicrosecond);

void FleetNodeCached(benchmark::State& state) {
    engine::Node root;
    root.add<art::Motor>()->assemble(4, {1, 2, 3, 0});  // warms the caches
    for (auto _ : state) {
        auto* car = root.add<art::Motor>();
        car->assemble(4, {1, 2, 3, 0});
        car->drive_pose(0.016, 12, 0.3, false, 0, 0, false, 0);
        benchmark::DoNotOptimize(root.remove_child(car));
    }
}
BENCHMARK(FleetNodeCached)->Unit(benchmark::kMicrosecond);

void FleetPose(benchmark::State& state) {
    engine::Node root;
    auto* car = root.add<art::Motor>();
    car->assemble(19, {2, 2, 2, 0});
    double t = 0;
    for (auto _ : state) {
        t += 0.016;
        car->drive_pose(0.016, 20 + 3 * std::sin(t), std::sin(0.7 * t), false, std::sin(3 * t), 0, true, 0);
    }
}
BENCHMARK(FleetPose);

}  // namespace
