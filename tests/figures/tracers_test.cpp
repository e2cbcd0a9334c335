// Shot tracers: a fresh vehicle shot drawn from the muzzle, the chase, the idle fade, reused ids,
// the bench, contact sparks in compact mode, the rocket tail and the viewer's own shots.

#include <gtest/gtest.h>

#include <cmath>

#include "figures/tracers.h"
#include "sim/modules.h"

using namespace figures;
using engine::Vec3;

namespace {

struct Rig {
    engine::Node root;
    engine::Camera* cam = nullptr;
    Tracers* tr = nullptr;
    Rig() {
        cam = root.add<engine::Camera>("Cam");
        cam->transform = engine::Transform::looking_at({0, 2, 10}, {0, 1, -10});
        tr = root.add<Tracers>();
        tr->camera = cam;
    }
    void frame(std::vector<sim::Pulse> shots, const Tracers::Origins& o, double dt = 1.0 / 60,
               std::vector<sim::Pulse> impacts = {}, std::vector<sim::Pulse> contacts = {}, int viewer = 0) {
        tr->render_lists(shots, impacts, contacts, viewer, dt, false, o);
    }
    float length(int i = 0) const { return tr->_batch->multimesh->transform(i).basis.z.length(); }
};

sim::Pulse shot(int id, sim::Vec2 pos, int owner = 1) {
    sim::Pulse s;
    s.id = id;
    s.owner = owner;
    s.pos = pos;
    s.dir = {0, -1};
    s.z = 1.0;
    return s;
}

}  // namespace

TEST(Tracers, FreshShotIsDrawnFromTheMuzzleThenChases) {
    Rig r;
    const Tracers::Origins o{{1, {0, 1, 0}}};
    r.frame({shot(1, {0, -5})}, o);
    ASSERT_EQ(r.tr->drawn(), 1);
    const Stroke& s = r.tr->_alive.at(1);
    EXPECT_TRUE(s.attached);
    EXPECT_NEAR(s.traveled, 0.74f, 1e-5);
    EXPECT_NEAR(s.tip.z, -0.74f, 1e-5);
    EXPECT_NEAR(r.length(), 0.74f, 1e-5);
    // The next report moves it: it detaches and chases at max(73, 12 x distance) m/s.
    r.frame({shot(1, {0, -6})}, o, 0.01);
    const Stroke& t = r.tr->_alive.at(1);
    EXPECT_FALSE(t.attached);
    EXPECT_NEAR(t.tip.z, -0.74f - 0.73f, 1e-4);
    r.frame({shot(1, {0, -16})}, o, 0.01);
    EXPECT_NEAR(r.tr->_alive.at(1).tip.z, -1.47f - 12 * (16 - 1.47f) * 0.01f, 1e-3);
    EXPECT_NEAR(r.length(), 0.55f, 1e-5) << "a pistol streak is 0.55 long";
}

TEST(Tracers, IdleShotsFadeAndStayKept) {
    Rig r;
    r.frame({shot(2, {0, -20})}, {});
    for (int i = 0; i < 19; ++i) r.frame({shot(2, {0, -20})}, {}, 0.01);
    EXPECT_NEAR(r.tr->_alive.at(2).idle, 0.19f, 1e-4);
    const float len = r.length();
    EXPECT_NEAR(len, 0.55f * 0.5f, 1e-3) << "drawn at half strength";
    for (int i = 0; i < 5; ++i) r.frame({shot(2, {0, -20})}, {}, 0.01);
    EXPECT_EQ(r.tr->drawn(), 0);
    EXPECT_EQ(r.tr->_alive.count(2), 1u);
}

TEST(Tracers, ReusedIdStartsANewStroke) {
    Rig r;
    r.frame({shot(3, {0, -20})}, {});
    r.frame({shot(3, {0, -30})}, {}, 0.01);
    EXPECT_LT(r.tr->_alive.at(3).tip.z, -20.0f + 1e-3);
    sim::Pulse other = shot(3, {0, -30}, 5);
    r.frame({other}, {}, 0.01);
    EXPECT_EQ(r.tr->_alive.at(3).owner, 5);
    EXPECT_NEAR(r.tr->_alive.at(3).tip.z, -30.0f, 1e-5);
}

TEST(Tracers, BenchStrokesSitOnTheirReports) {
    Rig r;
    r.tr->bench = true;
    r.cam->projection = engine::Projection::Orthographic;
    sim::Pulse s = shot(4, {0, -5});
    s.module = sim::modules::BURST;
    for (int i = 0; i < 40; ++i) r.frame({s}, {}, 0.02);
    EXPECT_EQ(r.tr->drawn(), 1);
    EXPECT_NEAR(r.tr->_alive.at(4).tip.z, -5.0f, 1e-5);
    EXPECT_NEAR(r.length(), 1.0f, 1e-5);
}

