/*
 * Follows a plane through its whole cycle: a hit, the fall, the crash, the wreck's rest, a new
 * sortie and the return to cruising. The core field holds the stage, with 0 for flying, 1 for
 * falling and 3 for wrecked. FL::tick answers true while it moves the plane itself and false once
 * the sortie is over and the room's own _plane step must take it on. The later tests skip the fall
 * by setting core to 3 and rest to 0, so that the next tick departs.
 */
#include "sim/flight.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sim/map.h"
#include "sim/math.h"
#include "sim/room.h"

namespace sim {
namespace {

namespace FL = flight;

constexpr double DT = 1.0 / 30.0;

class Flight : public ::testing::Test {
protected:
    Room room;
    // This reference binds into room, so room must stay declared above it.
    Car& plane = room.cars[42];
};

TEST_F(Flight, AHitAlwaysMarksOneSideAndSpinsTheWayOfThatSide) {
    struct Case {
        // Bits 4 and 8 mark the two sides. If neither is set, hit adds one: mask 1 gains 4 and
        // becomes 5, while 0 and 2 gain 8. Bit 4 then spins by +0.62 and bit 8 by -0.62.
        int mask, after;
        double spin;
    } cases[] = {{0, 8, -0.62}, {1, 5, 0.62}, {4, 4, 0.62}, {8, 8, -0.62}, {2, 10, -0.62}};
    for (const Case& k : cases) {
        Car c;
        c.air = true;
        c.mask = k.mask;
        c.w = 2.0;
        c.repair = 1.5;
        c.sortie = Sortie{};
        FL::hit(c);
        EXPECT_EQ(c.mask, k.after) << k.mask;
        EXPECT_DOUBLE_EQ(c.spin, k.spin) << k.mask;
        EXPECT_EQ(c.core, 1);
        // A climbing plane is forced down to at least 0.5 m/s of fall; one already falling faster,
        // like the -3.0 below, keeps its speed.
        EXPECT_DOUBLE_EQ(c.w, -0.5);
        EXPECT_DOUBLE_EQ(c.repair, 0.0);
        EXPECT_FALSE(c.sortie.has_value());
    }
    Car fast;
    fast.w = -3.0;
    FL::hit(fast);
    EXPECT_DOUBLE_EQ(fast.w, -3.0);
}

TEST_F(Flight, AHitPlaneFallsCrashesRestsAndDepartsRepaired) {
    plane.z = 5.0;
    plane.w = 0.0;
    plane.vel = Vec2{20.0, 0.0};
    plane.mask = 1;  // the room's damage marks it; the plane's own step brings it down
    int steps = 0;
    Vec2 before;
    while (plane.core != 3 && steps < 100) {
        // Keeps the speed from before each step, because the crash step both applies drag and cuts
        // the speed to 0.32 of what is left.
        before = plane.vel;
        EXPECT_TRUE(FL::tick(room, plane, DT));
        ++steps;
        if (plane.core == 1) {
            EXPECT_LE(plane.lean.x, 0.0);
            EXPECT_GT(plane.lean.y, 0.0);  // rolls with its spin
        }
    }
    // 5 m from -0.5 m/s under 12.5 m/s²: about 0.86 s.
    EXPECT_NEAR(steps * DT, 0.855, DT);
    EXPECT_EQ(plane.mask, 255);
    EXPECT_DOUBLE_EQ(plane.z, 0.0);
    EXPECT_DOUBLE_EQ(plane.rest, FL::REST);
    EXPECT_NEAR(plane.vel.length(), before.length() * math::exp(-0.37 * DT) * 0.32, 1e-9);
    EXPECT_DOUBLE_EQ(plane.half_width, FL::WRECK_HALF_WIDTH);
    EXPECT_DOUBLE_EQ(plane.height, FL::WRECK_HEIGHT);

    // The wreck slides to a stop, then rests out its 4.6 s.
    plane.vel = Vec2{0.0, 6.0};
    int rest = 0;
    int stopped = -1;
    // The count includes the slide, since the rest time runs from the crash and not from the
    // moment the wreck stops.
    while (plane.core == 3 && rest < 1000) {
        EXPECT_TRUE(FL::tick(room, plane, DT));
        ++rest;
        if (stopped < 0 && plane.v == 0.0) stopped = rest;
    }
    // Braking from 6 m/s at 13 m/s² takes about 0.46 s, or some 14 steps.
    EXPECT_NEAR(stopped * DT, 6.0 / 13.0, DT);
    EXPECT_NEAR(rest * DT, FL::REST, DT + 1e-9);

    // Departure: a fresh sortie from the edge of the world, the plane whole again.
    ASSERT_TRUE(plane.sortie.has_value());
    EXPECT_EQ(plane.core, 0);
    EXPECT_EQ(plane.mask, 0);
    EXPECT_NEAR(plane.sortie->from.length(), 199.0, 1e-9);
    EXPECT_EQ(plane.pos, plane.sortie->from);
    EXPECT_DOUBLE_EQ(plane.shield, 2.0);
    EXPECT_DOUBLE_EQ(plane.z, 0.02);
    EXPECT_DOUBLE_EQ(plane.v, 10.0);
    EXPECT_DOUBLE_EQ(plane.half_width, FL::FLY_HALF_WIDTH);
    EXPECT_DOUBLE_EQ(plane.half_length, FL::FLY_HALF_LENGTH);
    EXPECT_DOUBLE_EQ(plane.height, FL::FLY_HEIGHT);
    Vec2 toward = plane.sortie->end - plane.sortie->from;
    EXPECT_NEAR(plane.vel.cross(toward), 0.0, 1e-6);
    // The zero cross product would also pass for a plane flying directly away, so the positive dot
    // product settles the direction.
    EXPECT_GT(plane.vel.dot(toward), 0.0);
    EXPECT_NEAR((Room::forward(plane.yaw) - plane.vel / 10.0).length(), 0.0, 1e-12);
    EXPECT_NEAR((plane.sortie->a - plane.sortie->from).length(), 19.0, 1e-9);
    EXPECT_NEAR((plane.sortie->end - plane.sortie->b).length(), 36.0, 1e-9);
}

TEST_F(Flight, ASortieLasts56SecondsAndEndsOnTheRoadAtCruiseHeight) {
    plane.mask = 255;
    plane.core = 3;
    plane.rest = 0.0;
    plane.vel = Vec2{};
    ASSERT_TRUE(FL::tick(room, plane, DT));  // departs
    ASSERT_TRUE(plane.sortie.has_value());
    // A copy, because the plane's own sortie is cleared on arrival while its end point is still
    // needed below.
    Sortie s = *plane.sortie;
    double d = plane.d;
    EXPECT_NEAR((s.end - Map::at(d)).length(), 0.0, 1e-9);
    // The road ahead of the first player, 100 m on plus 34 m a candidate strip.
    double lead = room.cars[0].d + 100.0;
    double j = math::wrap(d - lead, Map::LENGTH) / 34.0;
    EXPECT_NEAR(j, std::round(j), 1e-9);
    // A whole number below 17.5 is at most 17, so the farthest strip ends 100 + 17 * 34 = 678 m
    // ahead of the player.
    EXPECT_LT(j, 17.5);

    double top = 0.0;
    int steps = 0;
    while (plane.sortie && steps < 1000) {
        EXPECT_TRUE(FL::tick(room, plane, DT));
        ++steps;
        top = std::max(top, plane.z);
        if (plane.sortie && plane.v > 0.0) {
            Vec2 f = Room::forward(plane.yaw);
            // The cross product grows with speed, so the tolerance is scaled by v to bound the
            // angle instead.
            EXPECT_NEAR(f.cross(plane.vel), 0.0, 1e-6 * plane.v);
        }
    }
    EXPECT_NEAR(steps * DT, FL::CLIMB, DT + 1e-9);
    EXPECT_NEAR((plane.pos - s.end).length(), 0.0, 1e-9);
    EXPECT_NEAR(plane.z, 5.22, 1e-9);
    // The path peaks 6.3 m above the cruise height and comes back down to it before the sortie
    // ends.
    EXPECT_NEAR(top, 11.52, 0.01);
    EXPECT_EQ(plane.lean, Vec2{});
    EXPECT_DOUBLE_EQ(plane.d, d);
    EXPECT_DOUBLE_EQ(plane.x, 0.0);
    // From here the room cruises it, on from the same road point without a jump.
    EXPECT_FALSE(FL::tick(room, plane, DT));
    double v = plane.v;
    room._plane(plane, DT);
    EXPECT_FALSE(plane.sortie.has_value());
    // The first cruise step must advance d by exactly one step of travel, which shows that
    // cruising starts from the sortie's end point.
    EXPECT_NEAR(math::wrap(plane.d - d, Map::LENGTH), plane.v * DT, 1e-9);
    EXPECT_LT((plane.pos - s.end).length(), (v + 1.0) * DT + 0.5);
}

TEST_F(Flight, WithEveryStripBlockedTheBestScoringOneIsStillFlown) {
    for (Site& h : room.houses) {
        h.built = true;
        h.radius = 500.0;  // everything blocks every climb
    }
    plane.core = 3;
    plane.rest = 0.0;
    FL::tick(room, plane, DT);
    ASSERT_TRUE(plane.sortie.has_value());
    EXPECT_EQ(plane.core, 0);
    double lead = room.cars[0].d + 100.0;
    double j = math::wrap(plane.d - lead, Map::LENGTH) / 34.0;
    // Even a blocked choice must land on the 34 m grid of candidate strips, not on some made-up
    // fallback point.
    EXPECT_NEAR(j, std::round(j), 1e-9);
}

}  // namespace
}  // namespace sim
