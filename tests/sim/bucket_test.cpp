#include "sim/bucket.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sim/map.h"
#include "sim/math.h"
#include "sim/room.h"
#include "sim/section.h"
#include "standing_car.h"

namespace sim {
namespace {

constexpr double DT = 1.0 / 30.0;
constexpr double PI = math::PI;

// A named change to a car record that should stop something.
struct Spoil {
    const char* what;
    void (*apply)(Car&);
};

TEST(BucketPose, WorkedPosesPinHeightsAndTips) {
    struct Row {
        int mode;
        double t;
        double turn, extension, goal;
    };
    const Row rows[] = {
        {bucket::SWEEP, 0.0, 0.0, 0.0, 0.76},       // resting
        {bucket::SWEEP, 0.3, 1.0, 0.589568, 0.76},  // slewed out, reaching
        {bucket::SWEEP, 1.0, 0.0, 0.0, 0.76},       // home again
        {bucket::BUILD, 0.0, 1.0, 1.0, 1.98},       // top of a build stroke
        {bucket::BUILD, 0.5, 1.0, 0.51, 0.92},
        {bucket::DIG, 0.0, 1.0, 1.0, 1.26},
        {bucket::DIG, 0.5, 1.0, 0.53, 1.26},
        {0, 0.5, 1.0, 0.53, 1.26},  // any other mode strokes like a dig
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.mode << " " << r.t);
        const bucket::Pose p = bucket::pose(r.mode, r.t);
        EXPECT_NEAR(p.turn, r.turn, 1e-6);
        EXPECT_NEAR(p.extension, r.extension, 1e-6);
        EXPECT_NEAR(p.goal, r.goal, 1e-12);
    }

    // Slewed over the front and fully out, the pin drops to goal + 0.25; slewed over the rear
    // and drawn in, it stands 1.6 m above its base height.
    EXPECT_NEAR(bucket::pin_height(1, 1, 0.76, PI), 1.01, 1e-12);
    EXPECT_NEAR(bucket::pin_height(1, 0, 0.76, 0), 3.28, 1e-12);
    EXPECT_NEAR(bucket::pin_height(0, 0, 0.76, PI), 1.68, 1e-12);

    // The stowed tip: the curl (-0.32, -0.24) unturned, the stowed reach along local +y.
    Boom arm;
    arm.mode = bucket::SWEEP;
    arm.angle = 2.0;
    arm.reach = 4.0;
    const Vec3 home = bucket::tip(arm, 0.0);
    EXPECT_NEAR(home.x, 0.0, 1e-12);
    EXPECT_NEAR(home.y, 1.68 - 0.32, 1e-12);
    EXPECT_NEAR(home.z, 0.556 + 1.432 - 0.24, 1e-12);
    // Stroking straight ahead at full extension the tip lies ahead of the pivot.
    arm.mode = bucket::DIG;
    arm.angle = PI;
    const Vec3 out = bucket::tip(arm, 0.0);
    EXPECT_NEAR(out.x, 0.0, 1e-9);
    EXPECT_LT(out.z, 0.556 - 3.0);
}

TEST(BucketAim, PivotIntentAndFootprintInTheCarsFrame) {
    Car c;
    c.pos = {10, 5};
    struct Row {
        double yaw;
        Vec2 offset;
        double angle, reach;
        Vec2 pivot;
    };
    const Row rows[] = {
        {0.0, {0, -3}, PI, 3.0, {10, 5.556}},          // straight ahead
        {0.0, {10, 0}, PI / 2, 4.56, {10, 5.556}},     // right, clamped to the longest reach
        {0.0, {0, 1}, 0.0, 1.92, {10, 5.556}},         // behind, clamped to the shortest
        {PI / 2, {-3, 0}, PI, 3.0, {10.556, 5}},       // facing -x: ahead is -x
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.yaw);
        c.yaw = r.yaw;
        const Boom b = bucket::intent(c, r.offset, bucket::SWEEP, 0.25);
        EXPECT_EQ(b.mode, bucket::SWEEP);
        EXPECT_EQ(b.phase, 0.25);
        EXPECT_FALSE(b.spent);
        EXPECT_NEAR(std::fabs(b.angle), std::fabs(r.angle), 1e-9);
        EXPECT_NEAR(b.reach, r.reach, 1e-9);
        const Vec2 p = bucket::pivot(c);
        EXPECT_NEAR(p.x, r.pivot.x, 1e-9);
        EXPECT_NEAR(p.y, r.pivot.y, 1e-9);
    }

