#pragma once
// Crew seat rules: seats per vehicle kind, the highest weapon tier of each seat, the hire and
// training prices drawn from the price table, and what crew ranks do to spread and reload.
// Seat 0 is the driver, 1..3 the extra crew; a vehicle with crew count n has seats 0..n manned.

#include <algorithm>
#include <array>

#include "sim/fleet.h"
#include "sim/kinds.h"
#include "sim/prices.h"

namespace sim::seats {

namespace FLEET = ::sim::fleet;

inline constexpr int MINIBUS = kinds::MINIBUS;

// Percent less aiming spread by crew rank 0..3.
inline constexpr std::array<int, 4> STEADY = {0, 10, 20, 30};
// Percent shorter reload after a series by crew rank 0..3.
inline constexpr std::array<int, 4> HASTE = {0, 6, 14, 24};

inline constexpr const prices::PriceTable& PRICE = prices::BY_MODEL;

// Seats including the driver. Kinds outside the fleet and the specials belong to the older
// vehicle catalogue of the models.
constexpr int capacity(int kind) {
    if (kinds::aircraft(kind)) return 0;
    const int i = fleet::index_of(kind);
    if (i >= 0) return fleet::SHAPES[size_t(i)].seats;
    switch (kind) {
        case 16: case 17: case 21: case kinds::EXCAVATOR:
            return 1;
        case 0: case 1: case 2: case 9: case MINIBUS: case 32: case 33: case 35:
        case 37: case 38: case 39: case 47: case kinds::DUMP_TRUCK:
            return 4;
        default:
            return 2;
    }
}

// The highest weapon tier of a seat, or -1 for a seat the vehicle does not have.
constexpr int limit(int kind, int seat) {
    const int cap = capacity(kind);
    if (seat < 0 || seat >= cap) return -1;
    if (kind == kinds::DUMP_TRUCK || (kind == MINIBUS && seat >= 1)) return 3;
    if (cap == 4 || (cap == 3 && seat <= 1)) return 2;
    return 3;
}

// Price of hiring extra member crew + 1; -1 when the vehicle is full, crew is negative or the
// kind has no prices.
int hire_price(int kind, int crew);

// What filling the vehicle from `crew` extra members costs; 0 when it is full, -1 when it is
// not full and the kind has no prices.
int hire_remaining(int kind, int crew);

// Price of raising a seat's crew rank from rank to rank + 1; -1 when not available.
int train_price(int rank, int kind, int seat);

// Ranks outside 0..3 are clamped.
constexpr int steady(int rank) { return STEADY[size_t(std::clamp(rank, 0, 3))]; }
constexpr double spread(int rank) { return 1.0 - steady(rank) / 100.0; }
constexpr int haste(int rank) { return HASTE[size_t(std::clamp(rank, 0, 3))]; }

}  // namespace sim::seats
