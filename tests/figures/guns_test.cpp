// Gun models: the generic models by rank, the rotor's ports, the muzzle faces, and the held gun
// chosen per seat (generic fallbacks, remote seats, the rotary items, the item cache).

#include <gtest/gtest.h>

#include "figures/guns.h"
#include "sim/armory.h"
#include "sim/modules.h"

using namespace figures;

TEST(Guns, ModelClampsRankAndCachesEachMesh) {
    EXPECT_EQ(sidearm::model(-1), sidearm::model(0));
    EXPECT_EQ(sidearm::model(7), sidearm::burst());
    EXPECT_EQ(sidearm::model(3), sidearm::burst());
    EXPECT_NE(sidearm::model(0), sidearm::model(1));
    EXPECT_EQ(sidearm::rotor(), sidearm::rotor());
    EXPECT_EQ(sidearm::flash(), sidearm::flash());
}

TEST(Guns, PortsGoRoundTheRotor) {
    struct Case {
        int i;
        engine::Vec3 want;
    } cases[] = {{0, {0, 0.164f, -0.8675f}},        {3, {0, -0.164f, -0.8675f}},
                 {1, {-0.14203f, 0.082f, -0.8675f}}, {2, {-0.14203f, -0.082f, -0.8675f}},
                 {4, {0.14203f, -0.082f, -0.8675f}}, {5, {0.14203f, 0.082f, -0.8675f}}};
    for (const Case& c : cases) {
        const engine::Vec3 p = sidearm::port(c.i);
        EXPECT_NEAR(p.x, c.want.x, 1e-4) << c.i;
        EXPECT_NEAR(p.y, c.want.y, 1e-4) << c.i;
        EXPECT_NEAR(p.z, c.want.z, 1e-6) << c.i;
    }
}

TEST(Guns, MuzzleFacesAreTheFrontmostPoints) {
    EXPECT_NEAR(sidearm::burst()->aabb().min.z, -1.0765f, 1e-4);
    EXPECT_NEAR(sidearm::rapid()->aabb().min.z, -0.5505f, 1e-4);
    EXPECT_NEAR(sidearm::rotor()->aabb().min.z, -sidearm::PORT_FACE, 1e-4);
    // Generic pistols: the muzzle sits just in front of -L.
    const float L[3] = {0.354f, 0.445f, 0.529f};
    for (int t = 0; t < 3; ++t) {
        const float front = sidearm::model(t)->aabb().min.z;
        EXPECT_LT(front, -L[t]) << t;
        EXPECT_GT(front, -L[t] - 0.04f) << t;
    }
    // The flash reaches 0.2 ahead of its point.
    EXPECT_NEAR(sidearm::flash()->aabb().min.z, -0.2f, 0.01f);
}

TEST(Guns, ItemPistolLengthGrowsWithFinish) {
    for (const char* form : {"block", "magnum", "open", "heavy"}) {
        const float a = weapon::pistol(form, 1, 2)->aabb().min.z;
        const float b = weapon::pistol(form, 1, 3)->aabb().min.z;
        EXPECT_NEAR(a - b, 0.005f, 1e-5) << form;
    }
    // Tier and form set the length: L = [0.312, 0.398, 0.485][t] + form term + 0.005 finish.
    EXPECT_NEAR(weapon::pistol("magnum", 2, 0)->aabb().min.z, -(0.485f + 0.085f), 1e-4);
    EXPECT_NEAR(weapon::pistol("slim", 0, 4)->aabb().min.z, -(0.312f - 0.037f + 0.02f), 1e-4);
}

TEST(Guns, EquippedFallsBackToTheGenericModels) {
    // A kind without armory items, and a seat the kind does not have.
    EXPECT_EQ(weapon::equipped(99, 0, 1), sidearm::model(1));
    EXPECT_EQ(weapon::equipped(24, 2, 3), sidearm::burst());
    EXPECT_EQ(weapon::equipped(24, 2, 0), sidearm::model(0));
}

TEST(Guns, RemoteSeatsHoldTheirPistols) {
    // Kind 24's driver at tier 3 has the turret: the seat's tier-2 pistol. Kind 12's seat 2 at
    // tier 3 has the rocket pair: its tier-1 pistol.
    ASSERT_EQ(sim::modules::type_for(24, 0, 3), sim::modules::TURRET);
    ASSERT_EQ(sim::modules::type_for(12, 2, 3), sim::modules::ROCKET);
    EXPECT_EQ(weapon::equipped(24, 0, 3), weapon::equipped(24, 0, 2));
    EXPECT_EQ(weapon::equipped(12, 2, 3), weapon::equipped(12, 2, 1));
}

TEST(Guns, RotaryItemsShowTheHeavyRapidGunAndAreNeverCached) {
    const auto& xm = sim::armory::get_item(14, 0, 3);
    const auto& m134 = sim::armory::get_item(20, 2, 3);
    ASSERT_EQ(xm.form, "rotary");
    ASSERT_EQ(m134.form, "rotary");
    EXPECT_EQ(weapon::equipped(14, 0, 3), sidearm::rapid());
    EXPECT_EQ(weapon::equipped(20, 2, 3), sidearm::rapid());
    EXPECT_FALSE(weapon::caches(std::string(xm.name)));
    EXPECT_FALSE(weapon::caches(std::string(m134.name)));
    EXPECT_TRUE(weapon::rotary(14, 0, 3));
}

TEST(Guns, AnItemIsBuiltOnce) {
    const auto first = weapon::equipped(30, 2, 3);
    const int count = weapon::cached();
    EXPECT_EQ(weapon::equipped(30, 2, 3), first);
    EXPECT_EQ(weapon::cached(), count);
    EXPECT_TRUE(weapon::caches(std::string(sim::armory::get_item(30, 2, 3).name)));
    // A long gun's muzzle is near -l: an "ak74" rifle is 1.048 long.
    EXPECT_NEAR(first->aabb().min.z, -1.048f, 1e-4);
}
