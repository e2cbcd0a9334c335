/*
 * Checks a foot soldier's skill grades, vest charges and rocket tubes, first on bare Car records
 * and last through a Career room. The grades in Car::skills are the shared state: land turns them
 * into vest charges, fired picks the refill delay from the tempo grade, and plan, buy and spent
 * have to agree on one set of prices. Timers move through explicit calls to tick, so a launcher
 * cycle takes no real time.
 */
#include "sim/paratrooper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sim/career.h"
#include "sim/math.h"
#include "sim/modules.h"
#include "sim/room.h"

namespace sim {
namespace {

namespace pt = paratrooper;

// Makes a Car that belongs to no room. begin comes last so that it sees the slot and the bot flag,
// and walk has to be true or buy refuses the trooper.
Car trooper(int slot, std::array<int, 4> skills, bool bot = true) {
    Car c;
    c.slot = slot;
    c.bot = bot;
    c.walk = true;
    pt::begin(c, skills);
    return c;
}

TEST(Paratrooper, BeginAndLandReadyTheLauncherAndVest) {
    // A bot's first rocket waits 0.45 s plus 0.18 s for each unit of slot modulo 6, so a squad
    // does not fire at once: slot 38 leaves 2, giving 0.45 + 0.36 = 0.81. A player starts with no
    // wait. The vest gets as many charges as its grade.
    const struct {
        int slot;
        bool bot;
        std::array<int, 4> skills;
        int vest;
        double wait;
    } rows[] = {
        {36, true, {0, 0, 0, 0}, 0, 0.45},
        {38, true, {0, 2, 0, 0}, 2, 0.45 + 0.36},
        {41, true, {3, 3, 3, 3}, 3, 0.45 + 0.9},
        {42, true, {0, 1, 0, 0}, 1, 0.45},  // slot mod 6 = 0
        {0, false, {3, 3, 3, 3}, 3, 0.0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.slot);
        Car c = trooper(r.slot, r.skills, r.bot);
        c.launch_flash = c.face_time = 1.0;
        pt::land(c);
        EXPECT_TRUE(c.trooper);
        EXPECT_EQ(c.skills, r.skills);
        EXPECT_EQ(c.vest, r.vest);
        EXPECT_EQ(c.tubes, pt::TUBES);
        EXPECT_NEAR(c.rocket_wait, r.wait, 1e-12);
        EXPECT_EQ(c.launch_flash, 0.0);
        EXPECT_EQ(c.face_time, 0.0);
    }
    // Grades beyond the table are kept to it.
    Car odd = trooper(37, {-4, 9, 0, 0});
    EXPECT_EQ(odd.skills, (std::array<int, 4>{0, 3, 0, 0}));
    EXPECT_EQ(odd.vest, 3);
    // This goes round the clamp in begin, so land, fired and grade must clamp again when they
    // read: 9 counts as three vest charges and tempo 7 uses DELAY[3]. The raw 7 would index past
    // the delays.
    odd.skills = {-4, 9, 0, 7};  // written by other code
    pt::land(odd);
    EXPECT_EQ(odd.vest, 3);
    pt::fired(odd);
    EXPECT_DOUBLE_EQ(odd.rocket_wait, pt::DELAY[3]);
    EXPECT_EQ(pt::grade(odd, 0), 0);
    EXPECT_EQ(pt::grade(odd, 7), 0);
}

TEST(Paratrooper, PlanRaisesEverySkillToOneInTheSlotsOrderBeforeAnyToTwo) {
    // The slot picks the skill where the search starts, 36 to 39 standing for skills 0 to 3, and
    // the search wraps round from there to the first skill at the lowest grade. Slot 38 with all
    // ones therefore plans run 2, and slot 39 passes over nothing, since tempo is among its twos.
    const struct {
        int slot;
        std::array<int, 4> skills;
        std::optional<pt::PlanEntry> want;
    } rows[] = {
        {37, {1, 0, 0, 0}, pt::PlanEntry{"drop", 1, "Бронежилет 1", 130}},
        {37, {3, 3, 3, 3}, std::nullopt},
        {36, {0, 0, 0, 0}, pt::PlanEntry{"drop", 0, "Импульс 1", 165}},
        {38, {1, 1, 1, 1}, pt::PlanEntry{"drop", 2, "Бег 2", 210}},
        {39, {2, 2, 3, 2}, pt::PlanEntry{"drop", 3, "Темп 3", 425}},
        {40, {3, 3, 3, 2}, pt::PlanEntry{"drop", 3, "Темп 3", 425}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.slot);
        EXPECT_EQ(pt::plan(trooper(r.slot, r.skills)), r.want);
    }

    // Buying the plan to its end: grade by grade, all twelve steps, spending every price once.
    for (int slot = 36; slot < 42; ++slot) {
        Car c = trooper(slot, {0, 0, 0, 0});
        int64_t wallet = 100000;
        int bought = 0, lowest = 0;
        while (auto next = pt::plan(c)) {
            // Four skills of three grades make twelve purchases; the assertion ends the test at a
            // thirteenth instead of looping for ever.
            ASSERT_LT(++bought, 13);
            const int g = c.skills[size_t(next->id)];
            EXPECT_GE(g, lowest) << slot;
            lowest = g;
            ASSERT_TRUE(pt::buy(c, next->id, wallet));
        }
        EXPECT_EQ(bought, 12);
        EXPECT_EQ(c.skills, (std::array<int, 4>{3, 3, 3, 3}));
        EXPECT_EQ(100000 - wallet, pt::spent(c));
    }
}

TEST(Paratrooper, BuyNeedsAWalkingTrooperAValidSkillBelowTheTopAndTheCoins) {
    // Successful rows bring the exact price, so the wallet ends at 0, while a refusal must leave
    // wallet, grades and vest alone. 999 coins cover any single grade, so those rows are refused
    // for their own condition. A new vest grade hands over its charge at once, except to a
    // knocked-out trooper, whose grade goes to 2 while the vest stays at 1.
    const struct {
        const char* what;
        std::function<void(Car&)> setup;
        int id;
        int64_t coins;
        bool bought;
        std::array<int, 4> skills;
        int vest;
    } rows[] = {
        {"power 0 to 1", [](Car&) {}, 0, 165, true, {1, 1, 0, 0}, 1},
        {"vest adds a charge", [](Car&) {}, 1, 235, true, {0, 2, 0, 0}, 2},
        {"vest while knocked out", [](Car& c) { c.out = 2.0; }, 1, 235, true, {0, 2, 0, 0}, 1},
        {"in a vehicle", [](Car& c) { c.walk = false; }, 0, 999, false, {0, 1, 0, 0}, 1},
        {"not a trooper", [](Car& c) { c.trooper = false; }, 0, 999, false, {0, 1, 0, 0}, 1},
        {"id 4", [](Car&) {}, 4, 999, false, {0, 1, 0, 0}, 1},
        {"id -1", [](Car&) {}, -1, 999, false, {0, 1, 0, 0}, 1},
        {"skill at 3", [](Car& c) { c.skills[2] = 3; }, 2, 999, false, {0, 1, 3, 0}, 1},
        {"one coin short", [](Car&) {}, 3, 154, false, {0, 1, 0, 0}, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Car c = trooper(37, {0, 1, 0, 0});
        r.setup(c);
        int64_t coins = r.coins;
        EXPECT_EQ(pt::buy(c, r.id, coins), r.bought);
        EXPECT_EQ(coins, r.bought ? 0 : r.coins);
        EXPECT_EQ(c.skills, r.skills);
        EXPECT_EQ(c.vest, r.vest);
    }
}

TEST(Paratrooper, SpentSumsThePricesOfThePresentGrades) {
    EXPECT_EQ(pt::spent(trooper(36, {0, 0, 0, 0})), 0);
    EXPECT_EQ(pt::spent(trooper(36, {1, 0, 2, 0})), 165 + 125 + 210);
    EXPECT_EQ(pt::spent(trooper(36, {3, 3, 3, 3})),
              165 + 290 + 480 + 130 + 235 + 405 + 125 + 210 + 355 + 155 + 255 + 425);
}

TEST(Paratrooper, AbsorbSpendsAChargeOnlyWhenThereIsOne) {
    const struct {
        const char* what;
        std::function<void(Car&)> setup;
        bool absorbed;
        int vest;
        double shield;
    } rows[] = {
        {"a charge left", [](Car&) {}, true, 1, 0.42},
        {"no charge", [](Car& c) { c.vest = 0; }, false, 0, 0.0},
        {"knocked out", [](Car& c) { c.out = 1.0; }, false, 2, 0.0},
        {"not a trooper", [](Car& c) { c.trooper = false; }, false, 2, 0.0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Car c = trooper(36, {0, 2, 0, 0});
        r.setup(c);
        EXPECT_EQ(pt::absorb(c), r.absorbed);
        EXPECT_EQ(c.vest, r.vest);
        EXPECT_DOUBLE_EQ(c.shield, r.shield);
    }
}

// Steps the trooper's timers until its tubes come back; answers the seconds it took.
double refill(Car& c, double dt) {
    // The step limit keeps a launcher that never refills from hanging the test. Tubes that are not
    // empty answer 0 at once.
    double t = 0;
    for (int i = 0; i < 10000 && c.tubes == 0; ++i) {
        pt::tick(c, dt);
        t += dt;
    }
    return t;
}

TEST(Paratrooper, LauncherCycleOfAPlayerAndOfABot) {
    const double dt = 1.0 / 30.0;
    // A player: four rockets without a wait, then the tempo grade's refill.
    for (int tempo = 0; tempo < 4; ++tempo) {
        SCOPED_TRACE(tempo);
        Car c = trooper(0, {0, 0, 0, tempo}, false);
        for (int i = 0; i < 3; ++i) {
            pt::fired(c);
            EXPECT_EQ(c.tubes, 3 - i);
            EXPECT_EQ(c.rocket_wait, 0.0);
        }
        EXPECT_DOUBLE_EQ(c.launch_flash, 0.11);
        EXPECT_DOUBLE_EQ(c.face_time, 0.54);
        pt::fired(c);
        EXPECT_EQ(c.tubes, 0);
        EXPECT_DOUBLE_EQ(c.rocket_wait, pt::DELAY[size_t(tempo)]);
        pt::tick(c, pt::DELAY[size_t(tempo)] - 0.01);
        EXPECT_EQ(c.tubes, 0) << "the tubes wait for the whole delay";
        pt::tick(c, 0.01);
        EXPECT_EQ(c.tubes, 4);
    }

    // A bot waits after every rocket, and its wait stands still while it is shielded.
    Car bot = trooper(37, {0, 0, 0, 3});
    bot.rocket_wait = 0;
    pt::fired(bot);
    EXPECT_EQ(bot.tubes, 3);
    EXPECT_DOUBLE_EQ(bot.rocket_wait, 5.15);
    EXPECT_DOUBLE_EQ(bot.launch_flash, 0.34);
    // A second under a shield leaves rocket_wait at 5.15 while the flash and face timers run out,
    // so the shield holds back the launcher and not the whole tick.
    bot.shield = 1.0;
    pt::tick(bot, 1.0);
    EXPECT_DOUBLE_EQ(bot.rocket_wait, 5.15);
    EXPECT_EQ(bot.launch_flash, 0.0);
    EXPECT_EQ(bot.face_time, 0.0);
    bot.shield = 0;
    // Empty tubes with the whole wait still ahead. Steps of 1/30 s can overshoot its end by up to
    // one step, hence the tolerance.
    bot.tubes = 0;
    EXPECT_NEAR(refill(bot, dt), 5.15, dt);
    EXPECT_EQ(bot.tubes, 4);
}

TEST(Paratrooper, HeavyTransferAndRifleBase) {
    Pulse s;
    EXPECT_FALSE(pt::heavy(s)) << "a record without foot";
    s.module = modules::ROCKET;
    EXPECT_FALSE(pt::heavy(s)) << "a car's rocket";
    s.foot = true;
    EXPECT_TRUE(pt::heavy(s));
    s.module = modules::BASIC;
    EXPECT_FALSE(pt::heavy(s)) << "a soldier's bullet";

    // The stress is 1.24 * power / (sqrt(mass) * strength). Mass 4 and strength 1.2 divide by 2 *
    // 1.2 = 2.4, which gives 17.05.
    const struct {
        double mass, strength, power, want;
    } rows[] = {
        {1.0, 1.0, 33.0, 40.92},
        {4.0, 1.2, 33.0, 1.24 * 33.0 / 2.4},
        {0.0, 1.0, 33.0, 0.0},   // no mass: no stress rather than an infinite one
        {1.0, 0.0, 33.0, 0.0},
        {-1.0, 1.0, 33.0, 0.0},  // no NaN from a negative mass
    };
    for (const auto& r : rows) {
        Car c;
        c.mass = r.mass;
        c.armor_strength = r.strength;
        EXPECT_NEAR(pt::transfer(c, r.power), r.want, 1e-12) << r.mass << " " << r.strength;
    }

    // The base lies 0.19 to the soldier's right, along (cos yaw, -sin yaw), and 1.16 above the
    // foot plus the lift: 3.3 + 1.16 = 4.46. The foot's y becomes the z of the 3D point.
    const struct {
        Vec2 foot;
        double lift, yaw;
        Vec3 want;
    } bases[] = {
        {{0, 0}, 0, 0, {0.19, 1.16, 0}},
        {{10, -4}, 3.3, 0, {10.19, 4.46, -4}},
        {{0, 0}, 0, math::PI / 2, {0, 1.16, -0.19}},
        {{0, 0}, 0, math::PI, {-0.19, 1.16, 0}},
    };
    for (const auto& b : bases) {
        const Vec3 p = pt::rifle_base(b.foot, b.lift, b.yaw);
        EXPECT_NEAR(p.x, b.want.x, 1e-12);
        EXPECT_NEAR(p.y, b.want.y, 1e-12);
        EXPECT_NEAR(p.z, b.want.z, 1e-12);
    }
}

// The career room's soldiers are troopers: their garages plan and buy skill grades.
TEST(ParatrooperCareer, SoldiersOfACareerAreTroopersThatBuyTheirGrades) {
    Career room;
    room.wall_clock = [] { return 1.8e9; };
    CareerCheckpoint saved;
    saved.roster[37].skills = {1, 0, 0, 0};
    saved.roster[37].coins = 500;
    room.begin(JoinSpec{}, saved, true);
    EXPECT_TRUE(room.cars[0].walk);
    EXPECT_TRUE(room.cars[0].trooper);
    EXPECT_EQ(room.cars[0].skills, (std::array<int, 4>{3, 3, 3, 3}));

    Car& c = room.cars[37];
    BotGarage& g = *room.garage_at(37);
    EXPECT_TRUE(c.trooper);
    EXPECT_EQ(c.skills, (std::array<int, 4>{1, 0, 0, 0}));
    ASSERT_TRUE(g.plan);
    EXPECT_EQ(g.plan->op, "drop");
    EXPECT_EQ(g.plan->name, "Бронежилет 1");
    EXPECT_EQ(g.plan->cost, 130);

    c.earned = 5;
    // One call pays from the garage's account, raises the car's grade and plans again. 500 - 130
    // leaves 370, and the next plan is run because the vest now stands at 1.
    room._buy(c, g);
    EXPECT_EQ(g.turn, 1);
    EXPECT_EQ(g.account.coins, 500 - 130);
    EXPECT_EQ(c.skills, (std::array<int, 4>{1, 1, 0, 0}));
    EXPECT_EQ(g.account.skills, c.skills) << "the garage keeps the grades for the checkpoint";
    ASSERT_TRUE(g.plan);
    EXPECT_EQ(g.plan->name, "Бег 1") << "slot 37 raises vest, run, tempo, power";
}

}  // namespace
}  // namespace sim
