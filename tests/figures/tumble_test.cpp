// Thrown riders: landing and bouncing, walls, pads, crash and soft throws, small seats, the pool
// and the one bake per frame.

#include <gtest/gtest.h>

#include <cmath>

#include "figures/tumble.h"
#include "sim/map.h"
#include "sites.h"

using namespace figures;
using engine::Vec3;

// The test sets age by hand and animate brings the body up to it, so a single call can cover
// seconds of flight. Rest is timed on the body's own clock, _time, with one 1/60 s step of
// tolerance.
TEST(Tumble, LandingBounceAndRest) {
    TumbleBody b;
    std::vector<sim::Site> none;
    b.start(4, 1, {0, 0.3f, 0}, {0, -1.0f, 0}, 0, true, none, {}, false);
    b.age = 0.1;
    b.animate(8, none);
    EXPECT_GE(b._landed, 0.0);
    EXPECT_EQ(b._velocity.y, 0.0f) << "1.6 m/s or less: no bounce";
    TumbleBody c;
    c.start(4, 1, {0, 3, 0}, {0, 0, 0}, 0, true, none, {}, false);
    c.age = 0.6;
    c.animate(8, none);
    ASSERT_GE(c._landed, 0.0);
    EXPECT_GT(c._velocity.y, 0.0f);
    c.age = 3.0;
    c.animate(8, none);
    EXPECT_TRUE(c._sleeping);
    EXPECT_NEAR(c._time - c._landed, 1.14, 1.0 / 60 + 1e-9);
}

TEST(Tumble, WallReflectsAcrossAndKeepsAlong) {
    std::vector<sim::Site> houses{figures_test::house({0, 5})};  // its -y wall at 1.3
    TumbleBody b;
    b.start(4, 1, {1.3f, 1.5f, 0}, {1, 0, 10}, 0, true, houses, {}, false);  // beside the door
    // At 10 m/s the wall 1.3 m away is met after about 0.13 s, some 8 of the 20 frames. Stopping
    // at the first frame with a reversed z speed measures that one bounce, before anything later
    // can alter it.
    for (int i = 1; i <= 20 && b._velocity.z > 0; ++i) {
        b.age = i / 60.0;
        b.animate(8, houses);
    }
    EXPECT_LT(b._velocity.z, 0.0f);
    // About 3.7 of the 10 m/s comes back.
    EXPECT_NEAR(-b._velocity.z / 10.0f, 0.37f, 0.05f);
    EXPECT_GT(b._velocity.x, 0.8f) << "the speed along the wall stays";
}

TEST(Tumble, ThrowKindsAndSmallSeats) {
    std::vector<sim::Site> none;
    TumbleBody soft, hard, crash;
    soft.start(4, 0, {0, 1, 0}, {}, 0, true, none, {}, false);
    hard.start(4, 0, {0, 1, 0}, {}, 0, false, none, {}, false);
    crash.start(4, 0, {0, 1, 0}, {}, 0, false, none, {}, true);
    // The flip is start's choice, as is the sign of the spin, so the test reads _flip and takes
    // either: a soft throw turns at 1.4 or 3.0, a hard one at 3.8 or 5.4.
    EXPECT_NEAR(std::fabs(soft._spin), soft._flip == 1 ? 1.4 + 1.6 : 1.4, 1e-9);
    EXPECT_NEAR(std::fabs(hard._spin), hard._flip == 1 ? 3.8 + 1.6 : 3.8, 1e-9);
    EXPECT_NEAR(crash._rebound, 0.46, 1e-9);
    // Kind 3 seats are 0.76: the body grows to 0.85 within 0.19 s of flight.
    TumbleBody small;
    small.start(3, 0, {0, 10, 0}, {}, 0, true, none, {}, false);
    EXPECT_NEAR(small.transform.basis.x.length(), 0.76f, 1e-4);
    small.age = 0.25;
    small.animate(8, none);
    EXPECT_NEAR(small.transform.basis.x.length(), 0.85f, 1e-4);
}

TEST(Tumble, JumpPadSlope) {
    const sim::Map road;  // lays out the road samples once
    (void)road;
    TumbleBody b;
    std::vector<sim::Site> none;
    const sim::Vec2 c = sim::Map::at(50, 0);
    b.start(4, 1, {float(c.x), 3, float(c.y)}, {}, 0, true, none, {{50, 0, true}}, false);
    ASSERT_EQ(b._pads.size(), 1u);
    // The pad's centre lies halfway up its slope, from 0.055 to 1.07, so the ground there is
    // 0.5625.
    EXPECT_NEAR(b.ground_height(c), (0.055 + 1.07) / 2, 1e-3);
    b.age = 4;
    b.animate(8, none);
    EXPECT_NEAR(b._floor, (0.055 + 1.07) / 2, 0.02);
}

TEST(Tumble, PoolLimitsAndOneBakePerFrame) {
    Tumble pool;
    for (int i = 0; i < 10; ++i) {
        pool.launch(4, i % 4, {float(i), 1, 0}, {}, 0, true, false);
        pool.advance(0.1, {0, 0}, false, false);
    }
    ASSERT_EQ(pool._pool.size(), 10u);
    TumbleBody* oldest = pool._pool[0];
    // With ten bodies in the pool, an eleventh launch takes over the oldest one, so the pointer
    // held above now shows the new throw at x = 40.
    pool.launch(4, 0, {40, 1, 0}, {}, 0, true, false);
    EXPECT_EQ(pool._pool.size(), 10u);
    EXPECT_NEAR(oldest->_point.x, 40.0f, 1e-5);
    // The last argument cuts the pool to five. The launches were 0.1 s apart, so those left are
    // about 0.01 to 0.41 s old.
    pool.advance(0.01, {0, 0}, false, true);
    EXPECT_EQ(pool._pool.size(), 5u);
    for (TumbleBody* b : pool._pool) EXPECT_LT(b->age, 0.75) << "the 5 youngest stay";

    // Two unbaked looks at rest in the same frame: one bake per call.
    // (Kind 22's seats 0 and 1 have looks no other test bakes.)
    Tumble two;
    // Equal heights and no starting speed bring both bodies to rest in the same call, which the
    // bake limit needs to show itself.
    two.launch(22, 0, {0, 1, 0}, {}, 0, true, false);
    two.launch(22, 1, {2, 1, 0}, {}, 0, true, false);
    int frames = 0;
    while (!two._pool[0]->_sleeping && frames++ < 100) two.advance(0.05, {0, 0}, false, false);
    ASSERT_TRUE(two._pool[0]->_sleeping && two._pool[1]->_sleeping);
    EXPECT_TRUE(two._pool[0]->_still->visible);
    EXPECT_FALSE(two._pool[1]->_still->visible) << "one new bake per call";
    two.advance(0.05, {0, 0}, false, false);
    EXPECT_TRUE(two._pool[1]->_still->visible);
    // Entering the garage ends every body.
    two.advance(0.1, {0, 0}, true, false);
    // Ended bodies stay in the pool with their age at LIFE or beyond.
    for (TumbleBody* b : two._pool) EXPECT_GE(b->age, Tumble::LIFE);
}
