// The wreck effects through scripted damage sequences: thrown parts, snaps, phases, wrecks and
// their lids and explosions, pod pieces, limits, the garage, the lane box, resting poses, smoke
// and aircraft.

#include <gtest/gtest.h>

#include <cmath>

#include "vehicles/air/air.h"
#include "vehicles/auto_pod.h"
#include "vehicles/kit.h"
#include "vehicles/wreck.h"
#include "vehicles/wreck_form.h"
#include "vehicles/cars/car.h"
#include "engine/expect_vec.h"
#include "sim/room.h"

using art::Wreck;
using art::WreckActor;
using engine::Vec3;

namespace {

std::shared_ptr<engine::Mesh> box(Vec3 size) {
    art::Shapes m;
    m.box({}, size, engine::Color::hex(0x808080));
    return m.finish();
}

// A hand-built car with one actor. Tests edit c, the simulated state, between frames, while a
// carries what the effects remember from frame to frame.
struct Scene {
    engine::Node root;
    Wreck* wreck;
    cars::Car* car;
    WreckActor a;
    sim::Car c;
    explicit Scene(int kind = 12, int crew = 0, std::vector<int> loadout = {0, 0, 1, 3}) {
        wreck = root.add<Wreck>();
        car = root.add<cars::Car>();
        car->_body = car->add<engine::MeshNode>("Body", box({1.8f, 1.2f, 4}));
        car->_frame = car->add<engine::Node>("Frame");
        for (int i = 0; i < 4; ++i) {
            auto* w = car->add<engine::MeshNode>("Wheel", box({0.3f, 0.9f, 0.9f}));
            // Odd indices are on the right and the first two in front: 0 front-left, 1
            // front-right, 2 rear-left, 3 rear-right. The parts follow the same order; in the
            // damage mask wheels take bits 0 to 3 and parts bits 4 to 7.
            w->transform.origin = {i % 2 ? 0.9f : -0.9f, 0.45f, i < 2 ? -1.3f : 1.3f};
            car->wheels.push_back(w);
            auto* p = car->add<engine::MeshNode>("Part", box({0.6f, 0.5f, 0.8f}));
            p->transform.origin = {i % 2 ? 0.7f : -0.7f, 0.7f, i < 2 ? -1.8f : 1.8f};
            car->parts.push_back(p);
        }
        a.car = car;
        a.kit = car->add<art::Kit>();
        a.kit->setup(kind, {0, 0, 0, 0}, crew, loadout);
        c.kind = kind;
    }
    // Advancing comes before applying, so a piece thrown in this frame is not aged until the next
    // one. That is why tests can read a full life right after the throw.
    void frame(float dt = 1.0f / 30, bool snap = false) {
        wreck->advance(dt, false, false);
        wreck->apply(a, c, 0, snap);
    }
};

// Lengths of the three basis axes. Rotation leaves them at 1, so only scaling shows.
Vec3 unit_scale(const engine::Basis& b) { return {b.x.length(), b.y.length(), b.z.length()}; }

}  // namespace

TEST(Wreck, LostPartFliesAndAClearedBitShowsItAgain) {
    Scene s;
    s.frame();
    s.c.mask = 1;
    s.frame();
    EXPECT_FALSE(s.car->wheels[0]->visible);
    ASSERT_EQ(s.wreck->debris.size(), 1u);
    EXPECT_TRUE(s.wreck->debris[0].wheel);
    EXPECT_EQ(s.wreck->debris[0].mesh->mesh, s.car->wheels[0]->mesh);
    EXPECT_FLOAT_EQ(s.wreck->debris[0].life, 1.72f);
    // A snap frame hides without throwing.
    s.c.mask = 1 | 32;
    // Bit 0 was already lost, so only bit 5, parts[1], is new here, and the snap keeps it from
    // being thrown.
    s.frame(1.0f / 30, true);
    EXPECT_FALSE(s.car->parts[1]->visible);
    EXPECT_EQ(s.wreck->debris.size(), 1u);
    // A bit that clears shows the part again, and nothing flies.
    s.c.mask = 32;
    s.frame();
    EXPECT_TRUE(s.car->wheels[0]->visible);
    EXPECT_EQ(s.wreck->debris.size(), 1u);
    EXPECT_EQ(s.a.mask, 32);
    // The piece lands, rests and is gone after its life.
    for (int i = 0; i < 60; ++i) s.frame();
    // Sixty frames are 2 s, longer than the 1.72 s life. The spent piece is then kept among the
    // spares.
    EXPECT_TRUE(s.wreck->debris.empty());
    EXPECT_EQ(s.wreck->_spares.size(), 1u);
}

