/*
 * Checks how stunt ramps are laid out from the map's sites, how they lift and launch a car, and
 * how a named stunt places car 0. Distances are measured outward from the building, so a car
 * driving up a ramp has a falling distance and a velocity against the ramp's outward direction.
 * Most tests put a car at a chosen distance, call the ramp step once and read its height, vertical
 * speed and takeoff code. The last one works on a whole room instead.
 */
#include "sim/stunts.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sim/map.h"
#include "sim/room.h"

namespace sim {
namespace {

namespace ST = stunts;

// Recomputes the launch blend apart from the tested code: 0 up to a, 1 from b on, with an eased
// curve between. a and b must differ, or the division has no meaning.
double smooth(double a, double b, double x) {
    double s = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return s * s * (3.0 - 2.0 * s);
}

class Stunts : public ::testing::Test {
protected:
    // Must stay declared before ramps, whose initializer reads map.sites.
    Map map;
    std::vector<Ramp> ramps = ST::routes(map.sites);

    // A car on ramp r at outward distance d, driving towards the building at speed.
    static Car on_ramp(const Ramp& r, double d, double speed, double across = 0.0) {
        Car c;
        c.pos = r.pos + r.out * d + r.side * across;
        // A negative speed makes the car drive outward, which one case below relies on.
        c.vel = r.out * -speed;
        return c;
    }
};

TEST_F(Stunts, EveryRoomHasTheHouseAndMillRampsACareerRoomTenOnTheFarSide) {
    ASSERT_EQ(ramps.size(), 2u);
    EXPECT_EQ(ramps[0].name, "house");
    EXPECT_EQ(ramps[0].id, 24);
    EXPECT_EQ(ramps[1].name, "mill");
    EXPECT_EQ(ramps[1].id, 13);

    std::vector<Ramp> career = ST::routes(map.sites, true);
    // The order matters as well as the set: house and mill stay first, so index 1 is the mill in
    // both lists. Each id is also an index into map.sites.
    const int ids[] = {24, 13, 5, 11, 12, 19, 23, 26, 30, 33};
    ASSERT_EQ(career.size(), 10u);
    for (size_t i = 0; i < career.size(); ++i) {
        const Ramp& r = career[i];
        EXPECT_EQ(r.id, ids[i]);
        EXPECT_EQ(r.name, map.sites[size_t(r.id)].kind);
        EXPECT_EQ(r.pos, map.sites[size_t(r.id)].pos);
        EXPECT_NEAR(r.out.length(), 1.0, 1e-12);
        EXPECT_NEAR(r.side.dot(r.out), 0.0, 1e-12);
    }
    // The two ramps of every room point away from the road.
    for (const Ramp& r : ramps) {
        double building = std::fabs(Map::project(r.pos).y);
        double entry = std::fabs(Map::project(r.pos + r.out * ST::ENTRY).y);
        EXPECT_GT(entry, building + 20.0) << r.id;
    }
    EXPECT_TRUE(ST::has_route("mill"));
    EXPECT_FALSE(ST::has_route("barn"));
}

TEST_F(Stunts, SurfaceRisesFromTheEntryToTheLipThenStaysFlat) {
    struct Case {
        // The slope is linear, so 25.5, midway between 30 and 21, gives (0.04 + 1.68) / 2 = 0.86.
        double d, h;
    } cases[] = {{30.0, 0.04}, {31.0, 0.04}, {25.5, 0.86}, {21.0, 1.68}, {19.3, 1.68}};
    for (const Case& k : cases) EXPECT_NEAR(ST::surface(k.d), k.h, 1e-12) << k.d;
}

TEST_F(Stunts, CrossingTheMillLipAbove9MetresASecondLaunches) {
    const double dt = 1.0 / 30.0;
    // A step at 12 m/s covers 0.4 m, so this car was still 0.3 m short of the lip one step
    // earlier.
    Car c = on_ramp(ramps[1], ST::LIP - 0.1, 12.0);
    c.z = 1.6;
    c.w = -2.0;
    ST::rise(c, ramps, dt);
    // The code is 8 plus the site id, so 21 for the mill; -1 means no launch.
    EXPECT_EQ(c.takeoff, 8 + 13);
    EXPECT_DOUBLE_EQ(c.z, 1.68);
    // For 12 m/s the share is 4/15, eased to about 0.1754, and 6 + 12.7 * 0.1754 gives 8.2277. The
    // literal below guards against a mistake shared with the helper.
    EXPECT_NEAR(c.w, 6.0 + (18.7 - 6.0) * smooth(8.0, 23.0, 12.0), 1e-12);
    EXPECT_NEAR(c.w, 8.2277, 1e-4);

    // The house by the side street throws with its own lift.
    Car h = on_ramp(ramps[0], ST::LIP - 0.2, 23.0);
    ST::rise(h, ramps, dt);
    EXPECT_EQ(h.takeoff, 8 + 24);
    EXPECT_NEAR(h.w, 14.2, 1e-12);
}

TEST_F(Stunts, ExactlyNineMetresASecondRidesOverTheTop) {
    // 9 m/s, with the last bit of rounding of the ramp's direction taken off.
    Car c = on_ramp(ramps[1], ST::LIP - 0.1, 9.0 - 1e-9);
    // The limit itself must not launch. Rounding in the dot product could push a plain 9.0 just
    // over it, so this confirms the setup first.
    ASSERT_LE(-c.vel.dot(ramps[1].out), 9.0);
    c.z = 1.68;
    ST::rise(c, ramps, 1.0 / 30.0);
    EXPECT_EQ(c.takeoff, -1);
    EXPECT_DOUBLE_EQ(c.z, 1.68);
    EXPECT_DOUBLE_EQ(c.w, 0.0);
}

TEST_F(Stunts, ARampOnlyCarriesCarsDrivingUpItOnItsSurface) {
    const Ramp& r = ramps[1];
    struct Case {
        const char* what;
        double d, speed, across, z, w;
    } cases[] = {
        {"flying 0.2 m above", 25.5, 15.0, 0.0, 0.86 + 0.2, -1.0},
        {"rising", 25.5, 15.0, 0.0, 0.5, 0.5},
        {"driving outward", 25.5, -15.0, 0.0, 0.0, 0.0},
        {"beside the ramp", 25.5, 15.0, ST::HALF + 0.01, 0.0, 0.0},
        {"before the entry", 30.5, 15.0, 0.0, 0.0, 0.0},
        {"past the flat top", 19.2, 15.0, 0.0, 0.0, 0.0},
    };
    // Each case fails one condition for being carried, and the step must then leave height,
    // vertical speed and takeoff untouched. The flying car is 0.2 m above the surface and is
    // ignored, while the one after the loop is 0.13 m above and is caught, so the tolerance lies
    // between.
    for (const Case& k : cases) {
        Car c = on_ramp(r, k.d, k.speed, k.across);
        c.z = k.z;
        c.w = k.w;
        ST::rise(c, ramps, 1.0 / 30.0);
        EXPECT_DOUBLE_EQ(c.z, k.z) << k.what;
        EXPECT_DOUBLE_EQ(c.w, k.w) << k.what;
        EXPECT_EQ(c.takeoff, -1) << k.what;
    }
    // Just under the surface tolerance the car is caught and carried up.
    Car c = on_ramp(r, 25.5, 15.0);
    c.z = 0.86 + 0.13;
    c.w = -0.3;
    ST::rise(c, ramps, 1.0 / 30.0);
    EXPECT_NEAR(c.z, 0.86, 1e-12);
    EXPECT_DOUBLE_EQ(c.w, 0.0);
}

TEST(StuntStart, PutsCarZeroAtRestInFrontOfTheNamedRamp) {
    Room room;
    Car& c = room.cars[0];
    c.vel = Vec2{5.0, 1.0};
    c.z = 2.0;
    c.w = 3.0;
    ST::start(room, "mill");
    const Ramp& mill = room.stunts[1];
    ASSERT_EQ(mill.id, 13);
    EXPECT_NEAR((c.pos - (mill.pos + mill.out * 56.0)).length(), 0.0, 1e-9);
    EXPECT_NEAR((Room::forward(c.yaw) + mill.out).length(), 0.0, 1e-12);  // facing the mill
    Vec2 track = Map::project(c.pos);
    EXPECT_DOUBLE_EQ(c.d, track.x);
    EXPECT_DOUBLE_EQ(c.x, track.y);
    // Equal values mean the move itself leaves no difference between the old and new track
    // distance.
    EXPECT_DOUBLE_EQ(c.previous, c.d);
    EXPECT_EQ(c.vel, Vec2{});
    EXPECT_DOUBLE_EQ(c.z, 0.0);
    EXPECT_DOUBLE_EQ(c.w, 0.0);

    // c is a reference into the room, so a copy is needed to notice a change.
    Car before = c;
    ST::start(room, "barn");  // not a stunt
    EXPECT_EQ(c.pos, before.pos);
}

}  // namespace
}  // namespace sim
