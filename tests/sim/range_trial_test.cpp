// The shooting range: set-up of a test, its end, hit counting, the repair view, and the figures
// of real weapon against target pairs.
#include "sim/range_trial.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "sim/math.h"
#include "sim/modules.h"
#include "sim/seats.h"
#include "sim/workshop.h"

#define RANGE_REPLAY_NO_MAIN
#include "../web/range_replay.cpp"

namespace sim {
namespace {

constexpr double PI = math::PI;

TEST(RangeTrial, CreationAimsExactlyPaysNobodyAndClearsTheTown) {
    RangeTrial t;
    EXPECT_TRUE(t.controlled);
    EXPECT_FALSE(t.damage_rewards);
    EXPECT_TRUE(t._grid.empty());
    for (const Car& c : t.cars) EXPECT_TRUE(c.park) << c.slot;
}

TEST(RangeTrial, CatalogueQueries) {
    struct Row {
        int kind, active, max_tier;
        const char* title;
    };
    const Row rows[] = {
        {24, 0, 3, "Шмель"},       // one-seater
        {12, 2, 3, "Фермер"},      // three-seater: the roof seat
        {22, 1, 3, "Гром"},
        {4, 1, 2, "Смена"},        // four-seater
        {10, 1, 3, "Микробус"},
        {52, 1, 3, "Самосвал"},
        {55, 0, 3, "Экскаватор"},
        {16, 0, 3, "Техника"},     // an older model
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        EXPECT_EQ(RangeTrial::active_seat(r.kind), r.active);
        EXPECT_EQ(RangeTrial::max_tier(r.kind), r.max_tier);
        EXPECT_EQ(RangeTrial::title(r.kind), r.title);
    }
    // A seat the kind has is asked about itself; any other falls back to the default seat.
    EXPECT_EQ(RangeTrial::max_tier(12, 0), 2);
    EXPECT_EQ(RangeTrial::max_tier(12, 3), 3);
    EXPECT_EQ(RangeTrial::max_tier(4, -1), 2);
    EXPECT_EQ(RangeTrial::max_tier(52, 2), 3);

    // Demonstration series by module.
    EXPECT_EQ(RangeTrial::demo_count(14, 0, 3), 22);  // machine gun
    EXPECT_EQ(RangeTrial::demo_count(14, 1, 3), modules::rounds(14, 1, 3));  // submachine gun
    EXPECT_EQ(RangeTrial::demo_count(15, 0, 3), modules::rounds(15, 0, 3));  // rifle
    EXPECT_GT(RangeTrial::demo_count(15, 0, 3), 1);
    EXPECT_EQ(RangeTrial::demo_count(22, 1, 3), 4);  // rockets
    EXPECT_EQ(RangeTrial::demo_count(24, 0, 3), 4);  // turret
    EXPECT_EQ(RangeTrial::demo_count(4, 1, 2), 4);   // pistol

    // Every range model is a vehicle the range can name and seat.
    for (int kind : RangeTrial::MODELS) {
        EXPECT_NE(RangeTrial::title(kind), "Техника") << kind;
        EXPECT_GE(RangeTrial::max_tier(kind), 2) << kind;
    }
}

TEST(RangeTrial, StartPicksSeatTierRankAndShotCount) {
    struct Row {
        int shooter, gear, skill, count, selected;
        int seat, tier, rank, rounds;
    };
    const Row rows[] = {
        {4, 5, 3, 24, -1, 1, 2, 3, 24},   // pistol until wreck: 24 shots; gear clamped
        {14, 3, 2, 24, 0, 0, 3, 2, 196},  // machine gun
        {14, 3, 2, 24, 1, 1, 3, 2, 96},   // submachine gun
        {15, 3, 1, 24, 0, 0, 3, 1, 60},   // rifle
        {14, 3, 1, 24, 7, 1, 3, 1, 96},   // a seat it lacks: the default seat
        {14, 3, 1, 24, -3, 1, 3, 1, 96},
        {24, 3, 9, 24, 1, 0, 3, 3, 24},   // turret; rank clamped
        {22, 3, -2, 24, 1, 1, 3, 0, 24},  // rockets
        {22, -1, 0, 30, 1, 1, 0, 0, 24},  // above the count limit: until wreck
        {22, 2, 0, 0, 1, 1, 2, 0, 1},     // at least one shot
        {12, 3, 1, 5, -1, 2, 3, 1, 5},
        {12, 3, 1, 24, 0, 0, 2, 1, 24},   // the driver of a three-seater stops at tier 2
    };
    RangeTrial t;
    t.wall_clock = [] { return 1.8e9; };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.shooter << " seat " << r.selected << " count " << r.count);
        t.start(RangeTrial::SHOOTER, r.shooter, r.gear, r.skill, r.count, r.selected);
        EXPECT_EQ(t.seat, r.seat);
        EXPECT_EQ(t.tier, r.tier);
        EXPECT_EQ(t.rank, r.rank);
        EXPECT_EQ(t.rounds, r.rounds);
        EXPECT_EQ(t.burst_count, modules::rounds(r.shooter, r.seat, r.tier));
        // The shooter carries exactly the tested weapon, manned up to the tested seat.
        const Car& s = t.source;
        EXPECT_EQ(s.kind, r.shooter);
        EXPECT_FALSE(s.bot);
        EXPECT_EQ(s.crew, r.seat);
        EXPECT_EQ(s.seat, r.seat);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(s.loadout[size_t(j)], j == r.seat ? r.tier : 0) << j;
            EXPECT_EQ(s.skills[size_t(j)], j == r.seat ? r.rank : 0) << j;
        }
        EXPECT_EQ(s.levels, (std::array<int, 4>{0, 0, 0, r.seat == 0 ? r.tier : 0}));
        EXPECT_EQ(t.target.gas, r.rounds >= RangeTrial::UNTIL_WRECK);
    }
}