    Car p;
    p.half_width = 1.0;
    p.half_length = 2.0;
    const Vec2 side = bucket::edge(p, {5, 0}), rear = bucket::edge(p, {0.5, 5}), in = bucket::edge(p, {0.3, -0.4});
    EXPECT_NEAR(side.x, 1.0, 1e-12);
    EXPECT_NEAR(side.y, 0.0, 1e-12);
    EXPECT_NEAR(rear.x, 0.5, 1e-12);
    EXPECT_NEAR(rear.y, 2.0, 1e-12);
    EXPECT_NEAR(in.x, 0.3, 1e-12);
    EXPECT_NEAR(in.y, -0.4, 1e-12);
    p.yaw = PI / 2;  // now 2 m long along x
    const Vec2 turned = bucket::edge(p, {5, 5});
    EXPECT_NEAR(turned.x, 2.0, 1e-9);
    EXPECT_NEAR(turned.y, 1.0, 1e-9);
}

TEST(BucketAim, OnlySoundStartedLowCarsAreVictims) {
    Car c, p;
    p.started = true;
    ASSERT_TRUE(bucket::eligible(c, p));
    EXPECT_FALSE(bucket::eligible(c, c));
    const Spoil rows[] = {
        {"plane", [](Car& q) { q.air = true; }},
        {"on foot", [](Car& q) { q.walk = true; }},
        {"parked", [](Car& q) { q.park = true; }},
        {"rebuilding", [](Car& q) { q.rebuilding = true; }},
        {"not started", [](Car& q) { q.started = false; }},
        {"wrecked", [](Car& q) { q.core = 3; }},
        {"shielded", [](Car& q) { q.shield = 0.1; }},
        {"high", [](Car& q) { q.z = 3.6; }},
    };
    for (const Spoil& r : rows) {
        Car q = p;
        r.apply(q);
        EXPECT_FALSE(bucket::eligible(c, q)) << r.what;
    }
}

// An excavator and a few cars on open ground, far from the road and the buildings, binned by
// hand so that only they meet.
class BucketTest : public ::testing::Test {
protected:
    BucketTest() {
        room._clock = 50.0;
        for (Car& c : room.cars) c.park = true;
        stand_still(dig);
        dig.kind = 55;
        dig.pos = spot;
        dig.yaw = 0.0;
        dig.push = -1;
        dig.build = -1;
        dig.mass = 3.0;
        dig.half_width = 1.2;
        dig.half_length = 2.6;
    }

    // Car `slot` placed at the world offset from the excavator's centre, standing still.
    Car& put(int slot, Vec2 offset, double yaw = 0.0) {
        Car& p = room.cars[size_t(slot)];
        stand_still(p);
        p.pos = spot + offset;
        p.yaw = yaw;
        p.mass = 1.0;
        p.half_width = 1.0;
        p.half_length = 2.0;
        p.height = 1.5;
        return p;
    }

    // The sweep strikes only along a clear way; while the way-clear test of people on foot is
    // not built, every way counts as blocked and the tests of a strike cannot run.
    bool open_ground() { return room._foot_clear(bucket::pivot(dig), spot + Vec2{0, -4.2}, 1.0); }

    void bin() {
        room._bodies.clear();
        for (Car& c : room.cars)
            if (!c.park) room._index(c);
    }

    Room room;
    Vec2 spot{-150.0, 40.0};
    Car& dig = room.cars[33];
};

