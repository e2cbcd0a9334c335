// The range's 3D stage without a display: the camera and lanes it makes, where the lanes stand
// for given windows, the mirrored hand-held shooter, and a new show that starts from a clean
// stage.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "art/kit.h"
#include "art/range_stage.h"
#include "art/wreck.h"
#include "figures/rider_rig.h"
#include "figures/tracers.h"
#include "figures/tumble.h"
#include "garage.h"
#include "sim/modules.h"

namespace {

using Trial = sim::RangeTrial;

class RangeStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (garage::root() != KORVETH_ASSET_DIR) garage::set_root(KORVETH_ASSET_DIR);
        stage.enter();
        trials[1].grade = 3;
    }
    void show(int target, int shooter, int tier, int count, int seat) {
        for (Trial& t : trials) t.start(target, shooter, tier, 3, count, seat);
        stage.setup(trials);
    }
    // Steps both trials to the end, the stage following each step.
    // Steps both trials, the stage following each step, until `stop` holds or both are done.
    template <class F>
    void play(F stop, int steps = 3000) {
        for (int i = 0; i < steps && !stop() && !(trials[0].done && trials[1].done); ++i) {
            for (Trial& t : trials) t.step_trial();
            stage.advance(trials, Trial::STEP);
        }
    }
    std::array<Trial, 2> trials;
    RangeStage stage;
};

TEST_F(RangeStageTest, CameraApronAndLanes) {
    ASSERT_TRUE(stage.eye);
    EXPECT_EQ(stage.eye->projection, engine::Projection::Orthographic);
    EXPECT_FLOAT_EQ(stage.eye->far, 150.0f);
    EXPECT_NEAR(stage.eye->transform.origin.y, 17.21f, 0.01f);
    EXPECT_NEAR(stage.eye->transform.origin.z, 33.88f, 0.01f);
    // It looks at the origin.
    const engine::Vec3 f = stage.eye->forward();
    const engine::Vec3 to = stage.eye->transform.origin * -1.0f;
    EXPECT_NEAR(f.dot(to) / to.length(), 1.0f, 1e-4f);
    EXPECT_TRUE(stage.find("Apron"));
    for (const auto& lane : stage.rows) {
        ASSERT_TRUE(lane.root);
        EXPECT_TRUE(lane.root->find("Line"));
        EXPECT_TRUE(lane.tracers->bench);
        EXPECT_TRUE(lane.wreck->compact);
    }
    // Entering twice makes nothing new.
    const int children = stage.child_count();
    stage.enter();
    EXPECT_EQ(stage.child_count(), children);
}

TEST_F(RangeStageTest, LanesStandUnderTheirWindows) {
    const engine::Vec2 bounds{1220, 684};
    const std::array<engine::Rect, 2> windows{engine::Rect{8, 179, 802, 201}, engine::Rect{8, 390, 802, 201}};
    stage.align(bounds, windows);
    const float px = std::min(802 / 15.48f, 201 / 4.49f);
    EXPECT_FLOAT_EQ(stage.scale(), px);
    EXPECT_FLOAT_EQ(stage.eye->size, 684 / px);
    for (int j = 0; j < 2; ++j) {
        const engine::Vec3 o = stage.rows[size_t(j)].root->transform.origin;
        const engine::Vec2 c = windows[size_t(j)].centre();
        EXPECT_NEAR(o.x, (c.x - 610) / px, 1e-4);
        // The middle line's projected height: 0.88 m below the window's centre.
        EXPECT_NEAR(o.z * std::sin(0.47f) - (c.y - 342) / px, 0.88f, 1e-4);
    }
    // A new size moves both lanes at the scale of window 0.
    const std::array<engine::Rect, 2> tall{engine::Rect{8, 317, 744, 210}, engine::Rect{8, 684, 744, 210}};
    stage.align({760, 1210}, tall);
    const float k = std::min(744 / 15.48f, 210 / 4.49f);
    EXPECT_FLOAT_EQ(stage.scale(), k);
    EXPECT_NEAR(stage.rows[1].root->transform.origin.z * std::sin(0.47f) - (tall[1].centre().y - 605) / k, 0.88f,
                1e-4);
}

TEST_F(RangeStageTest, HandHeldDriverWeaponIsMirrored) {
    struct Case {
        int kind, tier, seat;
        bool mirrored;
    };
    // A roof module on the driver's seat (turret, rocket pair) is not mirrored, nor another seat.
    for (const Case& c : {Case{4, 0, 0, true}, Case{4, 0, 1, false}, Case{24, 3, 0, false}, Case{55, 3, 0, false}}) {
        show(4, c.kind, c.tier, 1, c.seat);
        for (const auto& lane : stage.rows) {
            const RangeActor& shooter = lane.actors[0];
            ASSERT_TRUE(shooter.node);
            EXPECT_EQ(shooter.node->transform.basis.determinant() < 0, c.mirrored) << c.kind << " seat " << c.seat;
            EXPECT_GT(lane.actors[1].node->transform.basis.determinant(), 0.0f) << "the target never is";
            EXPECT_TRUE(shooter.node->find("Shadow"));
            // Shooter left, target right.
            EXPECT_NEAR(shooter.node->transform.origin.x, -4.7f, 0.01f);
            EXPECT_NEAR(lane.actors[1].node->transform.origin.x, 4.7f, 0.01f);
        }
    }
    ASSERT_TRUE(sim::modules::remote(sim::modules::type_for(24, 0, 3)));
    ASSERT_TRUE(sim::modules::remote(sim::modules::type_for(55, 0, 3)));
}

TEST_F(RangeStageTest, LaneKitsSeatTheDrawnRidersAndFeatureTheTrialsSeat) {
    show(4, 4, 2, 1, 1);
    for (const auto& lane : stage.rows) {
        const art::Kit& kit = *lane.actors[0].kit;
        EXPECT_EQ(kit.featured, 1);
        ASSERT_GE(kit._riders.size(), 2u);
        for (const art::Rider* r : kit._riders) EXPECT_NE(dynamic_cast<const figures::Crew*>(r), nullptr);
        EXPECT_EQ(lane.actors[1].kit->featured, -1) << "the target features none";
    }
}

TEST_F(RangeStageTest, NewShowStartsClean) {
    show(4, 4, 2, Trial::UNTIL_WRECK, 1);
    // The snap frame of a setup throws nobody.
    for (const auto& lane : stage.rows) EXPECT_TRUE(lane.tumble->_pool.empty());
    const auto& lane = stage.rows[0];
    play([&] { return !lane.wreck->debris.empty(); });
    ASSERT_FALSE(lane.wreck->debris.empty()) << "the wreck sheds parts";
    // Riders thrown out of the target fly in the lane's pool.
    play([&] { return trials[0].target.ejected != 0; });
    if (trials[0].target.ejected != 0) {
        stage.advance(trials, Trial::STEP);
        EXPECT_FALSE(lane.tumble->_pool.empty()) << "ejected " << trials[0].target.ejected;
    }
    show(4, 4, 2, 1, 1);
    EXPECT_TRUE(lane.wreck->debris.empty());
    EXPECT_TRUE(lane.wreck->bursts.empty());
    EXPECT_TRUE(lane.tracers->_alive.empty());
    EXPECT_TRUE(lane.tumble->_pool.empty());
    // Only the two new vehicles stand in the lane.
    int vehicles = 0;
    for (const auto& child : lane.root->children()) vehicles += child->name == "Vehicle" ? 1 : 0;
    EXPECT_EQ(vehicles, 2);
}

}  // namespace
