// The seated rider: weapon choice and fitting per seat, where head and gun go in each fitting,
// the aim, the springs, the hit timer and the target choice.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "figures/pose.h"
#include "figures/rider_rig.h"
#include "net/wire.h"
#include "figures/riders.h"
#include "sim/modules.h"

using namespace figures;
using engine::Vec3;

namespace {

std::unique_ptr<Crew> rider(int kind, int slot, int rank, int capacity, int featured = -1) {
    auto c = std::make_unique<Crew>();
    c->setup(slot, kind, rank, capacity, featured);
    return c;
}

Vec3 head_centre(const Crew& c) { return c._head->transform.origin + c._head->transform.basis.y * 0.386f; }

// The gun's forward direction in rider space.
Vec3 gun_forward(const Crew& c) {
    const Basis b = orthonormalized(c._body->transform.basis) * orthonormalized(c._arm->transform.basis) *
                    orthonormalized(c._prop->transform.basis);
    return (b * Vec3{0, 0, -1}).normalized();
}

}  // namespace

TEST(RiderRig, WeaponChoicePerSeat) {
    struct Case {
        int kind, slot, rank, capacity;
        int held_rank, code, hand;
        Vec3 grip;
    } cases[] = {
        {24, 0, 3, 1, 2, sim::modules::BASIC, +1, Crew::SOLO_REACH},   // turret: tier-2 pistol, right hand
        {12, 2, 3, 3, 1, sim::modules::BASIC, +1, Crew::BED_REACH},    // rocket over the bed: tier 1
        {4, 1, 3, 4, 2, sim::modules::type_for(4, 1, 2), +1, {0, 0, -0.32f}},  // a 4-seater caps at tier 2
        {24, 2, 2, 1, 0, sim::modules::type_for(24, 2, 0), -1, {0, 0, -0.32f}},  // no such seat: rank 0
        {30, 2, 3, 3, 3, sim::modules::BURST, -1, Crew::HIGH_GRIP},    // centred braced gun, open body
        {20, 2, 3, 3, 3, sim::modules::RAPID, -1, Crew::HIGH_GRIP},
        {4, 2, 0, 4, 0, sim::modules::BASIC, +1, {0, 0, -0.32f}},      // rear rider: inner hand
    };
    for (const Case& c : cases) {
        auto r = rider(c.kind, c.slot, c.rank, c.capacity);
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " seat " << c.slot);
        EXPECT_EQ(r->_rank, c.held_rank);
        EXPECT_EQ(r->_code, c.code);
        EXPECT_EQ(r->_hand, c.hand);
        EXPECT_EQ(r->_grip_home, c.grip);
        ASSERT_NE(r->_status, nullptr);
        EXPECT_NE(r->_sleeve_link, nullptr);
    }
    // A roof module's rider keeps a pistol and holds its aim for that pistol's reload: tier 2
    // beside the turret, tier 1 beside the rocket pair.
    const struct {
        int kind, slot, capacity, module, pistol;
    } remote[] = {{24, 0, 1, sim::modules::TURRET, 2}, {12, 2, 3, sim::modules::ROCKET, 1}};
    for (const auto& c : remote) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " seat " << c.slot);
        ASSERT_EQ(sim::modules::type_for(c.kind, c.slot, 3), c.module);
        const double want = Crew::RELEASE + std::max(0.42, sim::modules::cadence(c.kind, c.slot, c.pistol, 0, true) + 0.26);
        ASSERT_NE(want, Crew::RELEASE + std::max(0.42, sim::modules::cadence(c.kind, c.slot, 3, 0, true) + 0.26));
        EXPECT_NEAR(rider(c.kind, c.slot, 3, c.capacity)->_hold, want, 1e-9);
    }
    EXPECT_NE(rider(20, 2, 3, 3)->_rotor, nullptr) << "the rotary gun carries its carousel";
}

TEST(RiderRig, FittingsOnTheRange) {
    // A window cabin on the range: every rider but the featured one is tight.
    EXPECT_TRUE(rider(4, 1, 0, 4, 0)->_tight);
    EXPECT_FALSE(rider(4, 0, 0, 4, 0)->_tight);
    // A low-roof car: tight, but not the featured seat.
    EXPECT_TRUE(rider(3, 0, 0, 2)->_tight);
    EXPECT_FALSE(rider(3, 0, 0, 2, 0)->_tight);
    EXPECT_TRUE(rider(30, 1, 0, 3)->_open);
    // Deck seat 3 of the dump truck faces backward.
    EXPECT_NEAR(rider(52, 3, 0, 4)->legs->transform.basis.x.x, -1.0f, 1e-5);
    EXPECT_NEAR(rider(52, 2, 0, 4)->legs->transform.basis.x.x, 1.0f, 1e-5);
}