TEST_F(BucketTest, SeekingPicksTheCheapestReachableCarAndAvoidsTheLastOneStruck) {
    // Ahead of the pivot: a near car and a farther one.
    Car& near = put(2, {0, -3.5});
    Car& far = put(3, {3.0, -5.0}, PI / 2);
    bin();
    bucket::begin(room, dig);
    ASSERT_TRUE(dig.boom);
    EXPECT_EQ(dig.boom->mode, bucket::SWEEP);
    EXPECT_EQ(dig.boom->phase, 0.0);
    EXPECT_NEAR(dig.bucket_at, 50.0 + bucket::REPEAT, 1e-12);
    EXPECT_NEAR(std::fabs(dig.boom->angle), PI, 1e-9);  // at the near one, straight ahead

    // Struck last time, the near car costs 40 more and the farther one is taken...
    dig.last_scoop = near.slot;
    dig.boom.reset();
    bucket::begin(room, dig);
    ASSERT_TRUE(dig.boom);
    EXPECT_GT(dig.boom->angle, PI / 2 + 0.1);
    EXPECT_LT(dig.boom->angle, PI - 0.1);
    // ...unless the other one costs more than that.
    far.pos = spot + Vec2{0.0, 7.5};  // behind, out of reach: the struck car is the only one left
    bin();
    dig.boom.reset();
    bucket::begin(room, dig);
    ASSERT_TRUE(dig.boom);
    EXPECT_NEAR(std::fabs(dig.boom->angle), PI, 1e-9);
}

TEST_F(BucketTest, CarsTooCloseTooFarOrTooHighAreNeverTargets) {
    struct Row {
        const char* what;
        Vec2 offset;
        double z;
    };
    const Row rows[] = {
        {"beyond 5.16 m at its nearest point", {0, -7.6}, 0.0},
        {"nearest point within 0.5 m of the pivot", {0, 0.8}, 0.0},
        {"centre beyond 9.27 m", {9.4, 0.0}, 0.0},
        {"higher than 1.8 m", {0, -3.5}, 1.9},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Car& p = put(2, r.offset);
        p.half_width = 0.2;
        p.half_length = 0.2;
        p.z = r.z;
        bin();
        dig.boom.reset();
        bucket::begin(room, dig);
        EXPECT_FALSE(dig.boom);
        EXPECT_NEAR(dig.bucket_at, 50.09, 1e-12);  // look again soon
    }
}

TEST_F(BucketTest, AStrikeKnocksBothCarsWithTheCappedImpulse) {
    // A central blow: equal masses, no levers. impulse = 1.16 * 10 / 2.
    dig.mass = 1.0;
    Car& p = put(2, {0, -3});
    ASSERT_TRUE(bucket::strike(room, dig, p, p.pos + Vec2{0, 2}, {0, 2}, 10.0));
    EXPECT_NEAR(p.vel.x, 0.0, 1e-12);
    EXPECT_NEAR(p.vel.y, -5.8, 1e-12);
    EXPECT_NEAR(dig.vel.y, 5.8, 1e-12);
    EXPECT_NEAR(p.w, 0.57 * 5.8, 1e-12);
    EXPECT_NEAR(dig.lean_rate.y, 0.14 * 5.8, 1e-12);
    EXPECT_NEAR(p.spin, 0.0, 1e-12);

    // A heavy pair struck hard: the impulse stops at 24.
    dig.vel = {};
    dig.mass = 30.0;
    Car& heavy = put(3, {0, -3});
    heavy.mass = 10.0;
    ASSERT_TRUE(bucket::strike(room, dig, heavy, heavy.pos + Vec2{0, 2}, {0, 2}, 13.0));
    EXPECT_NEAR(heavy.vel.length() * heavy.mass, 24.0, 1e-9);
    EXPECT_NEAR(dig.vel.length() * dig.mass, 24.0, 1e-9);
    // A light car: the lift stops at 7.4 m/s.
    dig.vel = {};
    Car& light = put(4, {0, -3});
    light.mass = 0.1;
    ASSERT_TRUE(bucket::strike(room, dig, light, light.pos + Vec2{0, 2}, {0, 2}, 13.0));
    EXPECT_GT(0.57 * light.vel.length(), 7.4);
    EXPECT_NEAR(light.w, 7.4, 1e-12);

    // A speed that is not a number closes nothing.
    dig.vel = {};
    Car& still = put(6, {0, -3});
    EXPECT_FALSE(bucket::strike(room, dig, still, still.pos + Vec2{0, 2}, {0, 2}, std::nan("")));
    EXPECT_EQ(still.vel, Vec2{});
    EXPECT_EQ(dig.vel, Vec2{});

    // Nothing closes: the victim runs away faster than the bucket.
    dig.vel = {};
    Car& runner = put(5, {0, -3});
    runner.vel = {0, -20};
    const Vec2 before = runner.vel;
    EXPECT_FALSE(bucket::strike(room, dig, runner, runner.pos + Vec2{0, 2}, {0, 2}, 10.0));
    EXPECT_EQ(runner.vel, before);
}