TEST(Wreck, PhasesSquashSmokeAndWreck) {
    Scene s;
    s.c.core = 2;
    s.frame();
    const auto& b = s.car->_body->transform.basis;
    // Phase 2 makes the body 3.2 % wider, 15.6 % lower and 7.2 % shorter.
    EXPECT_NEAR(b.x.length(), 1.032f, 1e-5f);
    EXPECT_NEAR(b.y.length(), 0.844f, 1e-5f);
    EXPECT_NEAR(b.z.length(), 0.928f, 1e-5f);
    ASSERT_NE(s.a.smoke, nullptr);
    // A car shows 4, 6 and 8 puffs in phases 1, 2 and 3; the aircraft below already has 6 in phase
    // 1.
    EXPECT_EQ(s.a.smoke->multimesh->drawn_count(), 6);
    EXPECT_EQ(s.a.smoke->name, "Ash");
    // The vehicle's pose sets the body's basis afresh each frame; the squash stays on it.
    s.car->_body->transform.basis = engine::Basis::rotation({1, 0, 0}, 0.05f);
    s.frame();
    EXPECT_NEAR(s.car->_body->transform.basis.y.length(), 0.844f, 1e-5f);
    // Turning about x by 0.05 tilts the y axis to (0, cos 0.05, sin 0.05). The squash must change
    // that axis's length but not its direction.
    EXPECT_NEAR(s.car->_body->transform.basis.y.normalized().z, std::sin(0.05f), 1e-5f);
    s.c.core = 0;
    s.frame();
    // The test does not reset the pose before this frame, so the effects have to take their own
    // squash off the body again.
    expect_near3(unit_scale(s.car->_body->transform.basis), {1, 1, 1}, 1e-6f);
    EXPECT_FALSE(s.a.smoke->visible);

    s.c.core = 3;
    // Going straight from 0 to 3 without a snap is what throws the lid and starts the explosion.
    s.frame();
    EXPECT_FALSE(s.car->_body->visible);
    EXPECT_FALSE(s.car->_frame->visible);
    ASSERT_NE(s.a.bent, nullptr);
    EXPECT_EQ(s.a.bent->name, "Buckled");
    EXPECT_EQ(s.a.bent->mesh, art::wreck_form::model(12).shell);
    ASSERT_EQ(s.wreck->debris.size(), 1u);  // the lid
    EXPECT_EQ(s.wreck->debris[0].mesh->mesh, art::wreck_form::model(12).lid);
    EXPECT_FLOAT_EQ(s.wreck->debris[0].life, 2.31f);
    ASSERT_EQ(s.wreck->bursts.size(), 1u);
    EXPECT_EQ(s.wreck->bursts[0].ball->name, "Flash");
    EXPECT_EQ(s.a.kit->transform, engine::Transform{});
    EXPECT_EQ(s.a.smoke->multimesh->drawn_count(), 8);
    expect_near3(unit_scale(s.car->_body->transform.basis), {1, 1, 1}, 1e-6f);

    s.c.core = 0;
    s.frame();
    EXPECT_TRUE(s.car->_body->visible);
    EXPECT_FALSE(s.a.bent->visible);
    EXPECT_FALSE(s.a.smoke->visible);
    // The explosion is over after 0.46 s.
    for (int i = 0; i < 15; ++i) s.frame();
    // The repair frame and these 15 make 16 steps of 1/30 s, 0.53 s in all. The finished burst is
    // kept on standby.
    EXPECT_TRUE(s.wreck->bursts.empty());
    EXPECT_EQ(s.wreck->_standby.size(), 1u);
}

