// The roof pod: magazine poses, repair poses, rail choice, muzzles, lost parts, the head's aim
// and the turret's beam.

#include <gtest/gtest.h>

#include <cmath>

#include "vehicles/auto_pod.h"
#include "mesh/kit_axes.h"
#include "engine/expect_vec.h"
#include "sim/modules.h"
#include "sim/room.h"

using art::AutoPod;
using engine::Vec3;

namespace {

struct Rig {
    engine::Node root;
    AutoPod* pod;
    explicit Rig(bool rocket, int kind = -1) {
        pod = root.add<AutoPod>();
        pod->setup(kind >= 0 ? kind : rocket ? 12 : 24, rocket ? 2 : 0,
                   rocket ? sim::modules::ROCKET : sim::modules::TURRET);
    }
    AutoPod* operator->() { return pod; }
};

float scale_of(const engine::Node* n) { return n->transform.basis.x.length(); }

}  // namespace

TEST(AutoPod, SetupNamesPartsAndMountsAtTheModulePoint) {
    Rig rocket(true), turret(false);
    EXPECT_EQ(rocket->name, "Comet");
    EXPECT_EQ(turret->name, "Bumble");
    for (const char* n : {"Plinth", "Swivel", "Swivel/Left", "Swivel/Right", "Swivel/Pulse"})
        EXPECT_NE(rocket->find(n), nullptr) << n;
    EXPECT_EQ(turret->find("Swivel/Left"), nullptr);
    const auto at = sim::modules::mount(24);
    expect_near3(turret->transform.origin, {float(at.x), float(at.y), float(at.z)});
    EXPECT_FALSE(rocket->_spark->visible);
    EXPECT_TRUE(rocket->_pair[0]->visible && rocket->_pair[1]->visible);
    EXPECT_FLOAT_EQ(Rig(true, 55)->_nose, 0.46f);
}

TEST(AutoPod, MagazineGrowsAndHidesTheMissiles) {
    Rig pod(true);
    pod->magazine(0.5f, false);
    for (auto* m : pod->_pair) {
        EXPECT_TRUE(m->visible);
        EXPECT_NEAR(scale_of(m), 0.5625f, 1e-6f);
        EXPECT_NEAR(m->transform.origin.y, -0.048125f, 1e-6f);
    }
    pod->magazine(1.0f, true);
    EXPECT_FALSE(pod->_pair[0]->visible);
    EXPECT_TRUE(pod->_pair[1]->visible);
    pod->magazine(0.0f, false);
    EXPECT_FALSE(pod->_pair[0]->visible || pod->_pair[1]->visible);
    // A reload progress that is not a number shows no missiles rather than NaN poses.
    pod->magazine(std::nanf(""), false, 0, 1, std::nanf(""));
    EXPECT_FALSE(pod->_pair[0]->visible || pod->_pair[1]->visible);
    EXPECT_TRUE(std::isfinite(pod->_pair[0]->transform.basis.x.x));
}

TEST(AutoPod, RepairPoseOfARailAndOfTheTurret) {
    Rig pod(true);
    pod->magazine(1.0f, false, 1, 1, 0.5f);
    EXPECT_EQ(pod->_head->mesh, AutoPod::_tray(1, 1));
    ASSERT_NE(pod->_returning, nullptr);
    EXPECT_TRUE(pod->_returning->visible);
    EXPECT_EQ(pod->_returning->mesh, AutoPod::_platform(1));
    EXPECT_NEAR(scale_of(pod->_returning), 0.54f, 1e-6f);
    expect_near3(pod->_returning->transform.origin, {-0.1541f, -0.11178f, 0}, 1e-5f);
    EXPECT_EQ(pod->_fault->mesh, AutoPod::_marker(true, 1, 1));
    EXPECT_FALSE(pod->_pair[0]->visible);

    // A repair of a part that is not lost counts as none.
    pod->magazine(1.0f, false, 1, 2, 0.5f);
    EXPECT_EQ(pod->_active, 0);
    EXPECT_EQ(pod->_fault->mesh, AutoPod::_marker(true, 1, 0));
    EXPECT_FALSE(pod->_returning->visible);

    Rig turret(false);
    turret->magazine(1.0f, false, 1, 1, 0.0f);
    EXPECT_NEAR(scale_of(turret->_head), 0.72f, 1e-6f);
    EXPECT_NEAR(turret->_head->transform.origin.y, -0.1148f, 1e-5f);
    EXPECT_EQ(turret->_head->mesh, AutoPod::_turret_head(true));
    EXPECT_LT(turret->_turn.y.y, 0.95f);  // askew
    turret->magazine(1.0f, false, 1, 1, 0.999f);
    EXPECT_NEAR(scale_of(turret->_head), 1.0f, 1e-3f);
    EXPECT_NEAR(turret->_turn.y.y, 1.0f, 1e-5f);
}

TEST(AutoPod, FireInfersTheRailFromTheMagazine) {
    struct Case {
        bool single;
        int damage;
        float x;  // where the glimmer goes; 0: no shot
    };
    for (const Case& k : {Case{true, 0, -0.335f}, Case{false, 0, 0.335f}, Case{false, 1, 0.335f},
                          Case{false, 2, -0.335f}, Case{false, 3, 0}}) {
        Rig pod(true);
        pod->magazine(1.0f, k.single, k.damage);
        pod->fire();
        SCOPED_TRACE(::testing::Message() << "single " << k.single << " damage " << k.damage);
        if (k.x == 0) {
            EXPECT_FLOAT_EQ(pod->_age, 2.0f);
            EXPECT_FALSE(pod->_spark->visible);
        } else {
            EXPECT_FLOAT_EQ(pod->_age, 0.0f);
            EXPECT_TRUE(pod->_spark->visible);
            EXPECT_FLOAT_EQ(pod->_spark->transform.origin.x, k.x);
        }
    }
}

