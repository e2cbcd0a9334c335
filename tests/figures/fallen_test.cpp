// Knocked-down walkers: late sightings, the default backward fall, walls, blasts and vehicles
// pushing, the pool limit, the garage, and slots beyond 31.

#include <gtest/gtest.h>

#include <cmath>

#include "figures/fallen.h"
#include "figures/pose.h"
#include "sim/section.h"
#include "sites.h"

using namespace figures;
using net::wire::CarView;
using net::wire::FrameState;

namespace {

FrameState room(int n = 44) {
    FrameState s;
    s.id = 0;
    s.cars.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        s.cars[size_t(i)].slot = i;
        s.cars[size_t(i)].park = true;
    }
    return s;
}

void down(FrameState& s, int slot, sim::Vec2 at, double out = 5.0) {
    CarView& c = s.cars[size_t(slot)];
    c.park = false;
    c.walk = true;
    c.foot = at;
    c.out = out;
}


}  // namespace

TEST(Fallen, FallsBackwardAndSlides) {
    Fallen pool;
    FrameState s = room();
    down(s, 1, {10, 10});
    pool.sync(s, 0.0, {10, 10}, false, false);
    ASSERT_EQ(pool._pool.size(), 1u);
    FallenBody& b = *pool._pool[0];
    EXPECT_NEAR(b._travel.length(), 0.72, 1e-9);
    EXPECT_NEAR(b._travel.y, 0.72, 1e-9) << "look 0 faces -y: backward is +y";
    for (int i = 0; i < 200; ++i) pool.sync(s, 0.02, {10, 10}, false, false);
    EXPECT_TRUE(b._resting);
    EXPECT_NEAR(b.transform.origin.z, 10.72f, 1e-4);
    EXPECT_GE(b.transform.origin.y, 0.035f);
}

TEST(Fallen, LateSightingLiesAtOnceWithoutPush) {
    Fallen pool;
    FrameState s = room();
    down(s, 2, {0, 0}, 2.0);  // 3 s into the fall
    CarView& car = s.cars[3];
    car.park = false;
    car.pos = {0, -1};
    car.vel = {0, 20};
    pool.sync(s, 0.0, {0, 0}, false, false);
    FallenBody& b = *pool._pool[0];
    EXPECT_NEAR(b.age, 3.0, 1e-9);
    EXPECT_DOUBLE_EQ(b._impact, 0.0);
    pool.sync(s, 0.016, {0, 0}, false, false);
    EXPECT_TRUE(b._resting);
}

TEST(Fallen, BlastAndVehiclePushes) {
    std::vector<sim::Site> none;
    sim::Pulse e;
    e.pos = {3.7, 0};
    EXPECT_GT(Fallen::blast_push({0, 0}, {e}, none).length(), 0.4);
    EXPECT_LT(Fallen::blast_push({0, 0}, {e}, none).x, 0.0);
    e.z = 2.82;
    EXPECT_EQ(Fallen::blast_push({0, 0}, {e}, none).length(), 0.0);
    // A standing wall between covers the blast.
    e.z = 0;
    // The house's -y wall at 2.8; the blast 1.7 m inside it, the walker 0.8 m outside, both
    // beside the door.
    const sim::Site h = figures_test::house({0, 6.5});
    e.pos = {1.3, 4.5};
    EXPECT_GT(Fallen::blast_push({1.3, 2.0}, {e}, none).length(), 0.0);
    EXPECT_EQ(Fallen::blast_push({1.3, 2.0}, {e}, {h}).length(), 0.0);

    std::vector<CarView> cars(1);
    cars[0].pos = {0, -2};
    cars[0].vel = {0, 12};  // driving toward +y, its yaw pi
    cars[0].yaw = PI;
    cars[0].kind = 60;
    const sim::Vec2 ahead = Fallen::vehicle_push({0, 0}, cars);
    EXPECT_NEAR(ahead.y, 0.5, 1e-9);
    EXPECT_NEAR(ahead.x, 0.0, 1e-9);
    // Alongside: pushed sideways as well.
    const sim::Vec2 beside = Fallen::vehicle_push({1.1, -1}, cars);
    EXPECT_GT(std::fabs(beside.x), 0.1);
    for (auto change : {0, 1, 2, 3}) {
        std::vector<CarView> c = cars;
        if (change == 0) c[0].vel = {0, 5.9};
        if (change == 1) c[0].air = true;
        if (change == 2) c[0].park = true;
        if (change == 3) c[0].z = 1.5;
        EXPECT_EQ(Fallen::vehicle_push({0, 0}, c).length(), 0.0) << change;
    }
}

