/*
 * Pins the showroom's answers for a vehicle kind: what it costs, how it is presented and how it
 * drives. Fleet kinds are checked against the sim::fleet functions they must agree with, while
 * kinds 10, 52 and 55 have no fleet record and are checked against literal numbers. Kinds with
 * nothing to sell must get fixed fallback values. The tests share no state, so they can run in any
 * order.
 */
#include "sim/showroom.h"

#include <gtest/gtest.h>

namespace {

namespace showroom = sim::showroom;

TEST(Showroom, PricesTitlesAndBays) {
    struct Case {
        int kind, price, bay;
        const char* title;
    } const cases[] = {
        {3, 3000, 0, "Пыж"},        {31, 3000, 0, "Тягач"},     {10, 6000, 3, "Микробус"},
        {52, 9000, 1, "Самосвал"},  {55, 12000, 2, "Экскаватор"}, {9, -1, 0, ""},
        {99, -1, 0, ""},
    };
    // Kinds 9 and 99 are not sold. Bay 0 is also the real bay of kinds 3 and 31, so only the price
    // of -1 or the empty title tells a missing kind apart.
    for (const Case& c : cases) {
        EXPECT_EQ(showroom::price(c.kind), c.price) << c.kind;
        EXPECT_EQ(showroom::bay(c.kind), c.bay) << c.kind;
        EXPECT_EQ(showroom::title(c.kind), c.title) << c.kind;
    }
    for (int k : showroom::MODELS) EXPECT_GT(showroom::price(k), 0) << k;
}

// The priced results fit 1 + price / 1500: 3000 gives 3 and 12000 gives 9. A price of -1 put
// through the same sum would give 1, hence the separate fallback of 3.
TEST(Showroom, WreckPay) {
    EXPECT_EQ(showroom::wreck_pay(3), 3);
    EXPECT_EQ(showroom::wreck_pay(10), 5);
    EXPECT_EQ(showroom::wreck_pay(52), 7);
    EXPECT_EQ(showroom::wreck_pay(55), 9);
    EXPECT_EQ(showroom::wreck_pay(9), 3);   // no price: 3, not 1
    EXPECT_EQ(showroom::wreck_pay(-7), 3);
}

TEST(Showroom, Entries) {
    const showroom::Entry car = showroom::entry(14);
    EXPECT_EQ(car.id, 14);
    EXPECT_EQ(car.title, "Сверчок");
    EXPECT_EQ(car.category, "багги");
    EXPECT_EQ(car.trait, "Прыжок по кнопке · Хрупкая рама");
    EXPECT_EQ(car.seats, 2);
    // Compares addresses: the entry must point at the fleet's own record, not at an equal copy.
    EXPECT_EQ(car.car, &sim::fleet::get_car(14));

    struct Case {
        int kind;
        const char *title, *category, *trait;
        int seats;
    } const specials[] = {
        {52, "Самосвал", "стройка", "ПКМ вперёд, АКС назад · Открытый кузов", 4},
        {55, "Экскаватор", "стройка", "Ковш и гранатомёт · Медленный снаряд", 1},
        {10, "Микробус", "микроавтобус", "Два ПП и автомат · Хрупкие оси", 4},
    };
    for (const Case& c : specials) {
        const showroom::Entry e = showroom::entry(c.kind);
        EXPECT_EQ(e.id, c.kind);
        EXPECT_EQ(e.title, c.title);
        EXPECT_EQ(e.category, c.category);
        EXPECT_EQ(e.trait, c.trait);
        EXPECT_EQ(e.seats, c.seats);
        EXPECT_EQ(e.car, nullptr);
    }
    const showroom::Entry none = showroom::entry(9);
    EXPECT_EQ(none.id, -1);
    EXPECT_TRUE(none.title.empty());
}

TEST(Showroom, Stats) {
    const sim::fleet::Tune fleet_car = showroom::stats(8, {2, 1, 3, 0});
    EXPECT_EQ(fleet_car.drive, sim::fleet::tune(8, {2, 1, 3, 0}).drive);
    EXPECT_EQ(fleet_car.recovery, sim::fleet::tune(8, {2, 1, 3, 0}).recovery);

    const sim::fleet::Tune bus = showroom::stats(10, {0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(bus.drive, 29.0);
    EXPECT_DOUBLE_EQ(bus.dirt, 0.69);
    EXPECT_DOUBLE_EQ(bus.mass, 1.0);
    EXPECT_DOUBLE_EQ(bus.axle, 6.2);
    EXPECT_DOUBLE_EQ(bus.frame, 7.8);
    EXPECT_DOUBLE_EQ(bus.recovery, 2.25);

    // The first level raises drive, the second axle, and the third both mass and frame, so {3, 2,
    // 1, 0} gives an axle of 9.8 + 3.2 = 13.0.
    const sim::fleet::Tune dig = showroom::stats(55, {3, 2, 1, 0});
    EXPECT_DOUBLE_EQ(dig.drive, 16.5 + 3 * 1.65);
    EXPECT_DOUBLE_EQ(dig.dirt, 0.89);
    EXPECT_DOUBLE_EQ(dig.mass, 3.0 + 0.075);
    EXPECT_DOUBLE_EQ(dig.axle, 9.8 + 2 * 1.6);
    EXPECT_DOUBLE_EQ(dig.frame, 12.0 + 1.6);

    // Level 9 counts as 3 and -4 as 0, which leaves the axle at its base of 9.8.
    const sim::fleet::Tune truck = showroom::stats(52, {9, -4, 3, 0});  // levels clamp
    EXPECT_DOUBLE_EQ(truck.drive, 20.0 + 3 * 1.65);
    EXPECT_DOUBLE_EQ(truck.axle, 9.8);
    EXPECT_DOUBLE_EQ(truck.mass, 2.15 + 3 * 0.075);
    EXPECT_DOUBLE_EQ(truck.frame, 12.0 + 3 * 1.6);
}

}  // namespace
