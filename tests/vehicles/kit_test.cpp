// The vehicle kit: upgrade pieces per kind and level, riders, the pod's visibility, corner pose,
// caps on the wheels, the emitter of each shot, side shots, ejected riders and the showroom.

#include <gtest/gtest.h>

#include <cmath>

#include "vehicles/auto_pod.h"
#include "vehicles/kit.h"
#include "vehicles/kit_crew.h"
#include "vehicles/cars/car.h"
#include "engine/expect_vec.h"
#include "sim/modules.h"
#include "sim/room.h"
#include "sim/seats.h"

using art::Kit;
using engine::Vec3;

namespace {

struct Rig {
    engine::Node root;
    cars::Car* car;
    Kit* kit;
    Rig(int kind, std::array<int, 4> levels, int crew = 0, std::vector<int> loadout = {0, 0, 1, 3}, bool body = false) {
        car = root.add<cars::Car>();
        if (body) car->_body = car->add<engine::Node>("Body");
        for (int i = 0; i < 4; ++i) {
            auto* w = car->add<engine::MeshNode>("Wheel");
            w->transform.origin = {i % 2 ? 0.9f : -0.9f, 0.45f, i < 2 ? -1.3f : 1.3f};
            car->wheels.push_back(w);
        }
        // The kit alone seats its stand-ins, which count the shots asked of them.
        art::Rider::install(nullptr);
        kit = car->add<Kit>();
        kit->slot = 3;
        kit->setup(kind, levels, crew, loadout);
    }
};

int shots(const art::Rider* rider) { return static_cast<const art::Crew*>(rider)->shots; }

sim::Pulse shot_of(int owner, int seat, int module, int id = 1) {
    sim::Pulse p;
    p.id = id;
    p.owner = owner;
    p.seat = seat;
    p.module = module;
    p.dir = {0, -1};
    return p;
}

}  // namespace

TEST(Kit, UpgradePiecesPerKindAndLevel) {
    struct Case {
        int kind;
        std::array<int, 4> levels;
        bool body;
        bool turbines, guard;
        size_t caps;
    };
    for (const Case& k : {Case{3, {3, 3, 3, 3}, false, false, false, 0},  // a fleet car: none at any level
                          Case{1, {1, 2, 3, 0}, false, true, true, 4}, Case{1, {0, 0, 0, 0}, false, false, false, 0},
                          Case{1, {2, 0, 1, 0}, false, true, true, 0},
                          Case{10, {2, 1, 0, 0}, true, false, false, 4}}) {  // minibus: engine into its panels
        SCOPED_TRACE(::testing::Message() << "kind " << k.kind);
        Rig r(k.kind, k.levels, 0, {0, 0, 1, 3}, k.body);
        EXPECT_EQ(r.kit->child("Turbines") != nullptr, k.turbines);
        EXPECT_EQ(r.kit->child("Guard") != nullptr, k.guard);
        EXPECT_EQ(r.kit->_caps.size(), k.caps);
        if (k.caps) EXPECT_NE(r.kit->child("Rim3"), nullptr);
    }
    EXPECT_EQ(Kit::_part(0, 2), Kit::_part(0, 2));
    EXPECT_NE(Kit::_part(0, 2), Kit::_part(0, 3));
}

TEST(Kit, RidersPerCrewAndThePodSeat) {
    const int cap = sim::seats::capacity(12);
    EXPECT_EQ(Rig(12, {0, 0, 0, 0}, 0).kit->_riders.size(), 1u);
    EXPECT_EQ(Rig(12, {0, 0, 0, 0}, 9).kit->_riders.size(), size_t(cap));
    Rig rockets(12, {0, 0, 0, 0}, 2, {0, 0, 3, 0});
    ASSERT_NE(rockets.kit->_pod, nullptr);
    EXPECT_EQ(rockets.kit->_pod->seat, 2);
    EXPECT_TRUE(rockets.kit->_pod->_rocket);
    Rig turret(24, {0, 0, 0, 3});
    ASSERT_NE(turret.kit->_pod, nullptr);
    EXPECT_FALSE(turret.kit->_pod->_rocket);
    EXPECT_EQ(Rig(24, {0, 0, 0, 2}).kit->_pod, nullptr);
}