TEST(Wreck, WreckOnASnapShowsTheShellOnly) {
    Scene s;
    s.c.core = 3;
    s.c.mask = 255;
    s.frame(1.0f / 30, true);
    EXPECT_TRUE(s.a.bent->visible);
    EXPECT_TRUE(s.wreck->debris.empty());
    EXPECT_TRUE(s.wreck->bursts.empty());
}

TEST(Wreck, RocketPodThrowsItsRailAndMissile) {
    Scene s(12, 2, {0, 0, 3, 0});
    auto* pod = s.a.kit->_pod;
    ASSERT_NE(pod, nullptr);
    s.frame();
    s.c.pod_damage = 1;
    s.frame();
    // The rail is thrown first and the missile second; the checks below rely on that order.
    ASSERT_EQ(s.wreck->debris.size(), 2u);
    EXPECT_EQ(s.wreck->debris[0].mesh->mesh, art::AutoPod::_platform(1));
    EXPECT_EQ(s.wreck->debris[1].mesh->mesh, art::AutoPod::flight_mesh(12));
    // The missile is pushed 1.35 m/s along its nose (-z) and 0.65 m/s up beyond the rail.
    const Vec3 push = s.wreck->debris[1].v - s.wreck->debris[0].v - Vec3{0, 0.65f, 0};
    // Subtracting the rail's velocity removes what both pieces share, and taking off the 0.65 lift
    // leaves only the push along the nose. Its length is checked because the head's aim spreads it
    // over y and z.
    EXPECT_NEAR(push.length(), 1.35f, 1e-4f);
    EXPECT_LT(push.z, -1.3f);  // forward, tilted up a little with the head's aim
    // Once the pod knows the damage nothing more comes off.
    s.a.kit->mount_state(s.c);
    // pod_damage is still 1 here, so an unchanged count shows that the same damage is not thrown
    // twice.
    s.frame();
    EXPECT_EQ(s.wreck->debris.size(), 2u);
    (void)pod;
}

TEST(Wreck, LimitsTheGarageAndLite) {
    Scene s;
    for (int i = 0; i < 45; ++i) s.wreck->_throw(box({0.3f, 0.3f, 0.3f}), {}, nullptr, 5, 0, {0, 1, 0}, false);
    // One throw more than the limit of 44.
    EXPECT_EQ(s.wreck->debris.size(), 44u);
    s.wreck->advance(0.01f, false, true);
    EXPECT_EQ(s.wreck->debris.size(), 12u);
    // Going down to 12 in lite mode must not simply park the surplus: live pieces and spares
    // together stay within the limit.
    EXPECT_LE(s.wreck->_spares.size() + s.wreck->debris.size(), 12u);
    s.wreck->_burst({}, 0);
    s.wreck->_burst({}, 0);
    s.wreck->_burst({}, 0);
    EXPECT_EQ(s.wreck->bursts.size(), 2u);
    // The second argument is the garage flag, which clears flying pieces and explosions at once.
    s.wreck->advance(0.01f, true, false);
    EXPECT_TRUE(s.wreck->debris.empty());
    EXPECT_TRUE(s.wreck->bursts.empty());
}

