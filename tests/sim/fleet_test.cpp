/*
 * Pins down the fleet's car data, how upgrade levels turn a kind's base stats into a tune, and the
 * Russian texts that describe those upgrades. Kinds come from fleet::IDS, and levels are given in
 * the order engine, tires, frame, driver. The tune checks start at stock, go on to full and
 * partial levels, and end with levels and kinds outside the range. The text checks then expect the
 * same gains rounded for display, so changing a curve or a base stat shifts both groups.
 */
#include "sim/fleet.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

namespace fleet = sim::fleet;

TEST(Fleet, MembershipAndJump) {
    for (int k : fleet::IDS) EXPECT_TRUE(fleet::has(k)) << k;
    for (int k : {-1, 0, 1, 2, 9, 10, 11, 16, 21, 32, 52, 55, 99, 100}) EXPECT_FALSE(fleet::has(k)) << k;
    // The sweep runs past both ends of the listed kinds, so a negative or large number must also
    // answer false without failing.
    for (int k = -5; k < 120; ++k) EXPECT_EQ(fleet::can_jump(k), k == 14) << k;
}

TEST(Fleet, SpecIsBuiltOnceAndReadOnly) {
    const fleet::FleetSpec& a = fleet::get_car(3);
    // Equal addresses show that both calls answer the same object, so callers may hold the
    // reference across calls.
    EXPECT_EQ(&a, &fleet::get_car(3));
    static_assert(std::is_const_v<std::remove_reference_t<decltype(fleet::get_car(3))>>);
    EXPECT_EQ(a.id, 3);
    EXPECT_EQ(a.title, "Пыж");
    EXPECT_EQ(a.style, "coupe");
    EXPECT_EQ(a.cabin, "tight");
    EXPECT_EQ(a.paint, 0xff6540u);
    EXPECT_EQ(a.trait, "Резвый старт · Хрупкий нос");
    EXPECT_DOUBLE_EQ(a.axle_z, 1.18);

    const fleet::FleetSpec& t = fleet::get_car(31);
    EXPECT_EQ(t.title, "Тягач");
    EXPECT_EQ(t.seats, 2);
    EXPECT_DOUBLE_EQ(t.front, -1.03);
    EXPECT_EQ(t.trait, "Мощный таран · Медленно чинится");

    // An unknown kind still answers a usable reference, marked by id -1 and an empty title, so
    // callers must test for that instead of expecting a failure.
    EXPECT_EQ(fleet::get_car(10).id, -1);
    EXPECT_TRUE(fleet::get_car(99).title.empty());
}

TEST(Fleet, StockLevelsGiveBaseValues) {
    for (size_t i = 0; i < fleet::IDS.size(); ++i) {
        // STATS runs parallel to IDS: entry i of one belongs to entry i of the other, so both must
        // be reordered together.
        const fleet::Stats& b = fleet::STATS[i];
        for (int driver = 0; driver <= 3; ++driver) {
            const fleet::Tune t = fleet::tune(fleet::IDS[i], {0, 0, 0, driver});
            // The comparison is exact, so level 0 must leave the base value untouched, without
            // even a rounding error, whatever the driver level.
            EXPECT_EQ(t.mass, b.mass);
            EXPECT_EQ(t.drive, b.drive);
            EXPECT_EQ(t.axle, b.axle);
            EXPECT_EQ(t.frame, b.frame);
            EXPECT_EQ(t.dirt, b.dirt);
            EXPECT_EQ(t.grip, b.grip);
            EXPECT_EQ(t.turn, b.turn);
            EXPECT_EQ(t.accel, b.accel);
            EXPECT_EQ(t.nose, b.nose);
            EXPECT_EQ(t.tail, b.tail);
            EXPECT_EQ(t.recovery, b.recovery);
        }
    }
}

TEST(Fleet, FullUpgradesAddTheWholeGain) {
    const fleet::Tune t = fleet::tune(3, {3, 3, 3, 0});
    EXPECT_DOUBLE_EQ(t.drive, 35.8);
    EXPECT_DOUBLE_EQ(t.axle, 9.5);
    EXPECT_DOUBLE_EQ(t.frame, 11.6);
    EXPECT_DOUBLE_EQ(t.mass, 1.06);
    // Drive, axle and frame grow by an added amount, while accel, grip and the other factors are
    // multiplied: base 1.07 times a full gain of 1.22.
    EXPECT_DOUBLE_EQ(t.accel, 1.07 * 1.22);
    EXPECT_DOUBLE_EQ(t.grip, 1.05 * 1.11);
    EXPECT_DOUBLE_EQ(t.turn, 1.06 * 1.04);
    EXPECT_DOUBLE_EQ(t.dirt, 0.69);
    EXPECT_DOUBLE_EQ(t.nose, 0.92 * 1.08);
    EXPECT_DOUBLE_EQ(t.tail, 1.05 * 1.03);
    EXPECT_DOUBLE_EQ(t.recovery, 2.05 * 0.82);
}