TEST(Kit, PodHidesWhenEverythingIsLostOrInTheCabin) {
    Rig r(24, {0, 0, 0, 3});
    r.kit->tick(0.02f, 0);
    EXPECT_TRUE(r.kit->_pod->visible);
    r.kit->tick(0.02f, 255);
    EXPECT_FALSE(r.kit->_pod->visible);
    r.kit->tick(0.02f, 0, {}, {}, 0, 0, 0, false, 0, true);
    EXPECT_FALSE(r.kit->_pod->visible);
}

TEST(Kit, CornerLossTurnsTheGuard) {
    Rig r(1, {2, 0, 3, 0});
    r.kit->tick(0.02f, 16);
    const auto& g = r.kit->_guard->transform;
    const auto want = cars::Car::euler(-0.057, -0.036, 0.068);
    expect_near3(g.basis.x, want.x, 1e-6f);
    expect_near3(g.basis.z, want.z, 1e-6f);
    expect_near3(g.origin, {0.075f, -0.055f, 0}, 1e-6f);
    EXPECT_EQ(r.kit->_drive->transform, engine::Transform{});  // no rear loss
    r.kit->tick(0.02f, 16 | 128);  // and the rear right: the turbines lean and drop
    EXPECT_NEAR(r.kit->_drive->transform.origin.y, -0.13f, 1e-6f);
}

TEST(Kit, CapsRideTheWheelsAndHideWithThem) {
    Rig r(1, {0, 2, 0, 0});
    r.kit->transform.origin = {0, 0.2f, 0};
    r.car->wheels[1]->transform.origin = {0.95f, 0.4f, -1.2f};
    r.kit->tick(0.02f, 1);
    EXPECT_FALSE(r.kit->_caps[0]->visible);
    EXPECT_TRUE(r.kit->_caps[1]->visible);
    expect_near3(r.kit->_caps[1]->global_position(), {0.95f, 0.4f, -1.2f}, 1e-5f);
}

TEST(Kit, EachShotFindsItsEmitter) {
    Rig r(12, {0, 0, 0, 0}, 2, {0, 0, 3, 0});
    auto* pod = r.kit->_pod;
    auto* rider = r.kit->_riders[2];
    // A pistol shot of the pod's seat flashes the rider, not the pod.
    r.kit->shot(2, {shot_of(3, 2, sim::modules::BASIC)});
    EXPECT_EQ(shots(rider), 1);
    EXPECT_FLOAT_EQ(pod->_age, 2.0f);
    // A rocket shot goes to the pod; another car's shot or another seat's is not ours.
    r.kit->shot(2, {shot_of(3, 2, sim::modules::ROCKET), shot_of(4, 2, sim::modules::BASIC, 2),
                    shot_of(3, 1, sim::modules::BASIC, 3)});
    EXPECT_FLOAT_EQ(pod->_age, 0.0f);
    EXPECT_EQ(shots(rider), 1);
    // A rider's own shot is observed and then not aimed twice.
    auto* driver = r.kit->_riders[0];
    r.kit->shot(0, {shot_of(3, 0, sim::modules::BASIC, 7)});
    EXPECT_EQ(shots(driver), 1);
    r.kit->shot(0, {shot_of(3, 0, sim::modules::BURST, 8)});
    EXPECT_EQ(driver->_pulse, 8);
    // Out-of-range seats do nothing.
    r.kit->shot(5, {});
    r.kit->shot(-1, {});
    EXPECT_TRUE(r.kit->flash_point(9).is_zero());
}

