/*
 * Drives hand-made cars through RUN::tick one step at a time and checks what a driving series
 * earns, when it ends and what stays on the car. The driver helper builds a car already under way,
 * advance turns its speed into metres a step, and drive repeats the tick. No Room is created: the
 * state under test sits in the Car, so a test can jump to a late point of a series by setting its
 * counters first.
 */
#include "sim/road_run.h"

#include <gtest/gtest.h>

#include "sim/room.h"

namespace sim {
namespace {

namespace RUN = road_run;

// A started car driving along the road at kmh, on the given mission.
Car driver(double kmh = 60.0, int mission = 0) {
    Car c;
    c.started = true;
    c.bot = false;
    c.mission = mission;
    c.vel = Vec2{0.0, kmh / 3.6};
    return c;
}

// Metres covered in one step: 60 km/h is 16.67 m/s, about 0.556 m at 30 steps a second. The car's
// x is left alone, so it stays on the road until a test moves it.
double advance(const Car& c) { return c.vel.length() / RUN::HZ; }

void drive(Car& c, int steps) {
    for (int i = 0; i < steps; ++i) RUN::tick(c, advance(c));
}

TEST(RoadRun, BonusGrowsWithTheSeriesOnTheRoadMission) {
    struct Case {
        int mission, road_ticks, pay;
    } cases[] = {{0, 0, 30},    {0, 899, 30},  {0, 900, 45},  {0, 1799, 45}, {0, 1800, 60},
                 {0, 90000, 60}, {3, 0, 20},   {3, 5000, 20}, {1, 1800, 20}};
    for (const Case& k : cases) {
        EXPECT_EQ(RUN::bonus(k.mission, k.road_ticks), k.pay) << k.mission << " " << k.road_ticks;
        Car c;
        c.mission = k.mission;
        c.road_ticks = k.road_ticks;
        EXPECT_EQ(RUN::bonus(c), k.pay);
    }
}

TEST(RoadRun, TooSlowNeverStartsAndJustFastEnoughPaysAfterOnePeriod) {
    Car slow = driver(19.0);
    drive(slow, 2000);
    EXPECT_EQ(slow.road_ticks, 0);
    EXPECT_EQ(slow.earned, 0);

    // After 899 steps the task shows 29, which is 899 / 30 rounded down. The 900th step closes the
    // period, pays it and sets progress and distance back to zero.
    Car c = driver(21.0);
    drive(c, 899);
    EXPECT_EQ(c.road_ticks, 899);
    EXPECT_EQ(c.earned, 0);
    EXPECT_EQ(c.progress, 29);
    drive(c, 1);
    // The first period pays 30, and the first series of a driver without a best is a record.
    EXPECT_EQ(c.earned, 30 + RUN::RECORD);
    EXPECT_EQ(c.road_pay, 30);
    EXPECT_EQ(c.road_awards, 1);
    EXPECT_EQ(c.completed, 1);
    EXPECT_EQ(c.records, 1);
    EXPECT_EQ(c.progress, 0);
    EXPECT_DOUBLE_EQ(c.road_advance, 0.0);
}

// A period is paid at the rate in force before its last step: the 900th step pays 30, although
// bonus for 900 steps is already 45.
TEST(RoadRun, ThreePeriodsPayThirtyFortyFiveSixtyAndTheNextSixty) {
    Car c = driver();
    c.road_best = 100000;  // no record in the way
    drive(c, 2700);
    EXPECT_EQ(c.earned, 30 + 45 + 60);
    EXPECT_EQ(c.road_awards, 3);
    EXPECT_EQ(RUN::bonus(c), 60);
    drive(c, 900);
    EXPECT_EQ(c.road_pay, 60);
    EXPECT_EQ(c.earned, 30 + 45 + 60 + 60);
}

TEST(RoadRun, OtherMissionsPayPassiveAndKeepTheTaskProgress) {
    Car c = driver(60.0, 3);
    c.road_best = 100000;
    c.progress = 7;
    drive(c, 1800);
    EXPECT_EQ(c.earned, 2 * RUN::PASSIVE);
    EXPECT_EQ(c.progress, 7);
    EXPECT_EQ(c.completed, 0);
}

TEST(RoadRun, TheSeriesSurvivesGraceStepsOffTheRoadThenPaysItsBlocks) {
    Car c = driver(72.0);  // 20 m/s: 0.667 m a step
    c.road_best = 100000;
    drive(c, 400);  // 2 whole blocks of 150 steps, 266 m
    c.x = 9.0;
    // Steps off the road within the grace neither lengthen the series nor pay. One step more ends
    // it, pays the remainder and clears both counters.
    for (int i = 0; i < RUN::GRACE; ++i) RUN::tick(c, advance(c));
    EXPECT_EQ(c.road_ticks, 400);
    EXPECT_EQ(c.off_ticks, RUN::GRACE);
    EXPECT_EQ(c.earned, 0);
    RUN::tick(c, advance(c));
    EXPECT_EQ(c.road_ticks, 0);
    EXPECT_EQ(c.off_ticks, 0);
    EXPECT_EQ(c.earned, 2 * RUN::RESCUE);
    EXPECT_EQ(c.progress, 0);

    // Back on the road within the grace, the count of steps off starts again.
    Car d = driver();
    drive(d, 10);
    d.x = -8.5;
    drive(d, 30);
    d.x = 8.2;  // the edge still counts as road
    drive(d, 1);
    EXPECT_EQ(d.off_ticks, 0);
    EXPECT_EQ(d.road_ticks, 11);
}

TEST(RoadRun, CollisionGraceHoldsAStoppedCarOnTheRoadButNotOffIt) {
    Car c = driver();
    drive(c, 300);
    c.vel = Vec2{};
    c.bump_ticks = RUN::COLLISION;
    for (int i = 0; i < 119; ++i) RUN::tick(c, 0.0);
    EXPECT_EQ(c.road_ticks, 300);
    EXPECT_EQ(c.bump_ticks, 1);
    RUN::tick(c, 0.0);  // grace used up, far past GRACE steps off
    EXPECT_EQ(c.road_ticks, 0);

    Car d = driver();
    drive(d, 300);
    d.bump_ticks = RUN::COLLISION;
    d.x = 12.0;
    // Off the road a bump buys no extra time: the series ends one step after GRACE, as it would
    // without a collision.
    for (int i = 0; i < RUN::GRACE; ++i) RUN::tick(d, advance(d));
    EXPECT_EQ(d.bump_ticks, 0);
    EXPECT_EQ(d.road_ticks, 300);
    RUN::tick(d, advance(d));
    EXPECT_EQ(d.road_ticks, 0);
}

TEST(RoadRun, RemainderPaysWholeBlocksUpToWholeStretches) {
    // Pay is the smaller of two counts times 4, or times 2 off the road mission: whole 150-step
    // blocks since the last full period, and whole 12 m stretches of distance in either direction.
    // So 450 steps and 25 m give min(3, 2) * 4 = 8, and 1049 steps leave 149, which is no block.
    struct Case {
        int mission, road_ticks;
        double advance;
        int pay;
    } cases[] = {
        {0, 149, 100.0, 0},  {0, 150, 11.99, 0}, {0, 150, 12.0, 4},  {3, 150, 12.0, 2},
        {0, 150, -12.0, 4},  {0, 450, 100.0, 12}, {0, 450, 25.0, 8},  {0, 1049, 500.0, 0},
        {0, 1050, 500.0, 4}, {2, 899, 1e6, 10},
    };
    for (const Case& k : cases) {
        Car c;
        c.mission = k.mission;
        c.road_ticks = k.road_ticks;
        c.road_advance = k.advance;
        EXPECT_EQ(RUN::remainder(c), k.pay) << k.road_ticks << " " << k.advance;
        RUN::reset(c);
        EXPECT_EQ(c.earned, k.road_ticks >= RUN::PART ? k.pay : 0);
        EXPECT_EQ(c.road_ticks, 0);
        EXPECT_FALSE(c.record_paid);
    }
}

TEST(RoadRun, RecordPaysOnceAtTheFirstNewTenthPastTheBest) {
    Car c = driver();
    c.road_best = 1000;
    // A tenth of a second is 3 steps. Both 1000 and 1001 steps fall in tenth 333, so the best
    // moves on without a prize; step 1002 opens tenth 334 and pays.
    drive(c, 1001);
    EXPECT_EQ(c.earned, 30);  // the first period only
    EXPECT_EQ(c.records, 0);
    EXPECT_EQ(c.road_best, 1001);
    drive(c, 1);
    EXPECT_EQ(c.earned, 30 + RUN::RECORD);
    EXPECT_EQ(c.records, 1);
    EXPECT_TRUE(c.record_paid);
    drive(c, 500);
    EXPECT_EQ(c.records, 1);
    EXPECT_EQ(c.road_best, 1502);

    // A best beaten before the series has lasted 30 s pays no record yet.
    Car d = driver();
    d.road_best = 10;
    drive(d, 899);
    EXPECT_EQ(d.records, 0);
    EXPECT_EQ(d.road_best, 899);
}

TEST(RoadRun, WreckParkFootOrNotStartedEndsTheSeriesWithItsRemainder) {
    for (int which = 0; which < 4; ++which) {
        Car c = driver(72.0);
        drive(c, 300);
        // A running collision allowance must not hold the series in these four cases. The 300
        // steps at 20 m/s make two blocks over 200 m, paid on the very next tick.
        c.bump_ticks = 50;
        if (which == 0) c.core = 3;
        if (which == 1) c.park = true;
        if (which == 2) c.walk = true;
        if (which == 3) c.started = false;
        RUN::tick(c, advance(c));
        EXPECT_EQ(c.road_ticks, 0) << which;
        EXPECT_EQ(c.bump_ticks, 0);
        EXPECT_EQ(c.earned, 2 * RUN::RESCUE);
    }
}

TEST(RoadRun, TeleportsAndCrawlsDoNotCount) {
    for (double step : {0.0, 0.079, 2.51, -3.0, 50.0}) {
        Car c = driver();
        RUN::tick(c, step);
        EXPECT_EQ(c.road_ticks, 0) << step;
        EXPECT_EQ(c.road_cycle, 0);
    }
    Car back = driver();
    RUN::tick(back, -0.5);  // reversing along the road still counts
    EXPECT_EQ(back.road_ticks, 1);
    EXPECT_DOUBLE_EQ(back.road_advance, -0.5);
}

TEST(RoadRun, TheStarsCycleRestartsEvery900StepsOfDriving) {
    Car c = driver();
    // Step 899 of the cycle must leave the collected marks alone; the next one wraps to 0 and
    // clears them. An air_ids of 3 is cleared with them, while a lone 1 is carried into the new
    // cycle.
    c.road_cycle = 898;
    c.stars = 0b101;
    c.paid_lap = 0b10;
    c.air_ids = 3;
    drive(c, 1);
    EXPECT_EQ(c.stars, 0b101);
    drive(c, 1);
    EXPECT_EQ(c.road_cycle, 0);
    EXPECT_EQ(c.stars, 0);
    EXPECT_EQ(c.paid_lap, 0);
    EXPECT_EQ(c.air_ids, 0);

    Car one = driver();
    one.road_cycle = 899;
    one.air_ids = 1;  // one plane taken: the task keeps it
    drive(one, 1);
    EXPECT_EQ(one.air_ids, 1);
}

TEST(RoadRun, CountersWrap) {
    Car c = driver();
    c.road_best = 100000;
    // Both counters start at their highest value, 16 bits here and 8 bits for records below, so
    // one more award has to wrap to 0 rather than stick.
    c.road_awards = 65535;
    drive(c, 900);
    EXPECT_EQ(c.road_awards, 0);

    Car d = driver();
    d.records = 255;
    drive(d, 900);
    EXPECT_EQ(d.records, 0);
}

}  // namespace
}  // namespace sim
