// On-foot devices: the launcher's lowering curve and its tubes, the canopy tints, and the drop
// rifle's barrel spin.

#include <gtest/gtest.h>

#include <cmath>

#include "figures/devices.h"
#include "figures/guns.h"
#include "figures/pose.h"
#include "sim/room.h"

using namespace figures;

TEST(Devices, LauncherLowering) {
    sim::Car p;
    p.bot = false;
    struct Case {
        double wait;
        double want;
    } cases[] = {{7.2, 0.0}, {3.0, 1.0}, {0.24, 0.5}, {0.0, 0.0}, {-1.0, 0.0}, {5.08, 0.0}};
    for (const Case& c : cases) {
        p.rocket_wait = c.wait;
        EXPECT_NEAR(quad::lower(p), c.want, 1e-9) << c.wait;
    }
    p.bot = true;
    p.rocket_wait = 3.0;
    EXPECT_EQ(quad::lower(p), 0.0);
}

TEST(Devices, LauncherTubesAndFlashTube) {
    // model(0) has four empty tubes; each loaded tube adds a warhead and a tip at both ends.
    const int empty = quad::model(0)->surface(0).vertex_count();
    const int one = quad::model(1)->surface(0).vertex_count();
    const int full = quad::model(4)->surface(0).vertex_count();
    EXPECT_EQ(one - empty, (full - empty) / 4);
    EXPECT_EQ(quad::model(9), quad::model(4));
    EXPECT_EQ(quad::model(-3), quad::model(0));
    // The flash shows at the tube that emptied last; a full launcher at tube 3.
    const int want[5] = {3, 2, 1, 0, 3};  // by loaded count 0..4
    for (int n = 0; n <= 4; ++n) EXPECT_EQ(quad::flash_tube(n), want[n]) << n;
    EXPECT_EQ(quad::port(1).x, 0.112f);
    EXPECT_EQ(quad::port(2).y, -0.112f);
    EXPECT_EQ(quad::port(0).z, -0.741f);
}

TEST(Devices, CanopyTints) {
    EXPECT_EQ(canopy::mesh(5), canopy::mesh(1));
    EXPECT_NE(canopy::mesh(0), canopy::mesh(1));
    const engine::Aabb box = canopy::mesh(0)->aabb();
    EXPECT_NEAR(box.max.x, 2.51f * std::sin(1.56f) * 1.0f, 0.08f);
    EXPECT_NEAR(box.max.y, 5.373f + 0.0345f, 0.01f);
}

TEST(Devices, BarrelSpin) {
    engine::Node holder;
    engine::Node flash;
    BarrelSpin spin;
    spin.animate(holder, &flash, true, true, 0.0);
    ASSERT_NE(spin.rotor, nullptr);
    EXPECT_NEAR(spin.speed, drop_rifle::STEP / (2.0 / 30.0), 1e-9);
    EXPECT_EQ(spin.active, 0);
    // The flash sits on the top barrel's muzzle: the rifle's TIP.
    EXPECT_NEAR(flash.transform.origin.z, drop_rifle::TIP.z, 1e-4);
    EXPECT_NEAR(flash.transform.origin.y, 0.0f, 1e-4);
    // Two shots 2/30 s apart: the next barrel stands at the top and carries the flash.
    spin.animate(holder, &flash, true, true, 2.0 / 30.0);
    EXPECT_EQ(spin.active, 5);
    EXPECT_NEAR(flash.transform.origin.y, 0.0f, 1e-3);
    // A frame above 0.1 s counts as 0.1; a negative one advances nothing.
    const double phase = spin.phase;
    spin.animate(holder, &flash, true, false, -1.0);
    EXPECT_EQ(spin.phase, phase);
    // Full speed for 0.105 s after the last shot, then stopped within about 0.4 s.
    BarrelSpin coast;
    coast.animate(holder, nullptr, true, true, 0.0);
    double t = 0.0;
    while (coast.speed > 0 && t < 2.0) {
        coast.animate(holder, nullptr, true, false, 0.01);
        t += 0.01;
        if (t < 0.1) {
            EXPECT_NEAR(coast.speed, 15.708, 1e-3);
        }
    }
    EXPECT_NEAR(t, 0.105 + 15.708 / 39.0, 0.03);
    coast.animate(holder, nullptr, false, false, 0.0);
    EXPECT_FALSE(coast.rotor->visible);
    EXPECT_EQ(coast.speed, 0.0);
}
