/*
 * Pins the weapon tables and formulas that turn a vehicle kind, seat, tier and rank into a weapon
 * type, texts, damage, timing and spread. Early tests look weapons up by kind, seat and tier,
 * while GenericValues mostly calls the functions that take a weapon type directly. The last test
 * advances a car's rack through its refill. Many rows use unknown kinds or values out of range,
 * because those must fall back to generic results.
 */
#include "sim/modules.h"

#include <gtest/gtest.h>

#include "sim/room.h"

namespace {

namespace m = sim::modules;

// In these rows a special type appears only at tier 3, and only on some seats: kind 12 has rockets
// on seat 2 but a plain pistol type on seat 0. Seat -1, tier 4 and kind 99 all give BASIC.
TEST(Modules, TypeFor) {
    struct Case {
        int kind, seat, tier, want;
    } const cases[] = {
        {24, 0, 2, m::BASIC},  {24, 0, 3, m::TURRET}, {12, 0, 3, m::BASIC}, {12, 2, 3, m::ROCKET},
        {4, 1, 3, m::BASIC},   {22, 2, 3, m::BASIC},  {22, 1, 3, m::ROCKET}, {3, 0, 3, m::COMPACT},
        {3, 1, 3, m::BURST},   {5, 1, 3, m::RAPID},   {52, 3, 3, m::BURST}, {55, 0, 3, m::ROCKET},
        {3, -1, 3, m::BASIC},  {3, 0, 4, m::BASIC},   {99, 0, 3, m::BASIC},
    };
    for (const Case& c : cases) EXPECT_EQ(m::type_for(c.kind, c.seat, c.tier), c.want) << c.kind << "/" << c.seat;
}

// Without an item of its own a seat gets a generic pistol title: tier 1 reads II, and tier 3 reads
// III. Turret and rocket hints also name the handgun that stays with the rider.
TEST(Modules, TitlesAndHints) {
    struct Case {
        int kind, seat, tier;
        const char *title, *hint;
    } const cases[] = {
        {24, 0, 3, "Лазерная турель", "Луч + Glock 17"},
        {12, 0, 3, "Пистолет III", "Одиночный"},
        {99, 0, 1, "Пистолет II", "Одиночный"},
        {22, 1, 3, "Ракеты «Стрела»", "Прямой удар + Colt Trooper"},
        {12, 2, 3, "Ракеты «Шквал»", "Быстрый дубль + Ruger SR9c"},
        {55, 0, 3, "Гранатомёт «Обвал»", "Навесной огонь + Blackhawk"},
        {4, 2, 0, "Р-92", "Револьвер"},
        {7, 0, 2, "S&W 629", "Револьвер"},
        {4, 0, 0, "ПМ", "Одиночный"},
        {3, 0, 3, "MP5K", "Серия из 6"},
        {3, 1, 3, "M4A1", "Серия из 4"},
        {5, 1, 3, "FN Minimi", "Без перезарядки"},
        {52, 1, 3, "B&T MP9", "Серия из 7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m::title(c.kind, c.seat, c.tier), c.title) << c.kind << "/" << c.seat << "/" << c.tier;
        EXPECT_EQ(m::hint(c.kind, c.seat, c.tier), c.hint) << c.kind << "/" << c.seat << "/" << c.tier;
    }
}

TEST(Modules, RoundsAndImpact) {
    EXPECT_EQ(m::rounds(24, 0, 3), 17);  // the rider keeps the tier-2 "Glock 17"
    EXPECT_EQ(m::rounds(12, 2, 3), 2);
    EXPECT_EQ(m::rounds(3, 0, 3), 6);
    // An unknown kind has no item to read, so the shared magazine size applies.
    EXPECT_EQ(m::rounds(99, 0, 0), m::MAGAZINE);
    EXPECT_DOUBLE_EQ(m::impact(24, 0, 3), 12.648);
    EXPECT_DOUBLE_EQ(m::impact(12, 0, 3), 11.2);
    EXPECT_DOUBLE_EQ(m::impact(22, 1, 3), 18.2);
    EXPECT_DOUBLE_EQ(m::impact(3, 0, 3), 4.55);
    EXPECT_DOUBLE_EQ(m::impact(99, 0, 1), 9.7);
}

// The three worked cases of tier-3 fire.
TEST(Modules, Cadence) {
    // The last argument tells whether the series has just ended: false gives the gap between
    // shots, true the longer pause. Rank shortens the pause, by a factor of 0.76 at rank 3, 0.86
    // at rank 2 and 0.94 at rank 1.
    EXPECT_DOUBLE_EQ(m::cadence(3, 0, 3, 0, false), 0.1);
    EXPECT_DOUBLE_EQ(m::cadence(3, 0, 3, 0, true), 0.94);
    EXPECT_DOUBLE_EQ(m::cadence(3, 0, 3, 3, true), 0.94 * 0.76);
    EXPECT_NEAR(m::cadence(3, 0, 3, 3, true), 0.7144, 1e-12);
    // Rapid fire has no series to end, so it keeps 15 shots a second whatever the rank or flag.
    // The turret's one-second pause ignores rank as well.
    for (int rank = 0; rank <= 3; ++rank) {
        EXPECT_DOUBLE_EQ(m::cadence(5, 1, 3, rank, true), 1.0 / 15.0);
        EXPECT_DOUBLE_EQ(m::cadence(5, 1, 3, rank, false), 1.0 / 15.0);
        EXPECT_DOUBLE_EQ(m::cadence(24, 0, 3, rank, true), 1.0);
    }
    // One shot a second makes the damage per second equal to the impact of a single shot.
    EXPECT_DOUBLE_EQ(m::sustained(24, 0, 3, 2), 12.648);
    // Pistols: the item's gap, then its reload times pace and haste.
    EXPECT_DOUBLE_EQ(m::cadence(28, 1, 0, 0, false), sim::armory::get_item(28, 1, 0).gap);
    // The gap and reload are read from the armory, so changed item data moves the expectation too,
    // while the factors stay fixed here: pace 1.28 for seat 1 and haste 0.86 for rank 2.
    EXPECT_DOUBLE_EQ(m::cadence(28, 1, 0, 2, true), sim::armory::get_item(28, 1, 0).reload * 1.28 * 0.86);
    EXPECT_DOUBLE_EQ(m::cadence(28, 0, 0, 0, true), sim::armory::get_item(28, 0, 0).reload * 1.08);
    // Rockets: the pair's gap, then the rack's reload.
    EXPECT_DOUBLE_EQ(m::cadence(12, 2, 3, 0, false), 0.3);
    EXPECT_DOUBLE_EQ(m::cadence(12, 2, 3, 1, true), 1.93 * 0.94);
    // No item: generic pistol timing.
    EXPECT_DOUBLE_EQ(m::cadence(99, 0, 2, 0, false), 0.63);
    EXPECT_DOUBLE_EQ(m::cadence(99, 0, 2, 0, true), 1.8);

    // Damage per second over whole series: MP5K at rank 0 fires 6 × 4.55 in 5 × 0.1 + 0.94 s.
    EXPECT_DOUBLE_EQ(m::sustained(3, 0, 3, 0), 4.55 * 6 / (5 * 0.1 + 0.94));
    // With a constant interval there is no pause to average in: 2.08 × 15 is 31.2 a second.
    EXPECT_DOUBLE_EQ(m::sustained(5, 1, 3, 0), 2.08 * 15.0);
}

TEST(Modules, GenericValues) {
    EXPECT_EQ(m::cycle(m::BASIC), 6);
    EXPECT_EQ(m::cycle(m::TURRET), 6);
    EXPECT_EQ(m::cycle(m::BURST), 4);
    EXPECT_EQ(m::cycle(m::ROCKET), 2);
    EXPECT_EQ(m::cycle(m::COMPACT), 6);
    EXPECT_EQ(m::cycle(m::RAPID), 1);
    // An unknown type gets the same cycle as BASIC.
    EXPECT_EQ(m::cycle(42), 6);
    EXPECT_TRUE(m::remote(m::TURRET));
    EXPECT_TRUE(m::remote(m::ROCKET));
    EXPECT_FALSE(m::remote(m::RAPID));

    EXPECT_DOUBLE_EQ(m::strength(m::BASIC, -1), 8.4);
    EXPECT_DOUBLE_EQ(m::strength(m::BASIC, 3), 11.2);
    // For the turret the factor stops falling at 0.84, so 4 and 9 give the same force. The burst
    // type keeps its plain 7.7.
    EXPECT_DOUBLE_EQ(m::force(m::ROCKET, 3, 1), 15.6 * 1.16);
    EXPECT_DOUBLE_EQ(m::force(m::ROCKET, 3, 3), 15.6 * 0.92);
    EXPECT_DOUBLE_EQ(m::force(m::TURRET, 3, 4), 10.2 * 0.84);
    EXPECT_DOUBLE_EQ(m::force(m::TURRET, 3, 9), 10.2 * 0.84);
    EXPECT_DOUBLE_EQ(m::force(m::BURST, 3, 1), 7.7);

    EXPECT_DOUBLE_EQ(m::interval(m::COMPACT, 3, true), 0.95);
    EXPECT_DOUBLE_EQ(m::interval(m::ROCKET, 3, false), 0.52);
    EXPECT_DOUBLE_EQ(m::interval(m::BASIC, 7, false), 0.63);

    // Pace can differ between seats of one vehicle: kind 52 has 1.09 on seat 2 and 1.0 on seat 1.
    EXPECT_DOUBLE_EQ(m::pace(52, 2), 1.09);
    EXPECT_DOUBLE_EQ(m::pace(52, 1), 1.0);
    EXPECT_DOUBLE_EQ(m::pace(29, 1), 1.14);
    EXPECT_DOUBLE_EQ(m::pace(14, 0), 1.0);
    EXPECT_DOUBLE_EQ(m::pace(30, 0), 1.08);
    EXPECT_DOUBLE_EQ(m::pace(18, 0), 0.94);
    EXPECT_DOUBLE_EQ(m::pace(31, 0), 1.09);
    EXPECT_DOUBLE_EQ(m::pace(4, 3), 1.0);

    // The second argument adds nothing at 10, half of 0.026 at 32 and all of it at 90. The third
    // adds its own share on top: 0.051 + 0.013 + 0.165 = 0.229 in the next line.
    EXPECT_DOUBLE_EQ(m::dispersion(m::RAPID, 10.0, 0.0), 0.051);
    EXPECT_DOUBLE_EQ(m::dispersion(m::RAPID, 32.0, 0.1), 0.051 + 0.026 * 0.5 + 0.165);
    EXPECT_DOUBLE_EQ(m::dispersion(m::RAPID, 90.0, 0.0), 0.051 + 0.026);
    EXPECT_DOUBLE_EQ(m::dispersion(m::ROCKET, 5.0, 0.2), 0.054 + 0.23);
    EXPECT_DOUBLE_EQ(m::dispersion(m::COMPACT, 5.0, 0.2), 0.252);
    EXPECT_DOUBLE_EQ(m::dispersion(m::BASIC, 5.0, 0.2), 0.251);

    EXPECT_EQ(m::mount(24), (sim::Vec3{-0.44, 2.86, 1.12}));
    EXPECT_EQ(m::mount(22), (sim::Vec3{0.0, 2.02, 0.35}));
    EXPECT_EQ(m::mount(4), (sim::Vec3{0.0, 1.76, 0.0}));
    EXPECT_EQ(m::rack(4), nullptr);
    // A kind without a rack yields a null pointer, so this has to stop the test before the radius
    // is read.
    ASSERT_NE(m::rack(55), nullptr);
    EXPECT_DOUBLE_EQ(m::rack(55)->radius, 5.85);
}

// The rack is a fraction from 0 to 1 that grows by elapsed time over refill time: 0.5 s of 2 s
// gives 0.25, and a further 5 s stops at 1 instead of 2.75.
TEST(Modules, ReloadTick) {
    sim::Car c;
    c.rack = 0.99999;
    c.rack_time = 1.93;
    // The step adds far less than the missing 0.00001, so the tick must snap a nearly full rack to
    // exactly 1.
    m::reload_tick(c, 1e-9);
    EXPECT_EQ(c.rack, 1.0);

    m::reload_tick(c, 0.5);
    EXPECT_EQ(c.rack, 1.0);

    c.rack = 0.0;
    c.rack_time = 2.0;
    m::reload_tick(c, 0.5);
    EXPECT_DOUBLE_EQ(c.rack, 0.25);
    m::reload_tick(c, 5.0);
    EXPECT_EQ(c.rack, 1.0);

    c.rack = 0.5;
    c.rack_time = 0.0;  // no refill time: ready at once, never a NaN
    // The elapsed time is zero too, so a plain division would be 0 / 0.
    m::reload_tick(c, 0.0);
    EXPECT_EQ(c.rack, 1.0);
}

}  // namespace