// Each pack follows its own curve: the family row for the engine, +2 for tires, +4 for frame.
TEST(Fleet, PartsFollowDifferentCurves) {
    // Kind 4 is family 1: engine row 1, tires row 3, frame row 5.
    const fleet::Tune t = fleet::tune(4, {1, 2, 1, 0});
    // Level 1 of row 1 gives 0.26 of the full 5.0 gain, so drive is 28.0 + 1.3 = 29.3. The tires
    // of kind 24 below reach the same 0.26 through the same row.
    EXPECT_DOUBLE_EQ(t.drive, 28.0 + 0.26 * 5.0);
    EXPECT_DOUBLE_EQ(t.axle, 6.5 + 0.57 * 4.5);
    EXPECT_DOUBLE_EQ(t.frame, 8.2 + 0.23 * 5.2);
    // Kind 24 is family 5: tires wrap to row 1, frame to row 3.
    const fleet::Tune s = fleet::tune(24, {2, 1, 2, 0});
    // The rows wrap at six: family 5 plus 2 is 7, which becomes row 1, and plus 4 is 9, which
    // becomes row 3.
    EXPECT_DOUBLE_EQ(s.drive, 33.0 + 0.55 * 7.2);
    EXPECT_DOUBLE_EQ(s.axle, 5.3 + 0.26 * 2.9);
    EXPECT_DOUBLE_EQ(s.frame, 5.7 + 0.57 * 3.6);
}

TEST(Fleet, DirtNeverPassesOne) {
    for (int k : fleet::IDS)
        for (int l = 0; l <= 3; ++l) EXPECT_LE(fleet::tune(k, {0, l, 0, 0}).dirt, 1.0) << k;
    // These kinds reach the cap exactly at full tires, which shows that the limit is really
    // applied.
    for (int k : {7, 14, 28}) EXPECT_DOUBLE_EQ(fleet::tune(k, {0, 3, 0, 0}).dirt, 1.0) << k;
}

TEST(Fleet, OutOfRangeLevelsClampAndOtherKindsAreNeutral) {
    const fleet::Tune hi = fleet::tune(8, {9, 7, 5, 0});
    const fleet::Tune top = fleet::tune(8, {3, 3, 3, 0});
    EXPECT_EQ(hi.drive, top.drive);
    EXPECT_EQ(hi.frame, top.frame);
    // Negative levels count as 0, so drive falls back to its base of 32.4.
    EXPECT_EQ(fleet::tune(8, {-2, -1, -9, 0}).drive, 32.4);
    const fleet::Tune none = fleet::tune(52, {1, 1, 1, 0});
    // Outside the fleet the added stats are 0 and the factors 1, so multiplying by them changes
    // nothing.
    EXPECT_EQ(none.drive, 0.0);
    EXPECT_EQ(none.mass, 1.0);
}

TEST(Fleet, GainRoundsHalvesAwayFromZero) {
    // 1.125 has an exact binary form, so this is a true half; rounding halves to even would give
    // 12.
    EXPECT_EQ(fleet::_gain(1.0, 1.125), 13);    // exactly 12.5 %
    EXPECT_EQ(fleet::_gain(1.0, 0.875), -13);
    EXPECT_EQ(fleet::_gain(1.0, 1.004), 0);
    EXPECT_EQ(fleet::_gain(5.9, 6.764), 15);
    // A zero base has no percentage, so the answer is 0 instead of a division by zero.
    EXPECT_EQ(fleet::_gain(0.0, 3.0), 0);
}

TEST(Fleet, UpgradeTextsOfStockCoupe) {
    const auto rows = fleet::upgrades(3, {0, 0, 0, 0});
    const fleet::UpgradeRow engine = {"Спринт", "+7 км/ч · разгон +6%", "Скорость от 106 до 113 км/ч"};
    const fleet::UpgradeRow tires = {"Слики", "Оси +15% · сцепление +3%", "Оси 6,8 · грунт +2% · руль +1,0%"};
    // The texts are compared byte for byte, including the decimal comma and the long minus sign,
    // which is not the ASCII hyphen.
    const fleet::UpgradeRow frame = {"Распорки", "Кузов +16% · ремонт −5%",
                                     "Кузов 8,5 · на ходу 3,55 с (−0,18 с)"};
    EXPECT_EQ(rows[0], engine);
    EXPECT_EQ(rows[1], tires);
    EXPECT_EQ(rows[2], frame);
}

// A finished part compares with stock, not with level 2.
TEST(Fleet, UpgradeTextsOfFinishedParts) {
    const auto rows = fleet::upgrades(3, {3, 3, 3, 0});
    EXPECT_EQ(rows[0][0], "Спринт");
    EXPECT_EQ(rows[0][1], "+23 км/ч · разгон +22%");
    EXPECT_EQ(rows[0][2], "Скорость от 106 до 129 км/ч");
    // Full axle 9.5 against the stock 5.9 is a ratio of 1.610, hence +61%.
    EXPECT_EQ(rows[1][1], "Оси +61% · сцепление +11%");
    EXPECT_EQ(rows[1][2], "Оси 9,5 · грунт +10% · руль +4,0%");
    EXPECT_EQ(rows[2][1], "Кузов +59% · ремонт −18%");
    EXPECT_EQ(rows[2][2], "Кузов 11,6 · на ходу 3,06 с (−0,67 с)");

    // Level 2 of the engine still shows the step to level 3.
    const auto mid = fleet::upgrades(3, {2, 0, 0, 0});
    EXPECT_EQ(mid[0][2], "Скорость от 120 до 129 км/ч");
}

TEST(Fleet, UpgradesOfOtherKindsAreEmpty) {
    for (const auto& row : fleet::upgrades(55, {0, 0, 0, 0}))
        for (const std::string& s : row) EXPECT_TRUE(s.empty());
}

}  // namespace