TEST(RiderRig, HeadStaysInItsCabinOrLeansOut) {
    // Tight (kind 3): helmet 0.976 (ceiling - sill) = 0.452, head beside the window under the roof.
    auto tight = rider(3, 0, 0, 2);
    tight->tick(0.016, 1.0, 0);
    EXPECT_NEAR(tight->_helmet_size, 0.976 * ((1.442 - 1.09) / 0.76), 1e-3);
    EXPECT_NEAR(head_centre(*tight).x, -0.224f, 1e-3);
    EXPECT_LE(head_centre(*tight).y, tight->_ceiling - 0.493 * tight->_helmet_size - 0.018 + 1e-4);
    // A fresh hit throws the head about; under the low roof it nods and rolls only a little.
    tight->tick(0.016, 1.1, 6.0);
    for (int i = 0; i < 20; ++i) {
        tight->tick(0.016, 1.1 + 0.016 * i, 6.0 - 0.016 * i);
        EXPECT_GE(tight->_head_x, -0.181 - 1e-9);
        EXPECT_LE(tight->_head_x, 0.118 + 1e-9);
        EXPECT_LE(std::fabs(tight->_head_z), 0.113 + 1e-9);
    }
    // Window (kind 4, seat 1): the head leans out past the wall.
    auto window = rider(4, 1, 0, 4);
    for (int i = 0; i < 10; ++i) window->tick(0.016, 0.016 * i, 0);
    EXPECT_GE(head_centre(*window).x, window->_edge + 0.524 * window->_helmet_size - 1e-3);
    EXPECT_GE(head_centre(*window).y, window->_sill + 0.37 * window->_helmet_size - 1e-3);
    // During the cabin inspection it stays inside.
    window->tick(0.016, 1.0, 0, {}, 0, 0, false, 0, {}, true);
    EXPECT_LT(head_centre(*window).x, window->_edge + 0.524 * window->_helmet_size);
    // Open (kind 30, seat 1): z within -0.26..0.04, the helmet scaled down off the centre line.
    auto open = rider(30, 1, 0, 3);
    open->tick(0.016, 2.0, 0);
    EXPECT_NEAR(open->_helmet_size, (0.42 / 0.94 - 0.06) / 0.54, 1e-3);
    EXPECT_GE(head_centre(*open).z, -0.26f - 1e-4);
    EXPECT_LE(head_centre(*open).z, 0.04f + 1e-4);
}

TEST(RiderRig, AimPointsTheGunInEveryFitting) {
    struct Case {
        int kind, slot, capacity;
    } seats[] = {{3, 0, 2}, {4, 1, 4}, {4, 2, 4}, {30, 1, 3}, {30, 2, 3}, {10, 3, 4}};
    const sim::Vec2 aims[] = {{0, -1}, {1, 0}, {-1, 0}, {0.6, 0.8}};
    for (const Case& s : seats)
        for (sim::Vec2 d : aims) {
            auto r = rider(s.kind, s.slot, 0, s.capacity);
            r->pose(d);
            Vec3 f = gun_forward(*r);
            EXPECT_GT(f.dot(Vec3{float(d.x), 0, float(d.y)}), 0.97f) << s.kind << "/" << s.slot << " " << d.x << "," << d.y;
            r->tick(0.016, 0.5, 0);
            f = gun_forward(*r);
            EXPECT_GT(f.dot(Vec3{float(d.x), 0, float(d.y)}), 0.95f) << "held: " << s.kind << "/" << s.slot;
            // The torso turns no further than the arm needs: at most 1.3 rad is left between them.
            const Vec3 torso = orthonormalized(r->_body->transform.basis).z;
            EXPECT_GT(torso.dot(-f), std::cos(1.3f + 0.25f)) << s.kind << "/" << s.slot;
        }
}

TEST(RiderRig, SpringSubSteps) {
    auto r = rider(4, 1, 0, 4);
    struct Case {
        double dt;
        int steps;
    } cases[] = {{0.05, 3}, {0.3, 7}, {0.0, 0}, {0.019, 1}};
    for (const Case& c : cases) {
        r->tick(c.dt, 1.0, 0);
        EXPECT_EQ(r->_substeps, c.steps) << c.dt;
    }
}

