/*
 * Checks the item table behind get_item, which answers a kind, seat and tier with one item. Tiers
 * 0 to 2 hold a branch's three pistols and tier 3 a long gun. Worked rows pin exact figures, a
 * block of bad arguments pins the empty answer, and a pass over armory::PATHS compares the items
 * with the branch data they come from.
 */
#include "sim/armory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace armory = sim::armory;

TEST(Armory, WorkedPistolRows) {
    struct Row {
        int kind, seat, tier;
        const char* name;
        const char* form;
        int count;
        double power, reload;
        // Counted in ticks of 1/30 s, so 28 stands for a gap of 28 / 30 = 0.9333 s.
        int gap_ticks;
        double spread, pitch, kick;
        int finish;
    } const rows[] = {
        {3, 0, 0, "CZ P-10 M", "block", 7, 7.16, 1.48, 28, 1.0626, 1.098, 0.773, 2},
        {4, 0, 2, "ПЯ Грач", "service", 18, 11.5, 1.73, 23, 0.964, 0.956, 1.051, 5},
        {24, 0, 2, "Glock 17", "block", 17, 9.2, 1.69, 19, 1.024, 1.11, 0.705, 2},
        {22, 1, 2, "Colt Python", "magnum", 6, 16.27, 2.32, 28, 0.893, 0.78, 1.475, 4},
        {20, 2, 0, "Ruger SP101", "magnum", 5, 12.1, 2.16, 46, 0.9858, 0.808, 1.458, 6},
    };
    for (const Row& r : rows) {
        const armory::Item& it = armory::get_item(r.kind, r.seat, r.tier);
        SCOPED_TRACE(r.name);
        EXPECT_EQ(it.name, r.name);
        EXPECT_EQ(it.form, r.form);
        EXPECT_EQ(it.count, r.count);
        EXPECT_NEAR(it.power, r.power, 1e-9);
        EXPECT_NEAR(it.reload, r.reload, 1e-9);
        EXPECT_DOUBLE_EQ(it.gap, r.gap_ticks / 30.0);
        EXPECT_NEAR(it.spread, r.spread, 5e-5);  // the rows show four decimals
        EXPECT_NEAR(it.pitch, r.pitch, 1e-9);
        EXPECT_NEAR(it.kick, r.kick, 1e-9);
        EXPECT_EQ(it.finish, r.finish);
    }
}

TEST(Armory, LongGunsStandAsListed) {
    const armory::Item& mp5 = armory::get_item(3, 0, 3);
    EXPECT_EQ(mp5.name, "MP5K");
    EXPECT_EQ(mp5.form, "mp5");
    EXPECT_EQ(mp5.count, 6);
    EXPECT_DOUBLE_EQ(mp5.power, 4.55);
    EXPECT_DOUBLE_EQ(mp5.reload, 0.94);
    EXPECT_EQ(mp5.finish, 30 % 7);
    EXPECT_EQ(armory::get_item(10, 3, 3).name, "Vz. 61 Škorpion");
    // Long guns need not keep to whole ticks: 1 / 12.5 is 0.08 s, or 2.4 ticks.
    EXPECT_DOUBLE_EQ(armory::get_item(31, 0, 3).gap, 1.0 / 12.5);

    // Belt-fed items show a count of 1 and no reload time. Only the first pair names its type; the
    // list's element type is deduced from it and the bare braces convert to that.
    for (const auto& [kind, seat] : {std::pair{5, 1}, {8, 1}, {14, 0}, {19, 1}, {20, 2}, {26, 1},
                                     {31, 0}, {52, 2}}) {
        const armory::Item& belt = armory::get_item(kind, seat, 3);
        EXPECT_FALSE(belt.empty()) << kind;
        EXPECT_EQ(belt.count, 1) << belt.name;
        EXPECT_EQ(belt.reload, 0.0) << belt.name;
    }
}

TEST(Armory, EmptyAnswers) {
    EXPECT_TRUE(armory::get_item(4, 0, 3).empty());   // no long guns on kind 4
    EXPECT_TRUE(armory::get_item(24, 0, 3).empty());  // the turret is a module, not a gun
    EXPECT_TRUE(armory::get_item(99, 0, 0).empty());
    EXPECT_TRUE(armory::get_item(3, 2, 0).empty());   // a two-seater has no seat 2
    // Seat and tier are each pushed one past both ends while the other stays at 0, for kinds on
    // either side of the valid range too.
    for (int k = -1; k < 60; ++k) {
        EXPECT_TRUE(armory::get_item(k, 4, 0).empty()) << k;
        EXPECT_TRUE(armory::get_item(k, 0, 4).empty()) << k;
        EXPECT_TRUE(armory::get_item(k, -1, 0).empty()) << k;
        EXPECT_TRUE(armory::get_item(k, 0, -1).empty()) << k;
    }
    EXPECT_TRUE(armory::get_item(2147483647, 3, 3).empty());
    // An empty item is not all zeros: these three fields stay at 1.0.
    const armory::Item& none = armory::get_item(99, 0, 0);
    EXPECT_EQ(none.spread, 1.0);
    EXPECT_EQ(none.pitch, 1.0);
    EXPECT_EQ(none.kick, 1.0);
}

// Over the whole shelf: every branch yields three pistols with the listed magazines, the gap
// formula never reaches its 3-tick floor (the shortest is 19 ticks), and gaps are whole ticks.
TEST(Armory, ShelfCoversEveryBranch) {
    int pistols = 0, min_ticks = 1000;
    for (const armory::Branch& b : armory::PATHS)
        for (int t = 0; t < 3; ++t) {
            const armory::Item& it = armory::get_item(b.kind, b.seat, t);
            // A wrong name ends the whole test here, since the figures below would then belong to
            // another item.
            ASSERT_EQ(it.name, b.title[size_t(t)]);
            EXPECT_EQ(it.count, b.magazine[size_t(t)]);
            const double ticks = it.gap * 30.0;
            // Multiplying back by 30 can leave a rounding error, hence the comparison with the
            // nearest whole number.
            EXPECT_NEAR(ticks, std::round(ticks), 1e-9) << it.name;
            min_ticks = std::min(min_ticks, int(std::lround(ticks)));
            EXPECT_GT(it.power, 0.0);
            EXPECT_GT(it.reload, 0.0);
            ++pistols;
        }
    // 65 branches of three tiers each; adding a branch to PATHS raises this by 3.
    EXPECT_EQ(pistols, 195);
    EXPECT_EQ(min_ticks, 19);

    // Magazines need not grow with the tier.
    EXPECT_EQ(armory::get_item(22, 0, 1).name, "Jericho 941");
    EXPECT_EQ(armory::get_item(22, 0, 1).count, 15);
    EXPECT_EQ(armory::get_item(22, 0, 2).name, "Desert Eagle");
    EXPECT_EQ(armory::get_item(22, 0, 2).count, 7);
}

}  // namespace
