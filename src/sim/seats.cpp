#include "sim/seats.h"

namespace sim::seats {

namespace {

// The price table must fit the seat rules: one gear and one training list per seat, each gear
// list as long as the seat's limit, and one hire price per extra member the vehicle can take.
constexpr bool prices_fit_seats() {
    for (const prices::ModelPrices& row : PRICE) {
        const int cap = capacity(row.kind);
        if (cap < 1) return false;
        if (int(row.hire.size()) != cap - 1) return false;
        if (int(row.gear.size()) != cap || int(row.train.size()) != cap) return false;
        for (int s = 0; s < cap; ++s)
            if (int(row.gear[size_t(s)].size()) != limit(row.kind, s)) return false;
    }
    return true;
}
static_assert(prices_fit_seats(), "the price table disagrees with the seat rules");

constexpr bool priced(int kind) {
    for (const prices::ModelPrices& row : PRICE)
        if (row.kind == kind) return true;
    return false;
}

constexpr bool every_owned_kind_priced() {
    for (int k : fleet::IDS)
        if (!priced(k)) return false;
    return priced(MINIBUS) && priced(kinds::DUMP_TRUCK) && priced(kinds::EXCAVATOR);
}
static_assert(every_owned_kind_priced(), "every fleet car and special needs a price row");

}  // namespace

int hire_price(int kind, int crew) {
    const prices::ModelPrices* row = PRICE.find(kind);
    // crew + 1 would overflow for the largest crew value: compare against capacity - 1.
    if (row == nullptr || crew < 0 || crew >= capacity(kind) - 1) return -1;
    if (size_t(crew) >= row->hire.size()) return -1;
    return row->hire[size_t(crew)];
}

int hire_remaining(int kind, int crew) {
    int total = 0;
    for (int c = std::max(0, crew); c <= capacity(kind) - 2; ++c) {
        const int p = hire_price(kind, c);
        if (p < 0) return -1;
        total += p;
    }
    return total;
}

int train_price(int rank, int kind, int seat) {
    const prices::ModelPrices* row = PRICE.find(kind);
    if (row == nullptr || seat < 0 || seat >= capacity(kind) || rank < 0 || rank > 2) return -1;
    if (size_t(seat) >= row->train.size()) return -1;
    return row->train[size_t(seat)][size_t(rank)];
}

}  // namespace sim::seats