TEST(RiderRig, HitTimerAndFire) {
    // Stunned at 4.0: a shot is ignored; at 3.5 it is played.
    auto a = rider(4, 1, 0, 4);
    a->tick(0.0, 1.0, 4.0);
    a->fire({0, -1});
    EXPECT_DOUBLE_EQ(a->_flash_age, 1.0);
    auto b = rider(4, 1, 0, 4);
    b->tick(0.0, 1.0, 3.5);
    b->fire({0, -1});
    EXPECT_DOUBLE_EQ(b->_flash_age, 0.0);
    EXPECT_GT(b->_reach, Crew::RELEASE);
    // A rise of 0.05 is no new hit; 0.07 is.
    auto c = rider(4, 1, 0, 4);
    c->tick(0.0, 1.0, 3.0);
    c->tick(0.0, 1.0, 3.05);
    EXPECT_NEAR(c->_timer, 3.0, 1e-9);
    c->tick(0.0, 1.0, 3.12);
    EXPECT_NEAR(c->_timer, 3.12, 1e-9);
    // A fresh hit above 5.5 throws the springs.
    auto d = rider(4, 1, 0, 4);
    d->tick(0.0, 1.0, 6.0);
    EXPECT_DOUBLE_EQ(d->_flinch, 1.0);
}

TEST(RiderRig, FlashPointFollowsTheWeaponArm) {
    engine::Node kit;
    auto* r = kit.add<Crew>();
    r->setup(24, 0, 3, 1);  // the turret seat: its pistol's muzzle
    r->tick(0.016, 1.0, 0);
    const Vec3 p = r->flash_point();
    EXPECT_FALSE(p.is_zero());
    EXPECT_EQ(p, r->_status->global_position());
    // A hit: at reaction time 1.0 the arm drops out of sight.
    r->tick(0.016, 1.0, 6.0);
    r->tick(0.2, 1.2, 5.0);
    EXPECT_NEAR(r->_reaction, 1.0, 1e-6);
    EXPECT_FALSE(r->_arm->visible);
    EXPECT_TRUE(r->_relaxed->visible);
    EXPECT_TRUE(r->_stars->visible);
    EXPECT_TRUE(r->flash_point().is_zero());
    r->tick(0.016, 1.2, 0.0);
    r->tick(0.016, 1.2, 0.0);
    EXPECT_FALSE(r->flash_point().is_zero());
    r->visible = false;
    EXPECT_TRUE(r->flash_point().is_zero());
}

TEST(RiderRig, TargetChoiceAndFollowing) {
    std::vector<net::wire::CarView> cars(3);
    for (int i = 0; i < 3; ++i) cars[size_t(i)].slot = i;
    cars[1].pos = {0.5, -20};  // ahead along the aim
    cars[2].pos = {20, 0};     // off to the right
    sim::Pulse shot;
    shot.id = 7;
    shot.owner = 0;
    auto r = rider(4, 1, 0, 4);
    r->fire({0, -1});
    r->observe(&shot, cars);
    EXPECT_EQ(r->_pulse, 7);
    EXPECT_EQ(r->_following, 1);
    // A local room's record names its target: -1 is none.
    r->observe(&shot, cars, true);
    EXPECT_EQ(r->_following, -1);
    // Following turns the aim with the target, keeping the shot's offset.
    r->observe(&shot, cars);
    r->tick(0.1, 1.0, 0);
    cars[1].pos = {10, -17.3};
    for (int i = 0; i < 20; ++i) r->follow(0.05, cars[0], cars);
    const sim::Vec2 want = cars[1].pos * (1.0 / cars[1].pos.length());
    EXPECT_GT(r->_target.dot(want), 0.99);
    // A target that jumps more than 10 m is dropped.
    cars[1].pos = {-20, 10};
    r->follow(0.05, cars[0], cars);
    EXPECT_EQ(r->_following, -1);
    // The showroom never holds an aim.
    r->fire({0, -1});
    r->tick(0.016, 1.0, 0, {}, 0, 0, true, 0, {0, 3, -5});
    EXPECT_DOUBLE_EQ(r->_reach, 0.0);
    EXPECT_TRUE(r->_posed);
}

TEST(RiderRig, HitReactionTimeline) {
    // Reaction time t = 6 - the seat's wound timer: eyes, stars and the dropped weapon arm.
    struct Case {
        double t;
        bool shut, stars, arm;
    } cases[] = {{0.05, false, false, true}, {0.2, true, true, true},   {1.5, true, true, false},
                 {2.45, false, true, true},  {2.55, true, true, true},  {2.7, false, false, true},
                 {2.8, true, false, true},   {4.0, false, false, true}};
    for (const Case& c : cases) {
        auto r = rider(4, 1, 0, 4);
        r->tick(0.0, 1.0, 6.0 - c.t);
        EXPECT_NEAR(r->_reaction, c.t, 1e-9);
        EXPECT_EQ(r->_blink, c.shut) << c.t;
        EXPECT_EQ(r->_stars->visible, c.stars) << c.t;
        EXPECT_EQ(r->_arm->visible, c.arm) << c.t;
        EXPECT_EQ(r->_relaxed->visible, !c.arm) << c.t;
        EXPECT_EQ(r->_head->mesh, figures::crew::head(r->_style, c.shut, r->_tight)) << c.t;
    }
}