TEST_F(BucketTest, ASweepStrikesOnlyBetweenPhasesPointTwoOneAndPointFourSix) {
    ASSERT_TRUE(open_ground()) << "the open ground in front of the arm counts as blocked";
    Car& p = put(2, {0, -4.2});
    bin();
    double struck_at = -1.0;
    for (int i = 0; i < 27 && struck_at < 0; ++i) {
        const double before = dig.boom ? dig.boom->phase : 0.0;
        bucket::tick(room, dig, DT);
        room._clock += DT;
        if (p.vel.length_sq() > 0.0) struck_at = dig.boom ? dig.boom->phase : before;
    }
    ASSERT_GT(struck_at, 0.21);
    EXPECT_LE(struck_at, 0.46 + DT / bucket::DURATION);
    ASSERT_TRUE(dig.boom);
    EXPECT_TRUE(dig.boom->spent);
    EXPECT_EQ(dig.last_scoop, p.slot);
    EXPECT_LT(p.vel.y, 0.0);  // knocked away from the excavator

    // A spent sweep strikes no more, and the boom is emptied at its end.
    p.vel = {};
    p.pos = spot + Vec2{0, -4.2};
    while (dig.boom) {
        bucket::tick(room, dig, DT);
        room._clock += DT;
    }
    EXPECT_EQ(p.vel, Vec2{});

    // Past phase 0.46 the same car within reach is left alone.
    dig.boom = bucket::intent(dig, Vec2{0, -4.6}, bucket::SWEEP, 0.47);
    dig.bucket_at = room._clock + 1.0;
    for (int i = 0; i < 10; ++i) bucket::tick(room, dig, DT);
    EXPECT_EQ(p.vel, Vec2{});
}

TEST_F(BucketTest, ACarBehindAStandingWallIsNotStruck) {
    int id = -1;
    for (int i = 0; i < Map::buildings && id < 0; ++i)
        if (room.houses[size_t(i)].kind == "house" && room.houses[size_t(i)].built) id = i;
    ASSERT_GE(id, 0);
    const Site& h = room.houses[size_t(id)];
    // The excavator 2 m off the +x wall, facing it; the car just inside, within reach.
    dig.pos = section::world_point(h, {h.half.x + 2.0, 0.0});
    dig.yaw = h.yaw + PI / 2;
    Car& p = put(2, {0, 0});
    p.pos = section::world_point(h, {h.half.x - 1.3, 0.0});
    p.yaw = h.yaw;
    bin();
    for (int i = 0; i < 60; ++i) {
        bucket::tick(room, dig, DT);
        room._clock += DT;
    }
    EXPECT_EQ(p.vel, Vec2{});
    EXPECT_EQ(p.w, 0.0);
}

