// The on-foot figure: snapping to its record, the device by weapon mode, gliding and landing, the
// marker ring, the vest, and the muzzle flash.

#include <gtest/gtest.h>

#include <cmath>

#include "figures/devices.h"
#include "figures/guns.h"
#include "figures/walker.h"

using namespace figures;
using net::wire::CarView;

namespace {

CarView walker_at(double x, double y) {
    CarView c;
    c.walk = true;
    c.foot = {x, y};
    c.tubes = 4;
    return c;
}

}  // namespace

TEST(Pilot, SnapsToItsRecordAndFlashesOnShots) {
    Pilot f;
    f.build();
    CarView c = walker_at(10, 5);
    c.fired = 3;
    f.drive(c, 0.016, true);
    EXPECT_EQ(f.transform.origin, (engine::Vec3{10, 0.06f, 5}));
    EXPECT_FALSE(f.flash->visible) << "shots counted before the snap do not flash";
    // A small move glides; more than 2 m snaps without a flash for the shots meanwhile.
    c.foot = {10.5, 5};
    f.drive(c, 0.016, false);
    EXPECT_GT(f.transform.origin.x, 10.0f);
    EXPECT_LT(f.transform.origin.x, 10.5f);
    c.foot = {20, 5};
    c.fired = 5;
    f.drive(c, 0.016, false);
    EXPECT_EQ(f.transform.origin.x, 20.0f);
    EXPECT_FALSE(f.flash->visible);
    // dt = 0: no move, but a new shot still flashes; the own figure's flash is 0.62 the size.
    c.fired = 6;
    f.drive(c, 0.0, false);
    EXPECT_TRUE(f.flash->visible);
    EXPECT_NEAR(f.flash->transform.basis.x.x, 1.0f, 1e-6);
    Pilot own;
    own.owned = true;
    own.build();
    own.drive(c, 0.016, true);
    c.fired = 7;
    own.drive(c, 0.0, false);
    EXPECT_NEAR(own.flash->transform.basis.x.x, 0.62f, 1e-6);
}

TEST(Pilot, DeviceByMode) {
    struct Case {
        bool carrier, trooper;
        int mode;
        int tubes;
        std::shared_ptr<engine::Mesh> want;
    } cases[] = {
        {true, false, 0, 4, quad::model(4)},  {true, true, 1, 2, quad::model(2)},
        {false, false, 1, 4, sidearm::burst()}, {false, true, 1, 4, drop_rifle::model()},
        {false, false, 0, 4, sidearm::model(0)},
    };
    for (const Case& k : cases) {
        Pilot f;
        f.build();
        CarView c = walker_at(0, 0);
        c.carrier = k.carrier;
        c.trooper = k.trooper;
        c.mode = k.mode;
        c.tubes = k.tubes;
        f.drive(c, 0.016, true);
        EXPECT_EQ(f.device->mesh, k.want) << k.carrier << k.trooper << k.mode;
    }
    // The paratrooper's barrels spin only on the ground.
    Pilot f;
    f.build();
    CarView c = walker_at(0, 0);
    c.trooper = true;
    c.mode = 1;
    f.drive(c, 0.016, true);
    ASSERT_NE(f.rotary.rotor, nullptr);
    EXPECT_TRUE(f.rotary.rotor->visible);
    c.z = 1.0;
    f.drive(c, 0.016, false);
    EXPECT_FALSE(f.rotary.rotor->visible);
    EXPECT_FALSE(f.device->visible);
}

TEST(Pilot, GlidingAndLanding) {
    Pilot f;
    f.build();
    CarView c = walker_at(0, 0);
    c.z = 0.015;
    f.drive(c, 0.016, true);
    EXPECT_FALSE(f.gliding);
    EXPECT_FALSE(f.parachute->visible);
    c.z = 0.02;
    f.drive(c, 0.016, false);
    EXPECT_TRUE(f.gliding);
    EXPECT_TRUE(f.parachute->visible);
    EXPECT_LE(f.parachute->transform.basis.x.length(), 0.0101f);  // almost flat just above the ground
    c.z = 0.6;
    f.drive(c, 0.016, false);
    EXPECT_NEAR(f.parachute->transform.basis.x.length(), 1.0f, 1e-3);
    // The first frame on the ground dips the torso and throws the lag back.
    c.z = 0.55;
    f.drive(c, 0.016, false);
    c.z = 0.0;
    f.drive(c, 0.016, false);
    EXPECT_GT(f.landing, 0.9);
    EXPECT_LT(f.lag.x, 0.0);
    for (int i = 0; i < 30; ++i) f.drive(c, 0.016, false);
    EXPECT_NEAR(f.landing, std::max(0.0, 1 - 3.85 * 0.016 * 31), 1e-6);
}

TEST(Pilot, MarkerRingAndVest) {
    Pilot f;
    f.build();
    CarView c = walker_at(0, 0);
    c.floor_y = 3.3;  // an upper floor
    c.vest = 5;
    f.drive(c, 0.016, true);
    const float ring = f.transform.origin.y + f.halo->transform.origin.y;
    EXPECT_NEAR(ring, 0.215f, 1e-5);
    EXPECT_EQ(f.vest_shown, 3);
    EXPECT_TRUE(f.jacket->visible);
    c.vest = 0;
    f.drive(c, 0.016, false);
    EXPECT_FALSE(f.jacket->visible);
    // A finite local pitch overrides the record's.
    c.pitch = 0.5;
    f.drive(c, 0.016, false, -0.3);
    const engine::Vec3 fwd = f.device->transform.basis * engine::Vec3{0, 0, -1};
    EXPECT_LT(fwd.y, 0.0f);
}
