#include "sim/armory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/clock.h"
#include "sim/seats.h"

namespace sim::armory {

namespace {

// Base power and the damage per second over whole magazines of the tier-0, 1, 2 pistols.
constexpr std::array<double, 3> BASE_POWER = {8.4, 9.7, 11.2};
constexpr std::array<double, 3> BUDGET = {7.18, 9.8, 13.55};

constexpr int max_kind() {
    int k = 0;
    for (const Branch& b : PATHS) k = std::max(k, b.kind);
    return k;
}
constexpr int SHELF_SIZE = (max_kind() + 1) * 40;

constexpr int grip_index(std::string_view form) {
    for (size_t i = 0; i < GRIPS.size(); ++i)
        if (GRIPS[i].form == form) return int(i);
    return -1;
}

// Every seat of a crewed kind has exactly one branch, seats in order, each with a known grip;
// every long gun sits on such a seat. So no two items share an index and none is missing.
constexpr bool paths_fit_seats() {
    for (size_t i = 0; i < PATHS.size(); ++i) {
        const Branch& b = PATHS[i];
        if (grip_index(b.form) < 0) return false;
        const bool first = i == 0 || PATHS[i - 1].kind != b.kind;
        if (first ? b.seat != 0 : b.seat != PATHS[i - 1].seat + 1) return false;
        const bool last = i + 1 == PATHS.size() || PATHS[i + 1].kind != b.kind;
        if (last && b.seat + 1 != seats::capacity(b.kind)) return false;
        for (size_t j = 0; j < i; ++j)
            if (PATHS[j].kind == b.kind && PATHS[j].seat == b.seat) return false;
    }
    return true;
}
static_assert(paths_fit_seats(), "one pistol branch per seat of every crewed kind");

constexpr bool long_guns_on_seats() {
    for (const LongGun& g : LONG) {
        bool found = false;
        for (const Branch& b : PATHS) found = found || b.kind * 10 + b.seat == g.key;
        if (!found) return false;
    }
    return true;
}
static_assert(long_guns_on_seats(), "every long gun belongs to a seat with pistols");

double handling(int key) {
    for (const Handling& h : HANDLING)
        if (h.key == key) return h.factor;
    return 1.0;
}

// Nearest multiple of 0.01, halves upward (the values are positive).
double cents(double x) { return std::floor(x * 100.0 + 0.5) / 100.0; }

Item pistol(const Branch& b, int tier) {
    const int key = b.kind * 10 + b.seat;
    const Grip& g = GRIPS[size_t(grip_index(b.form))];
    const int tune = (key * 7 + 3) % 11 - 5;  // each seat's own small variation, -5..5
    const int n = b.magazine[size_t(tier)];
    const double h = handling(key);

    Item it;
    it.name = b.title[size_t(tier)];
    it.form = b.form;
    it.finish = key % 7;
    it.count = n;
    it.power = cents(BASE_POWER[size_t(tier)] * g.power * (1.0 + 0.009 * tune));
    it.reload = cents(g.reload * (1.0 - 0.013 * tune) / h);
    // The gap at which whole magazines deliver the tier's damage per second, in whole ticks.
    const double budget = BUDGET[size_t(tier)] * (1.0 + 0.009 * tune + 0.003 * (n - 10));
    const double ticks = std::round(TICK_RATE * (it.power * n / budget - it.reload) / (n - 1));
    it.gap = std::max(3.0, ticks) / TICK_RATE;
    it.spread = g.spread * (1.0 - 0.012 * tune) * h;
    it.pitch = g.pitch - 0.01 * tier - 0.008 * tune;
    it.kick = g.kick + 0.017 * tune;
    return it;
}

const std::vector<Item>& shelf() {
    static const std::vector<Item> items = [] {
        std::vector<Item> all(static_cast<size_t>(SHELF_SIZE));
        for (const Branch& b : PATHS) {
            const int key = b.kind * 10 + b.seat;
            for (int t = 0; t < 3; ++t) all[size_t(key * 4 + t)] = pistol(b, t);
        }
        for (const LongGun& g : LONG) {
            Item it;
            it.name = g.name;
            it.form = g.form;
            it.finish = g.key % 7;
            it.power = g.power;
            it.gap = g.gap;
            it.count = g.count;
            it.reload = g.reload;
            it.spread = g.spread;
            it.pitch = g.pitch;
            it.kick = g.kick;
            all[size_t(g.key * 4 + 3)] = it;
        }
        return all;
    }();
    return items;
}

}  // namespace

const Item& get_item(int kind, int seat, int tier) {
    static const Item empty;
    if (kind < 0 || seat < 0 || seat > 3 || tier < 0 || tier > 3) return empty;
    const int64_t index = (int64_t(kind) * 10 + seat) * 4 + tier;
    const std::vector<Item>& items = shelf();
    if (index >= int64_t(items.size())) return empty;
    return items[size_t(index)];
}

}  // namespace sim::armory