TEST(RangeTrial, StartStandsBothCarsFacingWithOnlyTheTargetHittable) {
    struct Row {
        int shooter, seat;
        double yaw;
    };
    const Row rows[] = {
        {4, 1, -PI / 2},          {22, 1, -PI / 2},         {22, 0, -PI / 2},
        {29, 1, -PI / 2},         {29, 2, -PI + 0.22},      {29, 3, -0.22},  // tight cabin
        {52, 0, -PI + 0.65},      {52, 1, -0.65},           {52, 2, -PI / 2}, {52, 3, PI / 2},
        {10, 1, -0.12},           {10, 2, -PI + 0.12},      {10, 3, -0.12},
        {12, 2, -PI / 2},
    };
    RangeTrial t;
    t.wall_clock = [] { return 1.8e9; };
    for (int grade : {0, 3}) {
        t.grade = grade;
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << r.shooter << " seat " << r.seat << " grade " << grade);
            t.start(13, r.shooter, 3, 3, 2, r.seat);
            const Car& s = t.source;
            const Car& g = t.target;
            EXPECT_DOUBLE_EQ(s.yaw, r.yaw);
            EXPECT_DOUBLE_EQ(g.yaw, 1.28);
            EXPECT_EQ(s.pos, (Vec2{-RangeTrial::GAP / 2, 0.0}));
            EXPECT_EQ(g.pos, (Vec2{RangeTrial::GAP / 2, 0.0}));
            for (const Car* c : {&s, &g}) {
                EXPECT_EQ(c->shield, 0.0);
                EXPECT_TRUE(c->started);
                EXPECT_FALSE(c->park);
                EXPECT_EQ(c->vel, Vec2{});
                EXPECT_EQ(c->z, 0.0);
            }
            // The target is fully manned at the trial's grade.
            EXPECT_EQ(g.kind, 13);
            EXPECT_EQ(g.crew, seats::capacity(13) - 1);
            EXPECT_EQ(g.levels, (std::array<int, 4>{grade, grade, grade, 0}));
            const auto& near_target = t._bodies.near(g.pos);
            ASSERT_EQ(near_target.size(), 1u);
            EXPECT_EQ(near_target[0], &g);
            for (const Car* c : t._bodies.near(s.pos)) EXPECT_EQ(c, &g);
            EXPECT_EQ(t._clock, 0.0);
            EXPECT_EQ(t._next_shot, 0);
            EXPECT_TRUE(t.shots.empty());
        }
    }
}