TEST(Kit, NoRecordFiresTheInferredRailOrTheTrackingTurretsRider) {
    Rig rockets(12, {0, 0, 0, 0}, 2, {0, 0, 3, 0});
    rockets.kit->shot(2);
    EXPECT_FLOAT_EQ(rockets.kit->_pod->_spark->transform.origin.x, 0.335f);
    Rig turret(24, {0, 0, 0, 3});
    sim::Car c;
    c.beam_end = sim::Vec3{0, 1, -8};
    turret.kit->mount_state(c);
    turret.kit->shot(0);
    EXPECT_EQ(shots(turret.kit->_riders[0]), 1);
    EXPECT_FLOAT_EQ(turret.kit->_pod->_age, 2.0f);
    // A hand aim fires the rider along it.
    turret.kit->shot(0, {}, {}, false, engine::Vec2{0.5f, 0.1f});
    EXPECT_EQ(shots(turret.kit->_riders[0]), 2);
}

TEST(Kit, SideShotsPlayOnceOnARocketPod) {
    for (int kind : {12, 24}) {
        Rig r(kind, {0, 0, 0, 3}, 2, {0, 0, 3, 0});
        auto* rider = r.kit->_riders[size_t(r.kit->_pod->seat)];
        int seen = 14;
        sim::Car c;
        c.side_fired = 16;  // 14 -> 0, wrapping at 16
        r.kit->secondary(c, seen, {}, {});
        EXPECT_EQ(seen, 0);
        EXPECT_EQ(shots(rider), kind == 12 ? 1 : 0) << kind;
        r.kit->secondary(c, seen, {}, {});
        EXPECT_EQ(shots(rider), kind == 12 ? 1 : 0) << kind;
    }
}

TEST(Kit, EjectedRiderGrowsBackWithItsWound) {
    Rig r(12, {0, 0, 0, 0}, 1);
    auto* rider = r.kit->_riders[1];
    const float full = r.kit->_sizes[1];
    struct Case {
        double wound;
        bool visible;
        float size;  // fraction of full
    };
    for (const Case& k : {Case{4.0, false, 0.05f}, Case{3.7, true, 0.5f}, Case{3.5, true, 1.0f}}) {
        r.kit->tick(0.02f, 0, {0, k.wound, 0, 0}, {}, 0, 0, 0, false, 2);
        EXPECT_EQ(rider->visible, k.visible) << k.wound;
        EXPECT_NEAR(rider->transform.basis.x.length() / full, k.size, 0.06f) << k.wound;
    }
    r.kit->tick(0.02f, 0, {}, {}, 0, 0, 0, false, 0);
    EXPECT_TRUE(rider->visible);
    EXPECT_FLOAT_EQ(rider->transform.basis.x.length(), full);
}

TEST(Kit, ImpulseFollowsTheChangeOfMotionButNotInTheShowroom) {
    Rig r(12, {0, 0, 0, 0}, 0);
    r.kit->tick(0.1f, 0, {}, {0, 0});
    // Heading 0 faces -z (ground y): speeding up forward by 1 m/s gives +1.51 along the first axis.
    r.kit->tick(0.1f, 0, {}, {0, -1});
    expect_near3(r.kit->_impulse, {1.51f, 0, 0}, 1e-5f);
    r.kit->tick(0.1f, 0, {}, {1, -1});
    expect_near3(r.kit->_impulse, {0, 1.63f, 0}, 1e-5f);
    r.kit->tick(0.1f, 0, {}, {40, -1});
    EXPECT_NEAR(r.kit->_impulse.length(), 11.0f, 1e-4f);
    // Entering the showroom rests the riders, ends the glimmer and gives no impulse.
    Rig pod(12, {0, 0, 0, 0}, 2, {0, 0, 3, 0});
    pod.kit->_pod->fire();
    pod.kit->_riders[0]->_pulse = 4;
    pod.kit->tick(0.02f, 0, {}, {5, 5}, 0, 0, 0, true);
    EXPECT_FLOAT_EQ(pod.kit->_pod->_age, 2.0f + 0.02f);
    EXPECT_EQ(pod.kit->_riders[0]->_pulse, -1);
    pod.kit->tick(0.02f, 0, {}, {-5, 9}, 0, 3, 0, true);
    EXPECT_TRUE(pod.kit->_impulse.is_zero());
}
