// Damage and repair of one car, and the armour layers of its body corners.
#include "sim/workshop.h"

#include <gtest/gtest.h>

#include "sim/armor.h"
#include "sim/room.h"

namespace sim {
namespace {

constexpr double DT = 1.0 / 30.0;

// A minibus: recovery 2.25, frame 7.8, axle 6.2, no armour at frame grade 0.
Car minibus(int frame_grade = 0) {
    Car c;
    c.kind = 10;
    c.levels = {0, 0, frame_grade, 0};
    Room::_stats(c);
    return c;
}

TEST(Workshop, FirstPartIsTheLowestSetBit) {
    const struct { int mask, part; } cases[] = {{0, 0}, {1, 0}, {160, 5}, {128, 7}, {6, 1}, {255, 0}, {0x100, 0}};
    for (auto [mask, part] : cases) EXPECT_EQ(workshop::first_part(mask), part) << mask;
}

TEST(Workshop, RepairMendsOnePartAfterAnotherAtTheDrivingOrStandingRate) {
    const double R = 2.25;
    const struct {
        const char* name;
        int mask;
        bool moving;
        double seconds;
    } cases[] = {
        {"one part driving", 1 << 5, true, R / 0.55},
        {"one part standing", 1 << 5, false, R / 1.65},
        {"three parts driving", 0b10010010, true, (R + 2 * 0.62 * R) / 0.55},
        {"three parts standing", 0b10010010, false, (R + 2 * 0.62 * R) / 1.65},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Car c = minibus();
        c.mask = k.mask;
        workshop::broken(c, workshop::first_part(k.mask));
        c.repair_wait = 0;  // no pause: the time is work alone
        c.gas = k.moving;
        c.vel = {0, k.moving ? -10.0 : 0.0};
        c.service = !k.moving;
        EXPECT_NEAR(workshop::seconds(c), R / (k.moving ? 0.55 : 1.65), 1e-9);
        double t = 0;
        std::vector<int> order;
        while ((c.mask & 255) && t < 60) {
            if (order.empty() || order.back() != c.repair_part) order.push_back(c.repair_part);
            workshop::tick(c, DT);
            t += DT;
        }
        // Time left in the step that finishes a part is not carried into the next one.
        EXPECT_NEAR(t, k.seconds, DT * std::popcount(unsigned(k.mask)));
        EXPECT_EQ(c.mask, 0);
        EXPECT_EQ(c.core, 0);
        EXPECT_FALSE(c.service);
        EXPECT_GE(c.shield, 0.6 - 1e-12);
        std::vector<int> lowest_first;
        for (int b = 0; b < 8; ++b)
            if (k.mask >> b & 1) lowest_first.push_back(b);
        EXPECT_EQ(order, lowest_first);
    }
}

TEST(Workshop, ASecondBreakDoesNotRestartTheRunningRepair) {
    Car c = minibus();
    c.mask = 1 << 6;
    workshop::broken(c, 6);
    EXPECT_EQ(c.repair_part, 6);
    EXPECT_DOUBLE_EQ(c.repair, 2.25);
    EXPECT_DOUBLE_EQ(c.delay_left, 3.6);
    EXPECT_DOUBLE_EQ(c.repair_wait, 2.25);  // the breaking hit pauses the new repair
    c.repair_wait = 0;
    for (int i = 0; i < 30; ++i) workshop::tick(c, DT);
    const double left = c.repair;
    c.mask |= 1 << 1;
    c.boost = 2.0;
    workshop::broken(c, 1);
    EXPECT_EQ(c.repair_part, 6);
    EXPECT_DOUBLE_EQ(c.repair, left);
    EXPECT_EQ(c.boost, 0.0);
    EXPECT_EQ(c.hit_part, 1);
    c.repair_wait = 0;
    while (c.repair_part == 6) workshop::tick(c, DT);
    // Part 6 finished; the lowest broken part follows with the smaller work and budget.
    workshop::tick(c, DT);
    EXPECT_EQ(c.mask, 1 << 1);
    EXPECT_EQ(c.repair_part, 1);
    EXPECT_NEAR(c.repair, 0.62 * 2.25 - DT * 1.65, 1e-9);  // standing: the faster rate
    EXPECT_DOUBLE_EQ(c.delay_left, 0.8);
}

TEST(Workshop, HitsPauseTheRepairWithinItsBudget) {
    const struct {
        const char* name;
        int mask;
        double delay_left;
        double pause;
    } cases[] = {
        {"full budget", 1, 3.6, 2.25},
        {"half a second left", 1, 0.5, 0.5},
        {"budget spent", 1, 0.0, 0.0},
        {"nothing broken", 0, 3.6, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Car c = minibus();
        c.mask = k.mask;
        c.repair = k.mask ? 2.25 : 0.0;
        c.delay_left = k.delay_left;
        workshop::contact(c, 3);
        EXPECT_DOUBLE_EQ(c.repair_wait, k.pause);
        EXPECT_EQ(c.hit_flash, 1.0);
        EXPECT_EQ(c.hit_part, 3);
    }
    // The pause elapses before work, and comes out of the budget.
    Car c = minibus();
    c.mask = 1;
    workshop::broken(c, 0);
    for (int i = 0; i < 30; ++i) workshop::tick(c, DT);
    EXPECT_NEAR(c.repair_wait, 2.25 - 1.0, 1e-9);
    EXPECT_NEAR(c.delay_left, 3.6 - 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(c.repair, 2.25);
    EXPECT_NEAR(c.hit_flash, 0.0, 1e-12);
    // A plane and a rebuilding car are never paused.
    Car plane = minibus();
    plane.air = true;
    plane.mask = 1;
    plane.delay_left = 3.6;
    workshop::contact(plane, 0);
    EXPECT_EQ(plane.repair_wait, 0.0);
}

TEST(Workshop, AWreckRebuildsInStages) {
    const double R = 2.25;
    Car c = minibus();
    c.vel = {10.0, 0.0};
    c.spin = 2.4;
    c.gas = true;
    c.push = 4;
    c.build = 7;
    workshop::collapse(c, 5);
    EXPECT_EQ(c.core, 3);
    EXPECT_TRUE(c.rebuilding);
    EXPECT_EQ(c.mask, 255);
    EXPECT_EQ(c.hit_part, 5);
    EXPECT_DOUBLE_EQ(c.repair, 1.35 * R);
    EXPECT_DOUBLE_EQ(c.repair_wait, 2.4);
    EXPECT_DOUBLE_EQ(c.shield, 4.0);
    EXPECT_DOUBLE_EQ(c.impact_cd, 0.45);
    EXPECT_EQ(c.vel, (Vec2{3.8, 0.0}));
    EXPECT_EQ(c.spin, 1.7);
    EXPECT_FALSE(c.gas);
    EXPECT_TRUE(c.service);
    EXPECT_EQ(c.push, -1);
    EXPECT_EQ(c.build, -1);

    // It stands in service after the pause: wheels first, then the body.
    c.vel = {};
    c.shield = 0;
    const double pause = 2.4;
    const double wheels = (1.35 * R + 3 * 0.62 * R) / 1.65;
    const double whole = 2.4 + (1.35 + 7 * 0.62) * R / 1.65;
    EXPECT_NEAR(whole, 2.4 + 3.448 * R, 0.002);
    const struct { double t; int core; } stages[] = {
        {pause - 0.1, 3}, {pause + 0.1, 2}, {pause + wheels - 0.2, 2},
        {pause + wheels + 0.2, 1}, {whole - 0.3, 1}, {whole + 0.3, 0},
    };
    double t = 0;
    bool shielded_at_pause = false;
    for (const auto& s : stages) {
        while (t < s.t) {
            const int before = c.core;
            workshop::tick(c, DT);
            t += DT;
            if (before == 3 && c.core == 2) shielded_at_pause = c.shield >= 1.6;
        }
        EXPECT_EQ(c.core, s.core) << "at " << s.t << " s";
    }
    EXPECT_TRUE(shielded_at_pause);
    EXPECT_FALSE(c.rebuilding);
    EXPECT_EQ(c.mask, 0);
}

TEST(Workshop, WearIsForgottenAndDentsShowWornWholeParts) {
    Car c = minibus();
    c.wear = {0.5, 0.0, 0.0, 0.0, 0.0, 0.2, 0.0, 0.1};
    c.mask = 1 << 7;
    EXPECT_EQ(workshop::dents(c), 0);  // no wear time: nothing shown
    c.wear_time = 0.05;
    EXPECT_EQ(workshop::dents(c), 0b00100001);  // the broken part 7 is not a dent
    workshop::tick(c, DT);
    EXPECT_NE(workshop::dents(c), 0);
    workshop::tick(c, DT);
    EXPECT_EQ(c.wear_time, 0.0);
    EXPECT_EQ(c.wear, (std::array<double, 8>{}));
    EXPECT_EQ(c.mask, 1 << 7);  // broken parts stay
}

TEST(Workshop, PressureAndFlashFadeEachStep) {
    Car c = minibus();
    c.pressure = 1.0;
    c.hit_flash = 0.5;
    workshop::tick(c, 0.03);
    EXPECT_NEAR(c.pressure, 0.4, 1e-12);
    EXPECT_NEAR(c.hit_flash, 0.41, 1e-12);
    workshop::tick(c, 0.05);
    EXPECT_EQ(c.pressure, 0.0);
}

TEST(Workshop, TimesShownToThePlayer) {
    const double R = 2.25;
    Car c = minibus();
    c.mask = 0b10000011;
    c.repair = 1.1;
    c.repair_wait = 0.5;
    EXPECT_NEAR(workshop::seconds(c), 2.0, 1e-12);
    EXPECT_NEAR(workshop::total_seconds(c), 0.5 + (1.1 + 0.62 * R * 2) / 0.55, 1e-12);
    c.service = true;
    EXPECT_NEAR(workshop::seconds(c), 1.1 / 1.65, 1e-12);
    EXPECT_NEAR(workshop::total_seconds(c), 0.5 + (1.1 + 0.62 * R * 2) / 1.65, 1e-12);
    // Nothing broken and no pod damage: nothing left.
    c.mask = 0;
    EXPECT_EQ(workshop::total_seconds(c), 0.0);
    // A plane's figure is its repair, and the repair never runs.
    Car plane = minibus();
    plane.air = true;
    plane.mask = 0b1000;
    plane.repair = 3.0;
    EXPECT_EQ(workshop::total_seconds(plane), 3.0);
    for (int i = 0; i < 100; ++i) workshop::tick(plane, DT);
    EXPECT_EQ(plane.repair, 3.0);
    EXPECT_EQ(plane.mask, 0b1000);
}

TEST(Workshop, EachKindKeepsItsOwnDamageAcrossSwaps) {
    Car c = minibus();
    // The minibus is a wreck in mid-pause, with worn parts, hurt crew and a spent rack.
    c.vel = {0, -5};
    workshop::collapse(c, 6);
    for (int i = 0; i < 15; ++i) workshop::tick(c, DT);
    c.wear[2] = 0.7;
    c.wear_time = 4.0;
    c.wounds = {0, 5.0, 0, 0};
    c.ejected = 0b10;
    c.rack = 0.25;
    c.single = true;
    c.reload = 0.4;
    c.pod_damage = 1;
    c.new_mask = c.firing_mask = 3;
    c.flow_carry = {0.01, 0, 0, 0};
    const Bay wrecked = c;
    const double pause_left = c.repair_wait;
    ASSERT_GT(pause_left, 0.0);

    // The dump truck has never been driven: it starts whole, and the rebuilding car's shield goes.
    workshop::swap(c, 52);
    EXPECT_EQ(c.kind, 52);
    EXPECT_EQ(c.mask, 0);
    EXPECT_EQ(c.core, 0);
    EXPECT_FALSE(c.rebuilding);
    EXPECT_EQ(c.repair, 0.0);
    EXPECT_EQ(c.wear, (std::array<double, 8>{}));
    EXPECT_EQ(c.wounds, (std::array<double, 4>{}));
    EXPECT_EQ(c.rack, 1.0);
    EXPECT_FALSE(c.single);
    EXPECT_EQ(c.pod_damage, 0);
    EXPECT_EQ(c.shield, 0.0);
    EXPECT_EQ(c.firing_mask | c.new_mask, 0);
    EXPECT_EQ(c.flow_carry, (std::array<double, 4>{}));
    EXPECT_FALSE(c.service);
    EXPECT_EQ(c.hit_flash, 0.0);
    ASSERT_EQ(c.bays.count(10), 1u);

    // Damage on the truck stays with the truck.
    c.mask = 1 << 2;
    c.repair = 1.0;
    workshop::swap(c, 10);
    EXPECT_EQ(c.bays.count(10), 0u);  // the bay came back out
    ASSERT_EQ(c.bays.count(52), 1u);
    EXPECT_EQ(c.bays.at(52).mask, 1 << 2);
    const Bay& now = c;
    EXPECT_EQ(c.mask, wrecked.mask);
    EXPECT_EQ(c.core, 3);
    EXPECT_TRUE(c.rebuilding);
    EXPECT_EQ(c.repair, wrecked.repair);
    EXPECT_EQ(c.repair_wait, pause_left);
    EXPECT_EQ(now.wear, wrecked.wear);
    EXPECT_EQ(c.wear_time, 4.0);
    EXPECT_EQ(c.wounds, wrecked.wounds);
    EXPECT_EQ(c.ejected, 0b10);
    EXPECT_EQ(c.rack, 0.25);
    EXPECT_TRUE(c.single);
    EXPECT_EQ(c.reload, 0.4);
    EXPECT_EQ(c.pod_damage, 1);
    EXPECT_EQ(c.hit_part, 6);
    // A wreck's shield is its pause left plus 1.6 s.
    EXPECT_NEAR(c.shield, pause_left + 1.6, 1e-12);

    // The bay is a copy: later damage to the car does not reach it.
    workshop::swap(c, 52);
    c.mask = 0xF0;
    EXPECT_EQ(c.bays.at(10).mask, 255);
    EXPECT_EQ(c.bays.at(10).repair_wait, pause_left);
}

TEST(Workshop, AGarageChangeOfKindSwapsTheBays) {
    Room room;
    JoinSpec spec;
    spec.kind = 10;
    room.join(0, spec);
    Car& c = room.cars[0];
    c.mask = 0b10001;
    c.repair = 1.5;
    c.carried = PushLink{3, 1, 4, {0, -1}, 6.0, 1.0};
    spec.kind = 52;
    spec.levels = {0, 0, 3, 0};
    room.configure(0, spec);
    EXPECT_EQ(c.kind, 52);
    EXPECT_EQ(c.mask, 0);
    EXPECT_FALSE(c.carried.has_value());  // a new vehicle carries no push
    EXPECT_EQ(c.armor_layers, 3);         // the truck's armour at frame grade 3
    EXPECT_EQ(c.riders.size(), 4u);
    spec.kind = 10;
    room.configure(0, spec);
    EXPECT_EQ(c.mask, 0b10001);
    EXPECT_EQ(c.repair, 1.5);
    EXPECT_EQ(c.armor_layers, 2);
    EXPECT_EQ(c.bays.count(52), 1u);
    EXPECT_EQ(c.bays.count(10), 0u);
}

// ---------------------------------------------------------------------------------------------
// Armour

TEST(Armor, LayersByKindAndGrade) {
    const struct { int kind, grade, layers; } cases[] = {
        {55, 7, 3}, {55, 0, 2}, {40, 0, 0}, {7, 3, 3}, {7, -2, 1}, {31, 1, 2},
        {3, 2, 0}, {3, 3, 1}, {10, 3, 2}, {104, 3, 0}, {8, 3, 0},
    };
    for (auto [kind, grade, n] : cases) {
        EXPECT_EQ(armor::layers(kind, grade), n) << kind << " " << grade;
        EXPECT_DOUBLE_EQ(armor::strength(kind, grade), 1.0 + 0.2 * n);
    }
    // The room derives the car's armour from its frame level.
    Car c = minibus(3);
    EXPECT_EQ(c.armor_layers, 2);
    EXPECT_DOUBLE_EQ(c.armor_strength, 1.4);
}

TEST(Armor, LayersAbsorbShocksUntilSpent) {
    Car c = minibus(3);  // frame 12.6, two layers
    const double frame = c.frame;
    const double unit = frame * 0.2;
    const struct {
        const char* name;
        int quarter;
        double shock;
        bool transmitted;
        bool tears;
        double wear;  // wear added at the corner
    } cases[] = {
        {"below the threshold", 0, 0.99 * frame, false, false, 0.0},
        {"a layer takes it", 0, 1.05 * frame, false, false, unit},
        {"the second layer takes it", 0, 1.02 * frame, false, false, unit},
        {"no layer left", 0, 1.0 * frame, false, true, 0.0},
        {"beyond the layers at once", 1, 1.07 * frame, false, true, 0.0},
        {"transmitted below its threshold", 2, 1.7 * frame, true, false, 0.0},
        {"transmitted, layers raise it by a fifth each", 2, 1.75 * 1.35 * frame, true, false, unit},
        {"transmitted through the last layer", 2, 1.75 * 1.25 * frame, true, true, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const double before = c.wear[size_t(4 + k.quarter)];
        c.wear_time = 0;
        EXPECT_EQ(armor::tears(c, k.quarter, k.shock, k.transmitted), k.tears);
        EXPECT_NEAR(c.wear[size_t(4 + k.quarter)] - before, k.wear, 1e-12);
        EXPECT_EQ(c.wear_time, k.wear > 0 ? 10.0 : 0.0);
    }
    EXPECT_EQ(armor::remaining(c, 0), 0);
    EXPECT_EQ(armor::remaining(c, 3), 2);
    c.mask |= 1 << 7;
    EXPECT_EQ(armor::remaining(c, 3), 0);  // a torn corner has no layers
    EXPECT_EQ(armor::remaining(minibus(0), 0), 0);
    EXPECT_FALSE(armor::tears(c, 4, 99.0));  // no such corner
    // A corner without any frame strength has no layer to count, rather than a division by zero.
    Car bare;
    bare.armor_layers = 2;
    bare.frame = 0.0;
    EXPECT_EQ(armor::remaining(bare, 1), 0);
    EXPECT_TRUE(armor::tears(bare, 1, 0.5));
}

}  // namespace
}  // namespace sim