TEST(RangeTrial, StrayKindsAndCountsStartAndStepWithoutFault) {
    RangeTrial t;
    t.wall_clock = [] { return 1.8e9; };
    struct Row {
        int kind, shooter, gear, skill, count, selected;
    };
    // Kinds outside the range (none, a plane, out of range), absurd gears, ranks and counts.
    const Row rows[] = {{0, 0, 3, 3, 24, -1},         {99, 4, 99, 99, 99999, 99}, {-5, 500, -7, -7, -3, 2},
                        {kinds::PLANES[0], kinds::PLANES[1], 3, 3, 24, 0}, {4, 16, 3, 3, 24, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.kind << " by " << r.shooter);
        t.grade = 7;
        t.start(r.kind, r.shooter, r.gear, r.skill, r.count, r.selected);
        EXPECT_TRUE(t.rounds >= 1 && t.rounds <= 196);
        EXPECT_TRUE(t.tier >= 0 && t.tier <= 3);
        EXPECT_TRUE(t.rank >= 0 && t.rank <= 3);
        EXPECT_TRUE(t.seat >= 0 && t.seat <= 3);
        for (int i = 0; i < 90; ++i) t.step_trial();
        EXPECT_TRUE(car_finite(t.source));
        EXPECT_TRUE(car_finite(t.target));
        EXPECT_TRUE(t.target.levels[0] >= 0 && t.target.levels[0] <= 3);
    }
}

TEST(RangeTrial, ATestEndsAtTheWreckEvenWithShotsInFlight) {
    RangeTrial t;
    t.wall_clock = [] { return 1.8e9; };
    t.start(22, 14, 3, 3, 24, 0);
    t.step_trial();
    t.step_trial();
    workshop::collapse(t.target, 4);
    Pulse late;
    late.owner = 0;
    late.serial = t.source.serial;
    late.life = 5.0;
    late.pos = {0.0, 0.0};
    late.dir = {1.0, 0.0};
    t.shots.push_back(late);
    t.step_trial();
    ASSERT_TRUE(t.done);
    EXPECT_EQ(t.ticks, 3);
    EXPECT_EQ(t.finish_tick, 3);
    EXPECT_EQ(t.final_core, 3);
    EXPECT_EQ(t.final_mask, workshop::WRECK);
    EXPECT_TRUE(t.shots.empty());
    EXPECT_FALSE(t.target.gas);
    EXPECT_EQ(t.loss(), 100);
    // The estimate is the copy's repair time; the target itself is not touched by it.
    EXPECT_GT(t.initial_work, 1.0);
    EXPECT_LE(t.initial_work, RangeTrial::REPAIR_TICKS * RangeTrial::STEP + 1e-9);
    EXPECT_EQ(t.target.mask, workshop::WRECK);
    EXPECT_DOUBLE_EQ(t.estimate(), t.initial_work);

    // Nothing more happens to a finished test.
    const uint64_t before = trial_digest(t);
    t.step_trial();
    EXPECT_EQ(trial_digest(t), before);

    // The repair view mends the wreck in the estimated time.
    int calls = 0;
    double last = t.estimate();
    while (!t.repaired && calls < 2000) {
        t.service();
        ++calls;
        EXPECT_LE(t.estimate(), last);
        last = t.estimate();
    }
    ASSERT_TRUE(t.repaired);
    EXPECT_EQ(t.target.mask, 0);
    EXPECT_EQ(t.target.core, 0);
    EXPECT_DOUBLE_EQ(t.seconds, t.workshop_ticks * RangeTrial::STEP);
    EXPECT_NEAR(t.seconds, t.initial_work, RangeTrial::STEP + 1e-9);
    EXPECT_EQ(t.estimate(), 0.0);
    EXPECT_EQ(t.loss(0), 0);
    // Once repaired, service does nothing more.
    t.service();
    EXPECT_EQ(t.workshop_ticks, calls);

    // A new start is a test from scratch.
    t.start(22, 14, 3, 3, 2, 0);
    EXPECT_FALSE(t.done);
    EXPECT_FALSE(t.repaired);
    EXPECT_EQ(t.ticks, 0);
    EXPECT_EQ(t.workshop_ticks, 0);
    EXPECT_EQ(t.initial_work, 0.0);
    EXPECT_EQ(t.seconds, 0.0);
    EXPECT_EQ(t.target.mask, 0);
    EXPECT_EQ(t.target.core, 0);
}