TEST(Tracers, CompactContactsThrowThreeSparksThenSix) {
    Rig r;
    r.tr->compact = true;
    sim::Pulse hit = shot(9, {0, -8});
    r.frame({}, {}, 0.01, {}, {hit});
    EXPECT_EQ(r.tr->sparks_drawn(), 3);
    r.tr->compact = false;
    r.frame({}, {}, 0.01, {}, {hit});
    EXPECT_EQ(r.tr->sparks_drawn(), 6);
    for (int i = 0; i < 30; ++i) r.frame({}, {}, 0.01, {}, {hit});
    EXPECT_EQ(r.tr->sparks_drawn(), 0);
    EXPECT_EQ(r.tr->_contacts.size(), 1u) << "kept, never restarted, while still reported";
    r.frame({}, {}, 0.01);
    EXPECT_TRUE(r.tr->_contacts.empty());
}

TEST(Tracers, RocketTailAndTheViewersOwnShots) {
    Rig r;
    sim::Pulse boom = shot(20, {0, -10});
    r.frame({}, {}, 0.1, {boom});
    ASSERT_NE(r.tr->_comets, nullptr);
    int begun = r.tr->_comets->begun;
    for (int i = 0; i < 9; ++i) r.frame({}, {}, 0.1);
    EXPECT_EQ(r.tr->_comets->begun, begun + 9);
    r.frame({}, {}, 0.1);
    EXPECT_EQ(r.tr->_comets->begun, begun + 9) << "the 0.98 s tail is spent";
    EXPECT_EQ(r.tr->kick({0, 0}), 0.0);
    // A rocket fired on foot by the viewer goes to the rocket renderer marked personal.
    sim::Pulse rocket = shot(21, {0, -10}, 0);
    rocket.foot = true;
    rocket.module = sim::modules::ROCKET;
    r.frame({rocket}, {}, 0.016);
    EXPECT_EQ(r.tr->_comets->personal_drawn, 1);
    EXPECT_EQ(r.tr->drawn(), 0);
    // The viewer's own rifle streak: straight, thinned to nothing within 1.5 m, at most 0.72 long.
    sim::Pulse rifle = shot(22, {0, 8.9}, 0);
    rifle.foot = true;
    rifle.mode = 1;
    r.frame({rifle}, {{22, {0, 1, 9.5f}}}, 0.016);
    EXPECT_TRUE(r.tr->_alive.at(22).straight);
    EXPECT_EQ(r.tr->drawn(), 0) << "within 1.5 m of the camera";
    sim::Pulse far = shot(23, {0, -10}, 0);
    far.foot = true;
    far.mode = 1;
    for (int i = 0; i < 30; ++i) {
        far.pos.y -= 1.5;
        r.frame({far}, {}, 0.016);
    }
    EXPECT_EQ(r.tr->drawn(), 1);
    EXPECT_LE(r.length(), 0.72f + 1e-5);
}

// The rocket renderer draws what the tracers hand it: a rack-22 rocket in its own missile batch
// with its flare, its stroke keeping the smoke anchor the renderer set; an impact at the focus
// explodes and shakes the camera while it is young.
TEST(Tracers, RocketsAndBlastsReachTheRocketRenderer) {
    Rig r;
    sim::Pulse rocket = shot(30, {0, -10});
    rocket.module = sim::modules::ROCKET;
    rocket.rack_kind = 22;
    r.frame({rocket}, {{30, {0, 1, -6}}}, 0.016);
    ASSERT_NE(r.tr->_comets, nullptr);
    ASSERT_EQ(r.tr->_comets->_extra.count(22), 1u);
    EXPECT_EQ(r.tr->_comets->_extra.at(22)->multimesh->drawn_count(), 1);
    EXPECT_EQ(r.tr->_comets->flares->multimesh->drawn_count(), 1);
    EXPECT_EQ(r.tr->_comets->shells->multimesh->drawn_count(), 0);
    EXPECT_TRUE(std::isfinite(r.tr->_alive.at(30).smoke.x)) << "the trail is anchored";

    sim::Pulse boom = shot(31, {0, 0});
    r.frame({}, {}, 0.016, {boom});
    r.frame({}, {}, 0.016, {boom});
    EXPECT_EQ(r.tr->_comets->flashes->multimesh->drawn_count(), 1);
    EXPECT_GT(r.tr->kick({0, 0}), 0.3);
    EXPECT_EQ(r.tr->kick({0, 20}), 0.0) << "beyond 9 m";
}
