// Track projection and the one-time world build.
#include <benchmark/benchmark.h>

#include "alloc_count.h"
#include "sim/map.h"

namespace {

struct MapBuild : sim::Map {
    static void rebuild() {
        _bake();
        _layout();
    }
};

void BM_Project(benchmark::State& state) {
    sim::Map map;
    // Points spread around the loop and off it, so the search walks different stretches.
    sim::Vec2 points[64];
    for (int i = 0; i < 64; ++i) points[i] = sim::Map::at(i * 11.93, (i % 9 - 4) * 9.0);
    int i = 0;
    const long before = bench::allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sim::Map::project(points[i]));
        i = (i + 1) & 63;
    }
    const long made = bench::allocations() - before;
    state.counters["allocations"] = double(made);
    if (made != 0) state.SkipWithError("project allocated");
}
BENCHMARK(BM_Project);

void BM_At(benchmark::State& state) {
    sim::Map map;
    double d = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sim::Map::at(d, 3.0));
        d += 7.31;
    }
}
BENCHMARK(BM_At);

// Baking the road and laying out the town, as the first map of a process does.
void BM_BuildLayout(benchmark::State& state) {
    sim::Map map;
    for (auto _ : state) {
        MapBuild::rebuild();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildLayout)->Unit(benchmark::kMicrosecond);

// A further instance: the deep copy of the sites that every room makes.
void BM_NewInstance(benchmark::State& state) {
    sim::Map first;
    for (auto _ : state) {
        sim::Map map;
        benchmark::DoNotOptimize(map.sites.data());
    }
}
BENCHMARK(BM_NewInstance)->Unit(benchmark::kMicrosecond);

}  // namespace