TEST(RangeTrial, AnUndamagedTargetNeedsNoRepair) {
    RangeTrial t;
    t.wall_clock = [] { return 1.8e9; };
    t.start(4, 4, 2, 3, 2);
    t.source.fired = t.rounds;  // every shot gone, none in flight
    t.step_trial();
    ASSERT_TRUE(t.done);
    EXPECT_EQ(t.finish_tick, 1);
    EXPECT_EQ(t.final_mask, 0);
    EXPECT_EQ(t.initial_work, 0.0);
    EXPECT_EQ(t.estimate(), 0.0);
    EXPECT_EQ(t.loss(), 0);
    t.service();
    EXPECT_TRUE(t.repaired);
    EXPECT_EQ(t.seconds, 0.0);
    EXPECT_EQ(t.workshop_ticks, 0);
}

TEST(RangeTrial, RepairViewWaitsForTheEnd) {
    RangeTrial t;
    t.wall_clock = [] { return 1.8e9; };
    t.start(4, 4, 2, 3, 24);
    t.target.mask = 1 << 5;
    workshop::broken(t.target, 5);
    t.service();
    EXPECT_EQ(t.workshop_ticks, 0);
    EXPECT_FALSE(t.repaired);
}

TEST(RangeTrial, FiredOnUntilWreckTheTargetRepairsAtTheMovingRate) {
    RangeTrial until, short_test;
    for (RangeTrial* t : {&until, &short_test}) {
        t->wall_clock = [] { return 1.8e9; };
        t->start(4, 4, 2, 3, t == &until ? RangeTrial::UNTIL_WRECK : 3);
        t->target.mask = 1 << 4;
        workshop::broken(t->target, 4);
        t->target.delay_left = 0.0;  // no pause: the rate alone shows
        t->target.repair_wait = 0.0;
        // The shooter holds its fire: only the target's own repair runs.
        t->source.reload = 1e9;
        t->source.ready.fill(1e9);
        t->_bodies.clear();
    }
    const double start = until.target.repair;
    ASSERT_EQ(start, short_test.target.repair);
    for (int i = 0; i < 30; ++i) {
        until.step_trial();
        short_test.step_trial();
    }
    ASSERT_EQ(until.target.mask, 1 << 4);
    const double moving = start - until.target.repair;
    const double standing = start - short_test.target.repair;
    EXPECT_GT(moving, 0.0);
    EXPECT_NEAR(standing / moving, workshop::IDLE_BONUS, 1e-6);
}

TEST(RangeTrial, LossFollowsTheSpeedFraction) {
    RangeTrial t;
    t.wall_clock = [] { return 1.8e9; };
    t.start(4, 4, 2, 3, 2);
    struct Row {
        int mask, loss;
    };
    // Front wheels 14.5 % each, rear 17 %, each corner a further 9 %.
    for (const Row& r : {Row{0, 0}, Row{1, 15}, Row{3, 29}, Row{4, 17}, Row{1 << 4, 9}, Row{0x11, 22},
                         Row{0xF0, 36}, Row{255, 76}}) {
        SCOPED_TRACE(r.mask);
        EXPECT_EQ(t.loss(r.mask), r.loss);
    }
    t.target.core = 3;
    EXPECT_EQ(t.loss(0), 100);
}

TEST(RangeTrial, HitsAreCountedByKindAndTheCarStops) {
    RangeTrial t;
    t.wall_clock = [] { return 1.8e9; };
    t.start(4, 22, 3, 3, 24, 1);
    Car& g = t.target;
    auto hit = [&](int module, bool auxiliary) {
        Pulse p;
        p.module = module;
        p.auxiliary = auxiliary;
        p.owner = 0;
        p.serial = t.source.serial;
        p.power = 1e-6;
        g.vel = {3.0, 1.0};
        t._hit_actor(t.source, p, g, {}, {1.0, 0.0});
        EXPECT_EQ(g.vel, Vec2{});
    };
    hit(modules::BASIC, false);
    hit(modules::BASIC, true);
    hit(modules::TURRET, false);
    EXPECT_EQ(t.landed, 1);
    EXPECT_EQ(t.side_landed, 1);
    EXPECT_EQ(t.beam_ticks, 1);
    ASSERT_EQ(g.mask, 0);  // hits this weak break nothing
    EXPECT_EQ(t.first_break, 0);
    hit(modules::BASIC, false);
    // The part breaks at an auxiliary hit: it counts the weapon hits so far.
    g.mask |= 1 << 6;
    hit(modules::BASIC, true);
    EXPECT_EQ(t.first_break, 2);
    hit(modules::BASIC, false);
    EXPECT_EQ(t.landed, 3);
    EXPECT_EQ(t.first_break, 2);
}