TEST(Wreck, CompactLaneBoxBouncesPieces) {
    Scene s;
    s.wreck->compact = true;
    s.wreck->_throw(box({0.3f, 0.3f, 0.3f}), engine::Transform::at({6.5f, 1, 0}), nullptr, 5, 0, {20, 0, 0}, false);
    s.wreck->advance(1.0f / 30, false, false);
    const auto& f = s.wreck->debris[0];
    // At 20 m/s the piece would travel 0.67 m in this frame, to about x = 7.17; the lane box holds
    // it at 6.84 instead.
    EXPECT_FLOAT_EQ(f.center.x, 6.84f);
    // The bounce turns the speed round and keeps 0.6 of it: -12 m/s, as the power with exponent 0
    // is 1. The wide tolerance accepts -15 to -9.
    EXPECT_NEAR(f.v.x, -0.6f * 20 * std::pow(0.86f, 0.0f), 3.0f);
    EXPECT_LT(f.v.x, 0.0f);
}

TEST(Wreck, RestingPiecesLieOnTheirFlattestSide) {
    Scene s;
    // A flat slab thrown on its edge, and a wheel (thin along its axle, x).
    s.wreck->_throw(box({0.1f, 0.8f, 0.6f}), engine::Transform::at({0, 0.5f, 0}), nullptr, 5, 0, {}, false);
    s.wreck->_throw(box({0.25f, 0.9f, 0.9f}), engine::Transform::at({3, 0.5f, 0}), nullptr, 0, 0, {}, false);
    // Without spin the landing pose depends on the shape alone, not on how the throw turned the
    // piece.
    for (auto& f : s.wreck->debris) f.spin = {};
    for (int i = 0; i < 40; ++i) s.wreck->advance(1.0f / 30, false, false);
    for (const auto& f : s.wreck->debris) {
        const auto R = f.mesh->transform.basis;
        // Both shapes are thinnest along x. The absolute value accepts either face up, within
        // about 8 degrees of vertical.
        EXPECT_GT(std::fabs(R.x.normalized().y), 0.99f);  // the thin axis now points up
        // Lying flat on the ground at y = 0, the centre is half the thickness up; the remaining
        // factors are 1.
        EXPECT_NEAR(f.center.y, f.half.x * std::max(0.001f, 1.0f) * 1.0f, 0.02f);
    }
}

TEST(Wreck, SmokeRisesFromTheLostFrontOrTheRear) {
    for (int mask : {0, 16}) {
        Scene s;
        s.c.core = 1;
        s.c.mask = mask;
        // A zero time step with a snap reads the smoke where it starts, before it has drifted.
        s.frame(0.0f, true);
        const auto& mm = *s.a.smoke->multimesh;
        EXPECT_EQ(mm.drawn_count(), 4);
        float z = 0;
        for (int j = 0; j < 4; ++j) z += mm.transform(j).origin.z;
        // The mean of the four puffs evens out their separate offsets. It should be near z = 1.10
        // at the rear, or -1.10 at the front once bit 4 is lost.
        EXPECT_NEAR(z / 4, (mask ? -1 : 1) * 0.85f * 1.29f, 0.2f) << mask;
    }
}

TEST(Wreck, AircraftHitAndDown) {
    engine::Node root;
    auto* wreck = root.add<Wreck>();
    auto* car = root.add<cars::Car>();
    car->aircraft = car->add<air::Air>("Air");
    WreckActor a;
    a.car = car;
    sim::Car c;
    c.kind = 100;
    c.core = 1;
    wreck->apply(a, c, 0, false);
    EXPECT_TRUE(car->aircraft->visible);
    EXPECT_TRUE(car->aircraft->wrecked);
    EXPECT_EQ(a.smoke->multimesh->drawn_count(), 6);
    c.core = 3;
    // The craft is 30 m up when it goes down, yet the explosion is expected at (4, 0, 2), on the
    // ground below it.
    car->transform.origin = {4, 30, 2};
    wreck->apply(a, c, 0, false);
    EXPECT_FALSE(car->aircraft->visible);
    ASSERT_NE(a.hulk, nullptr);
    EXPECT_EQ(a.hulk->name, "Fuselage");
    EXPECT_EQ(a.smoke->multimesh->drawn_count(), 8);
    ASSERT_EQ(wreck->bursts.size(), 1u);
    expect_near3(wreck->bursts[0].at, {4, 0, 2});
}