TEST_F(BucketTest, ASweepStepThatDoesNotAdvanceChangesNothing) {
    ASSERT_TRUE(open_ground()) << "the open ground in front of the arm counts as blocked";
    Car& p = put(2, {0, -4.2});
    bin();
    dig.boom = bucket::intent(dig, Vec2{0, -4.6}, bucket::SWEEP, 0.3);
    const Boom before = *dig.boom;
    bucket::sweep(room, dig, 0.3);  // prev == phase: no speed to strike with
    EXPECT_EQ(p.vel, Vec2{});
    EXPECT_EQ(dig.boom->phase, before.phase);
    EXPECT_FALSE(dig.boom->spent);
    bucket::tick(room, dig, 0.0);
    EXPECT_EQ(p.vel, Vec2{});
    EXPECT_TRUE(std::isfinite(dig.boom->phase));
    bucket::tick(room, dig, std::nan(""));
    EXPECT_TRUE(std::isfinite(dig.boom->phase));
    EXPECT_TRUE(std::isfinite(p.vel.x) && std::isfinite(p.vel.y));
}

TEST_F(BucketTest, TheArmStowsWhenTheExcavatorCannotAct) {
    const Spoil rows[] = {
        {"parked", [](Car& q) { q.park = true; }},
        {"rebuilding", [](Car& q) { q.rebuilding = true; }},
        {"not started", [](Car& q) { q.started = false; }},
        {"wrecked", [](Car& q) { q.core = 3; }},
        {"airborne", [](Car& q) { q.z = 0.25; }},
        {"shielded", [](Car& q) { q.shield = 0.5; }},
    };
    put(2, {0, -4.2});
    bin();
    for (const Spoil& r : rows) {
        Car saved = dig;
        dig.boom = bucket::intent(dig, Vec2{0, -4.6}, bucket::SWEEP, 0.1);
        r.apply(dig);
        bucket::tick(room, dig, DT);
        EXPECT_FALSE(dig.boom) << r.what;
        dig = saved;
    }
}

TEST_F(BucketTest, DiggingAndBuildingStrokeAgainstTheNearestWall) {
    int id = -1;
    for (int i = 0; i < Map::buildings; ++i)
        if (room.houses[size_t(i)].kind == "house") id = i;
    ASSERT_GE(id, 0);
    Site& h = room.houses[size_t(id)];
    // The excavator's centre stands 3 m off the house's +x wall, facing it.
    dig.yaw = h.yaw + PI / 2;
    dig.pos = section::world_point(h, {h.half.x + 3.0, 0.0});
    struct Row {
        int push, build;
        double push_time, progress;
        int mode;
        double phase;
    };
    const Row rows[] = {
        {id, -1, 0.30, 0.0, bucket::DIG, 0.25},   // a quarter into the second stroke
        {id, -1, 0.48, 0.0, bucket::DIG, 0.0},    // two sections' worth: a stroke's start
        {-1, id, 0.0, 0.5, bucket::BUILD, 0.0},   // three of six strokes done
        {-1, id, 0.0, 0.25, bucket::BUILD, 0.5},
    };
    for (const Row& r : rows) {
        dig.push = r.push;
        dig.build = r.build;
        dig.push_time = r.push_time;
        h.progress = r.progress;
        bucket::tick(room, dig, DT);
        ASSERT_TRUE(dig.boom);
        EXPECT_EQ(dig.boom->mode, r.mode);
        EXPECT_NEAR(dig.boom->phase, r.phase, 1e-9);
        // Aimed straight ahead at the wall point nearest the pivot, which sits 0.556 m
        // behind the excavator's centre.
        EXPECT_NEAR(std::fabs(dig.boom->angle), PI, 1e-6);
        EXPECT_NEAR(dig.boom->reach, 3.556, 1e-9);
    }
    // A site id past the table stows the arm.
    dig.push = int(room.houses.size());
    bucket::tick(room, dig, DT);
    EXPECT_FALSE(dig.boom);
}

}  // namespace
}  // namespace sim