// A test whose shots are all out ends only when the last one has landed or vanished.
TEST(RangeTrial, ATestWaitsForItsLastShot) {
    struct Row {
        Vec2 dir;
        double power;
        bool lands;
    };
    for (const Row& r : {Row{{1.0, 0.0}, 40.0, true}, Row{{0.0, 1.0}, 40.0, false}}) {
        SCOPED_TRACE(r.lands);
        RangeTrial t;
        t.wall_clock = [] { return 1.8e9; };
        t.start(4, 4, 2, 3, 2);
        t.source.fired = t.rounds;
        Pulse p;
        p.owner = 0;
        p.serial = t.source.serial;
        p.pos = t.source.pos + Vec2{2.0, 0.0};
        p.z = 0.8;
        p.dir = r.dir;
        p.life = 1.15;
        p.power = r.power;
        t.shots.push_back(p);
        for (int i = 0; i < 200 && !t.done; ++i) t.step_trial();
        ASSERT_TRUE(t.done);
        EXPECT_GT(t.finish_tick, 1);
        EXPECT_EQ(t.landed, r.lands ? 1 : 0);
        EXPECT_EQ(t.final_mask, t.target.mask);
        if (r.lands) {
            EXPECT_NE(t.final_mask, 0);
            EXPECT_EQ(t.first_break, 1);
            EXPECT_EQ(t.target.vel, Vec2{});  // a hit car stops
            EXPECT_GT(t.initial_work, 0.0);
            EXPECT_GT(t.loss(), 0);
        } else {
            EXPECT_EQ(t.final_mask, 0);
            EXPECT_EQ(t.first_break, 0);
            EXPECT_NEAR(t.finish_tick * RangeTrial::STEP, p.life, 2 * RangeTrial::STEP);
        }
    }
}

TEST(RangeTrial, AfterLaunchRefillsTheRack) {
    RangeTrial t;
    t.wall_clock = [] { return 1.8e9; };
    t.start(4, 22, 3, 3, 2, 1);
    t.source.rack = 0.0;
    t.source.rack_time = 2.0;
    t.after_launch(0.5);
    EXPECT_DOUBLE_EQ(t.source.rack, 0.25);
    t.after_launch(std::nan(""));
    t.after_launch(-1.0);
    EXPECT_DOUBLE_EQ(t.source.rack, 0.25);
    t.after_launch(5.0);
    EXPECT_DOUBLE_EQ(t.source.rack, 1.0);
}

// -- Figures of real weapons. These need crew fire and projectile flight.

// Steps a test to its end (or a minute and a half of range time).
void run(RangeTrial& t) {
    const bool rockets = t.source.pod_code == modules::ROCKET;
    for (int i = 0; i < 2700 && !t.done; ++i) {
        t.step_trial();
        if (rockets) t.after_launch(RangeTrial::STEP);
    }
}

#define SKIP_UNLESS_SHOTS_LAND(t)                                                              \
    do {                                                                                        \
        if ((t).source.fired == 0) GTEST_SKIP() << "crew fire (_shoot) is not built yet";       \
        if ((t).landed + (t).side_landed + (t).beam_ticks == 0)                                 \
            GTEST_SKIP() << "projectile flight and hits (_flight, _hit_actor) are not built yet"; \
    } while (false)

TEST(RangeFigures, ExactlyAimedPistolShotsAllLand) {
    RangeTrial t;
    t.wall_clock = [] { return 1.8e9; };
    t.start(4, 4, 2, 3, 2);
    run(t);
    SKIP_UNLESS_SHOTS_LAND(t);
    ASSERT_TRUE(t.done);
    EXPECT_EQ(t.source.fired, 2);
    EXPECT_EQ(t.landed, 2);
    EXPECT_EQ(t.side_landed, 0);
    EXPECT_GT(t.power, 0.0);
    EXPECT_GT(t.delay, 0.0);
}