TEST(AutoPod, MuzzlePoints) {
    Rig pod(true);
    // The right rail's nose, on the head as the idle scan tilts it.
    expect_near3(pod->flash_point(1), pod->_head->global_transform().xform({0.335f, 0, -0.825f}), 1e-5f);
    EXPECT_NE(pod->flash_point(1), pod->flash_point(0));
    pod->magazine(1.0f, false, 2);
    EXPECT_TRUE(pod->flash_point(1).is_zero());
    EXPECT_FALSE(pod->flash_point(0).is_zero());
    pod->tick(0.1f, false);
    EXPECT_TRUE(pod->flash_point(0).is_zero());
}

TEST(AutoPod, FiringPoseTurnsTheHeadAndRecoils) {
    Rig pod(true);
    pod->fire({1, 0}, 0.3f, 0);
    const Vec3 aim = pod->_head->transform.basis * Vec3{0, 0, -1};
    expect_near3(aim, {std::cos(0.3f), std::sin(0.3f), 0}, 1e-5f, "aim");
    EXPECT_NEAR(pod->_spark->transform.basis.x.length(), 1.1f, 1e-6f);
    // Recoil peaks at 0.04 s: the head moves back along its own +z by 0.118 m.
    pod->tick(0.04f, true);
    EXPECT_NEAR(pod->_head->transform.origin.length(), 0.118f, 1e-4f);
    EXPECT_NEAR(pod->_head->transform.origin.dot(aim), -0.118f, 1e-4f);
    // The glimmer ends at 0.093 s; the idle scan begins after 0.46 s.
    pod->tick(0.06f, true);
    EXPECT_FALSE(pod->_spark->visible);
    for (int i = 0; i < 200; ++i) pod->tick(0.02f, true);
    const float yaw = std::sin(1.52f * pod->_clock) * 0.14f;
    const Vec3 rest = pod->_head->transform.basis * Vec3{0, 0, -1};
    EXPECT_NEAR(std::atan2(-rest.x, -rest.z), yaw, 0.05f);
    EXPECT_NEAR(std::asin(rest.y), 0.15f + 0.036f * std::sin(2.85f * pod->_clock), 0.05f);
}

TEST(AutoPod, LostPartsComeOffOnce) {
    Rig pod(true);
    auto parts = pod->detached_parts(1);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].first, AutoPod::_platform(1));
    EXPECT_EQ(parts[1].first, AutoPod::flight_mesh(12));
    pod->magazine(1.0f, true);  // the left missile is gone: only the rail comes off
    EXPECT_EQ(pod->detached_parts(1).size(), 1u);
    pod->magazine(1.0f, true, 1);
    EXPECT_TRUE(pod->detached_parts(1).empty());
    Rig turret(false);
    parts = turret->detached_parts(1);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].first, AutoPod::_projector());
    EXPECT_TRUE(turret->detached_parts(2).empty());
}

TEST(AutoPod, TrackingTurretDrawsItsBeam) {
    Rig pod(false);
    sim::Car c;
    c.beam_yaw = 0.0;
    c.beam_end = sim::Vec3{0, 1.0, -10};
    pod->track(c);
    pod->tick(0, true);
    pod->fire();
    pod->tick(0.02f, true);
    EXPECT_FALSE(pod->_spark->visible);  // a tracking turret has no glimmer
    EXPECT_NEAR(pod->_head->transform.origin.length(), 0.0f, 1e-6f);  // and no recoil
    ASSERT_NE(pod->_beam, nullptr);
    EXPECT_TRUE(pod->_beam->visible);
    expect_near3(pod->_beam->previous, {0, 1, -10}, 1e-4f);
    // A free end glides toward a new end within 3 m; a touching end snaps.
    c.beam_end = sim::Vec3{2.0, 1.0, -10};
    pod->track(c);
    pod->tick(0.01f, true);
    EXPECT_GT(pod->_beam->previous.x, 0.5f);
    EXPECT_LT(pod->_beam->previous.x, 1.9f);
    c.beam_touch = true;
    pod->track(c);
    pod->tick(0.01f, true);
    EXPECT_NEAR(pod->_beam->previous.x, 2.0f, 1e-4f);
    EXPECT_TRUE(pod->_beam->point->visible);
    // A beam shorter than 0.1 m is not drawn; a parked car has none.
    pod->_beam->trace({0, 0, 0}, {0.05f, 0, 0}, 0.01f, false);
    EXPECT_FALSE(pod->_beam->visible);
    c.park = true;
    pod->track(c);
    EXPECT_FALSE(pod->_beam->visible);
}

TEST(KitAxes, QuaternionsRoundTripAndEase) {
    const engine::Basis a = art::axes::ry(0.4f) * art::axes::rx(-0.7f);
    const engine::Basis b = art::axes::to_basis(art::axes::to_quat(a));
    expect_near3(a.x, b.x, 1e-5f);
    expect_near3(a.z, b.z, 1e-5f);
    const engine::Basis half = art::axes::slerp(art::axes::ry(0), art::axes::ry(1.0f), 0.5f);
    expect_near3(half.z, art::axes::ry(0.5f).z, 1e-5f);
}