TEST(Fallen, WallStopsTheSlide) {
    Fallen pool;
    FrameState s = room();
    auto houses = std::make_shared<std::vector<sim::Site>>();
    houses->push_back(figures_test::house({0, 1.0 + 3.7}));  // its -y wall 1 m behind (+y)
    s.houses = houses;
    sim::Pulse e;
    e.pos = {1.3, -0.5};
    s.impacts.push_back(e);
    down(s, 1, {1.3, 0});  // beside the door
    pool.sync(s, 0.0, {0, 0}, false, false);
    const FallenBody& b = *pool._pool[0];
    EXPECT_GT(b._impact, 0.9);
    EXPECT_LT(b._travel.y, 1.0);
    EXPECT_GT(b._travel.y, 0.3);
}

TEST(Fallen, PoolLimitGarageAndHighSlots) {
    Fallen pool;
    FrameState s = room();
    for (int i = 0; i < 16; ++i) {
        down(s, 20 + i, {double(i), 0});
        pool.sync(s, 0.1, {0, 0}, false, false);
    }
    ASSERT_EQ(pool._pool.size(), 16u);
    FallenBody* oldest = pool._pool[0];
    down(s, 43, {50, 0});
    pool.sync(s, 0.1, {0, 0}, false, false);
    EXPECT_EQ(pool._pool.size(), 16u);
    EXPECT_NEAR(oldest->origin.x, 50.0, 1e-9) << "the next fall takes the oldest body";
    EXPECT_TRUE(pool._down & (uint64_t(1) << 43));
    // Getting up and falling again gives a new body while the old one lies on.
    Fallen again;
    FrameState t = room();
    down(t, 40, {0, 0});
    again.sync(t, 0.1, {0, 0}, false, false);
    t.cars[40].out = 0;
    again.sync(t, 0.1, {0, 0}, false, false);
    t.cars[40].out = 5;
    again.sync(t, 0.1, {0, 0}, false, false);
    EXPECT_EQ(again._pool.size(), 2u);
    // The garage hides the pool; bodies still age.
    const double age = again._pool[0]->age;
    again.sync(t, 0.5, {0, 0}, true, false);
    EXPECT_FALSE(again.visible);
    EXPECT_NEAR(again._pool[0]->age, age + 0.5, 1e-9);
}

TEST(Fallen, ArcOfAFall) {
    FallenBody b;
    // Hat 0 (s = +1), suit 1: look id 0, style -1.0.
    b.start({0, 0}, 0.0, {0, 0.72}, 0.0, 1, 0, 0.0);
    const double lift = 0.68;
    const double duration = (lift + std::sqrt(lift * lift + 2 * 17 * (0.64 - 0.259))) / 17;
    EXPECT_NEAR(b._duration, duration, 1e-12);
    EXPECT_NEAR(b._turn, 0.39 - 0.2, 1e-12);
    EXPECT_EQ(b._spin, 0.0);
    // Half way through the flight: the arc's height, unless a limb would dip below the ground.
    b.age = duration / 2;
    b.animate(Fallen::LIFE);
    const double t = duration / 2;
    EXPECT_GE(b.transform.origin.y, float(0.64 + lift * t - 8.5 * t * t) - 1e-4f);
    // The slide follows travel x slide x (2 - slide).
    const double slide = t / (duration + 0.39);
    EXPECT_NEAR(b.transform.origin.z, 0.72 * slide * (2 - slide), 1e-5);
    // A hard push somersaults: odd hats the other way.
    FallenBody c;
    c.start({0, 0}, 0.0, {}, 1.0, 2, 1, 0.0);
    EXPECT_NEAR(c._spin, -TAU, 1e-12);
    EXPECT_NEAR(c._lift, 5.26, 1e-12);
    EXPECT_EQ(c._id, 1 + 4);
    // At rest from 1.21 s after touching down, the last 0.76 s shrink it away.
    b.age = duration + 1.3;
    b.animate(Fallen::LIFE);
    EXPECT_TRUE(b._resting);
    EXPECT_TRUE(b._rest->visible);
    EXPECT_FALSE(b._torso->visible);
    b.age = Fallen::LIFE - 0.38;
    b.animate(Fallen::LIFE);
    EXPECT_NEAR(b.transform.basis.x.length(), 0.5f, 1e-3);
    EXPECT_NEAR(b.transform.origin.y, 0.259f * 0.5f, 1e-3);
}