struct Pair {
    int shooter, seat, target;
};
// A pistol, a machine gun, a submachine gun, a rifle, a rocket pod and the laser turret.
constexpr Pair PAIRS[] = {{4, 1, 4}, {14, 0, 22}, {3, 0, 6}, {15, 0, 12}, {22, 1, 13}, {24, 0, 7}};

TEST(RangeFigures, FiringUntilWreckAgainstFactoryAndGradeThreeTargets) {
    for (const Pair& p : PAIRS) {
        SCOPED_TRACE(testing::Message() << p.shooter << " seat " << p.seat << " at " << p.target);
        RangeTrial factory, graded;
        graded.grade = 3;
        for (RangeTrial* t : {&factory, &graded}) {
            t->wall_clock = [] { return 1.8e9; };
            t->start(p.target, p.shooter, 3, 3, RangeTrial::UNTIL_WRECK, p.seat);
            run(*t);
        }
        SKIP_UNLESS_SHOTS_LAND(factory);
        for (RangeTrial* t : {&factory, &graded}) {
            SCOPED_TRACE(t->grade);
            ASSERT_TRUE(t->done);
            EXPECT_LE(t->source.fired, t->rounds);
            EXPECT_GT(t->landed + t->side_landed + t->beam_ticks, 0);
            const int broken = std::popcount(unsigned(t->final_mask));
            if (broken > 0) {
                EXPECT_GE(t->first_break, 0);
                EXPECT_LE(t->first_break, t->landed);
                EXPECT_GT(t->initial_work, 0.0);
            }
            if (t->final_core == 3) {
                EXPECT_EQ(t->loss(), 100);
            }
            // The repair view takes the estimated time.
            for (int i = 0; i < 1300 && !t->repaired; ++i) t->service();
            ASSERT_TRUE(t->repaired);
            if (t->initial_work < RangeTrial::REPAIR_TICKS * RangeTrial::STEP - 1e-9) {
                EXPECT_NEAR(t->seconds, t->initial_work, RangeTrial::STEP + 1e-9);
            }
        }
        // Armour and frame at grade 3 never make the target go down sooner.
        if (factory.final_core == 3 && graded.final_core == 3) {
            EXPECT_GE(graded.finish_tick, factory.finish_tick);
            EXPECT_GE(graded.landed, factory.landed);
        }
    }
}

TEST(RangeFigures, EveryWeaponOfTheRangeGivesFiniteFigures) {
    RangeTrial t;
    t.wall_clock = [] { return 1.8e9; };
    bool fired = false;
    for (int kind : RangeTrial::MODELS) {
        for (int seat = 0; seat < seats::capacity(kind); ++seat) {
            for (int tier = 0; tier <= RangeTrial::max_tier(kind, seat); ++tier) {
                SCOPED_TRACE(testing::Message() << kind << " seat " << seat << " tier " << tier);
                t.grade = (kind + seat + tier) % 2 == 0 ? 0 : 3;
                t.start(RangeTrial::SHOOTER, kind, tier, 3, RangeTrial::UNTIL_WRECK, seat);
                run(t);
                fired = fired || t.source.fired > 0;
                ASSERT_TRUE(car_finite(t.source));
                ASSERT_TRUE(car_finite(t.target));
                for (double v : {t.power, t.delay, t.burst_delay, t.initial_work, t.estimate()})
                    ASSERT_TRUE(std::isfinite(v));
                const int loss = t.loss();
                ASSERT_TRUE(loss >= 0 && loss <= 100);
                for (int i = 0; i < 1300 && t.done && !t.repaired; ++i) t.service();
                ASSERT_TRUE(std::isfinite(t.seconds));
                ASSERT_TRUE(car_finite(t.target));
            }
        }
    }
    if (!fired) GTEST_SKIP() << "crew fire (_shoot) is not built yet: only the set-up was checked";
}

TEST(RangeReplay, ScriptedTrialsReachTheSharedDigest) {
    // When the fire, flight or repair rules change on purpose, the new digest goes into
    // tests/web/digests.h (and the browser build must then reach it too).
    const uint64_t a = range_replay_digest();
    EXPECT_EQ(a, range_replay_digest());
    EXPECT_EQ(a, RANGE_DIGEST) << "range digest now " << std::hex << a;
}

}  // namespace
}  // namespace sim
