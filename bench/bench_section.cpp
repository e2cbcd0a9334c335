// Segment casts against the town's buildings, looked up through a 20-m grid as the room does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "sim/map.h"
#include "sim/math.h"
#include "sim/rng.h"
#include "sim/section.h"

namespace {

using sim::Vec2;

constexpr double TILE = 20.0;

// Cells listing, in id order, the sites whose reach + 8 m touches them.
struct Grid {
    std::map<std::pair<int, int>, std::vector<int>> cells;
    std::vector<int> none;

    explicit Grid(const std::vector<sim::Site>& sites) {
        for (int id = 0; id < int(sites.size()); ++id) {
            const sim::Site& h = sites[size_t(id)];
            const double reach = std::max(h.radius, sim::section::half(h).length()) + 8.0;
            const int x0 = int(std::floor((h.pos.x - reach) / TILE)), x1 = int(std::floor((h.pos.x + reach) / TILE));
            const int y0 = int(std::floor((h.pos.y - reach) / TILE)), y1 = int(std::floor((h.pos.y + reach) / TILE));
            for (int cx = x0; cx <= x1; ++cx)
                for (int cy = y0; cy <= y1; ++cy) {
                    const double nx = std::clamp(h.pos.x, cx * TILE, cx * TILE + TILE);
                    const double ny = std::clamp(h.pos.y, cy * TILE, cy * TILE + TILE);
                    if ((Vec2{nx, ny} - h.pos).length_sq() <= reach * reach) cells[{cx, cy}].push_back(id);
                }
        }
    }
    const std::vector<int>& near(Vec2 p) const {
        const auto it = cells.find({int(std::floor(p.x / TILE)), int(std::floor(p.y / TILE))});
        return it == cells.end() ? none : it->second;
    }
};

struct Segment {
    Vec2 from, to;
    double height;
    const std::vector<int>* listed;
};

// The first building listed in the start's cell that the segment hits, as a shot's step does.
int first_hit(const std::vector<sim::Site>& sites, int buildings, const Segment& s) {
    for (int id : *s.listed) {
        if (id >= buildings) break;  // trees follow the buildings
        const int hit = sim::section::trace(sites[size_t(id)], s.from, s.to, s.height);
        if (hit >= 0) return hit;
    }
    return -1;
}

// Bullet-sized steps (3 m) around every building, at chest height; `want_hits` picks those
// that hit something, or those that miss every building listed in their cell.
std::vector<Segment> steps(const sim::Map& map, const Grid& grid, bool want_hits) {
    sim::Rng rng(77);
    std::vector<Segment> out;
    const int buildings = sim::Map::buildings;
    while (out.size() < 4096) {
        const sim::Site& h = map.sites[size_t(rng.range(0, buildings - 1))];
        const Vec2 from = h.pos + Vec2{rng.uniform(-14.0, 14.0), rng.uniform(-14.0, 14.0)};
        const double a = rng.uniform(0.0, sim::math::TAU);
        Segment s{from, from + Vec2{sim::math::cos(a), sim::math::sin(a)} * 3.0, rng.uniform(0.3, 7.0), &grid.near(from)};
        if (s.listed->empty()) continue;
        if ((first_hit(map.sites, buildings, s) >= 0) == want_hits) out.push_back(s);
    }
    return out;
}

void run(benchmark::State& state, bool want_hits) {
    const sim::Map map;
    const Grid grid(map.sites);
    const std::vector<Segment> set = steps(map, grid, want_hits);
    double listed = 0;
    for (const Segment& s : set) listed += double(s.listed->size());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(first_hit(map.sites, sim::Map::buildings, set[i]));
        i = (i + 1) & (set.size() - 1);
    }
    state.counters["sites_listed"] = listed / double(set.size());
}

// A step near buildings that misses every one listed in its cell: the cheap rejections.
void BM_CastMissesEverything(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_CastMissesEverything);

// A step that meets a wall, roof, slab or blade.
void BM_CastHits(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_CastHits);

// One cast that reaches the mill's rotor test (tower, hub and four blades).
void BM_CastMillRotor(benchmark::State& state) {
    const sim::Map map;
    const sim::Site& mill = map.sites[size_t(sim::Map::mills[0])];
    const Vec2 hub = sim::section::world_point(mill, {0.0, 1.23 * sim::section::half(mill).x});
    const Vec2 across = sim::section::world_point(mill, {6.0, 1.23 * sim::section::half(mill).x}) - hub;
    for (auto _ : state)
        benchmark::DoNotOptimize(sim::section::cast(mill, hub - across, hub + across, 11.0));
}
BENCHMARK(BM_CastMillRotor);

}  // namespace
