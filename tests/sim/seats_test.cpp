/*
 * Pins seat counts, per-seat limits and prices to fixed numbers. The price table's shape is
 * checked against the capacity and limit functions, so a change to a seat rule must be matched in
 * the table. Later tests go through the lookup calls, which answer -1 for a kind, seat or step
 * they cannot serve.
 */
#include "sim/seats.h"

#include <gtest/gtest.h>

#include <limits>

#include "sim/prices.h"

namespace {

namespace seats = sim::seats;
using sim::prices::BY_MODEL;

TEST(Seats, Capacity) {
    struct Case {
        int kind, want;
    } const cases[] = {{24, 1}, {55, 1}, {16, 1}, {17, 1}, {21, 1}, {12, 3}, {20, 3}, {30, 3},
                       {10, 4}, {52, 4}, {9, 4},  {0, 4},  {47, 4}, {4, 4},  {3, 2},  {11, 2},
                       {99, 2}, {100, 0}, {104, 0}};
    for (const Case& c : cases) EXPECT_EQ(seats::capacity(c.kind), c.want) << c.kind;
    // Ties the seat rule to the count stored in the fleet data, so changing one without the other
    // fails here.
    for (int k : sim::fleet::IDS) EXPECT_EQ(seats::capacity(k), sim::fleet::get_car(k).seats) << k;
}

TEST(Seats, Limit) {
    // Seats count from 0: kind 3 has two, so seat 2 gives -1, and kind 104 has none, so even seat
    // 0 does.
    struct Case {
        int kind, seat, want;
    } const cases[] = {
        {4, 0, 2},  {4, 3, 2},  {12, 0, 2}, {12, 1, 2}, {12, 2, 3}, {3, 0, 3},  {3, 1, 3},
        {10, 0, 2}, {10, 1, 3}, {10, 2, 3}, {10, 3, 3}, {52, 0, 3}, {52, 3, 3}, {24, 0, 3},
        {55, 0, 3}, {24, 1, -1}, {3, 2, -1}, {4, 4, -1}, {4, -1, -1}, {104, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(seats::limit(c.kind, c.seat), c.want) << c.kind << "/" << c.seat;
}

// The price table carries a row per ownable kind with lists shaped by the seat rules (also
// checked at compile time); spot values guard against a shifted column.
TEST(Seats, PriceTableRows) {
    EXPECT_EQ(BY_MODEL.size(), 23u);
    EXPECT_EQ(BY_MODEL.find(11), nullptr);
    const auto* coupe = BY_MODEL.find(3);
    // ASSERT ends the test on a missing row, before the pointer is dereferenced.
    ASSERT_NE(coupe, nullptr);
    EXPECT_EQ(coupe->part[0][2], 1610);
    EXPECT_EQ(coupe->part[1][0], 230);
    EXPECT_EQ(coupe->gear[1][2], 2560);
    EXPECT_EQ(coupe->train[1][1], 240);
    const auto* dig = BY_MODEL.find(55);
    ASSERT_NE(dig, nullptr);
    EXPECT_TRUE(dig->hire.empty());
    EXPECT_EQ(dig->gear[0][2], 2850);
    EXPECT_EQ(dig->train[0][2], 1060);
    // A hire list is one shorter than the seat count: four seats need three prices, one seat an
    // empty list.
    for (const auto& row : BY_MODEL) {
        EXPECT_EQ(int(row.hire.size()), seats::capacity(row.kind) - 1) << row.kind;
        for (int s = 0; s < seats::capacity(row.kind); ++s)
            EXPECT_EQ(int(row.gear[size_t(s)].size()), seats::limit(row.kind, s)) << row.kind;
    }
    // Comparing addresses proves both names refer to one table, not to equal copies.
    EXPECT_EQ(&seats::PRICE, &BY_MODEL);
}

TEST(Seats, HirePrices) {
    EXPECT_EQ(seats::hire_price(4, 0), 310);
    EXPECT_EQ(seats::hire_price(4, 2), 1240);
    EXPECT_EQ(seats::hire_price(4, 3), -1);
    EXPECT_EQ(seats::hire_price(4, -1), -1);
    EXPECT_EQ(seats::hire_price(24, 0), -1);
    EXPECT_EQ(seats::hire_price(12, 1), 970);
    EXPECT_EQ(seats::hire_price(12, 2), -1);
    EXPECT_EQ(seats::hire_price(9, 0), -1);  // seats, but no prices
    EXPECT_EQ(seats::hire_price(4, std::numeric_limits<int>::max()), -1);

    // Sums the prices from the given index to the end; a negative index counts as 0, and an index
    // past the last price leaves 0. A kind without prices gives -1 instead.
    EXPECT_EQ(seats::hire_remaining(4, 1), 710 + 1240);
    EXPECT_EQ(seats::hire_remaining(4, 0), 310 + 710 + 1240);
    EXPECT_EQ(seats::hire_remaining(4, -3), 310 + 710 + 1240);
    EXPECT_EQ(seats::hire_remaining(4, 3), 0);
    EXPECT_EQ(seats::hire_remaining(24, 0), 0);
    EXPECT_EQ(seats::hire_remaining(9, 0), -1);
}

TEST(Seats, TrainPrices) {
    EXPECT_EQ(seats::train_price(0, 3, 0), 160);
    EXPECT_EQ(seats::train_price(2, 3, 1), 880);
    EXPECT_EQ(seats::train_price(1, 52, 3), 170);
    EXPECT_EQ(seats::train_price(2, 10, 0), 370);
    // Steps run from 0 to 2, so step 3 fails for every priced kind, whether or not the seat
    // exists.
    for (const auto& row : BY_MODEL)
        for (int s = 0; s < 4; ++s) EXPECT_EQ(seats::train_price(3, row.kind, s), -1);
    EXPECT_EQ(seats::train_price(-1, 3, 0), -1);
    EXPECT_EQ(seats::train_price(0, 3, 2), -1);   // a two-seater has no seat 2
    EXPECT_EQ(seats::train_price(0, 3, -1), -1);
    EXPECT_EQ(seats::train_price(0, 9, 0), -1);
}

TEST(Seats, RanksClamp) {
    // Ranks below 0 act as 0 and high ranks stop at a ceiling, so rank 7 gives 30.
    EXPECT_EQ(seats::steady(0), 0);
    EXPECT_EQ(seats::steady(2), 20);
    EXPECT_EQ(seats::steady(7), 30);
    EXPECT_EQ(seats::haste(-1), 0);
    EXPECT_EQ(seats::haste(3), 24);
    EXPECT_DOUBLE_EQ(seats::spread(1), 0.9);
    EXPECT_DOUBLE_EQ(seats::spread(9), 0.7);
}

}  // namespace
