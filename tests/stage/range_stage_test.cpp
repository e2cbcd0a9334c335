// The range's 3D stage without a display: the camera and lanes it makes, where the lanes stand
// for given windows, the mirrored hand-held shooter, a new show that starts from a clean stage,
// and the rider under test aiming at the target.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "vehicles/kit.h"
#include "stage/range_stage.h"
#include "vehicles/wreck.h"
#include "figures/rider_rig.h"
#include "figures/tracers.h"
#include "figures/tumble.h"
#include "vehicles/garage.h"
#include "sim/fleet.h"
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


// The gun of `crew` points at the lane's target: level, its barrel within 0.05 rad of the line
// from its muzzle to the target's centre, and the line through the muzzle meets the target's body.
void expect_gun_on_target(const figures::Crew& crew, const RangeStage::Lane& lane, const char* what) {
    ASSERT_TRUE(crew._prop && crew._arm);
    EXPECT_TRUE(crew._arm->is_visible_in_tree()) << what;
    const engine::Vec3 barrel = (crew._prop->global_transform().basis.z * -1.0f).normalized();
    const engine::Vec3 muzzle = crew.flash_point() - lane.root->global_position();
    const engine::Vec3 target = lane.actors[1].node->transform.origin;
    const engine::Vec3 to = target - muzzle;
    const float off = std::atan2(barrel.z, barrel.x) - std::atan2(to.z, to.x);
    EXPECT_LT(std::fabs(off), 0.05f) << what << ": the barrel turns " << off << " rad off the target";
    EXPECT_LT(std::fabs(barrel.y), 0.15f) << what << ": level";
    ASSERT_GT(barrel.x, 0.0f) << what;
    const float miss = muzzle.z + barrel.z * to.x / barrel.x - target.z;
    EXPECT_LT(std::fabs(miss), 0.5f * float(sim::fleet::get_car(4).width)) << what << ": passes the target by " << miss;
}

TEST_F(RangeStageTest, RiderUnderTestAimsAtTheTarget) {
    struct Case {
        int kind, tier, seat;
        const char* what;
    };
    const Case cases[] = {
        {4, 0, 0, "hand-held driver, mirrored car"},
        {4, 2, 1, "window passenger"},
        {24, 3, 0, "solo driver under the turret"},
        {55, 3, 0, "driver under the rocket pair"},
        {10, 2, 1, "minibus window"},
        {29, 2, 1, "limousine window"},
        {52, 2, 2, "dump truck deck"},
        {52, 2, 3, "dump truck deck, facing backward"},
        {12, 3, 2, "over the bed"},
        {30, 3, 2, "centred rear seat, open"},
        {8, 2, 1, "open roadster"},
        {3, 2, 1, "low coupe cabin"},
    };
    for (const Case& c : cases) {
        show(4, c.kind, c.tier, 1, c.seat);
        // Right after the setup, and still while the stage plays on before the first shot.
        for (int frames : {0, 9}) {
            for (int i = 0; i < frames; ++i) stage.advance(trials, Trial::STEP);
            for (const auto& lane : stage.rows) {
                const art::Kit& kit = *lane.actors[0].kit;
                ASSERT_LT(size_t(c.seat), kit._riders.size()) << c.what;
                for (size_t i = 0; i < kit._riders.size(); ++i) {
                    const auto* crew = dynamic_cast<const figures::Crew*>(kit._riders[i]);
                    ASSERT_TRUE(crew);
                    if (int(i) != c.seat) {
                        EXPECT_EQ(crew->_reach, 0.0) << c.what << ": only the seat under test aims, not seat " << i;
                        continue;
                    }
                    EXPECT_GT(crew->_reach, figures::Crew::RELEASE) << c.what << ": holds a full aim";
                    expect_gun_on_target(*crew, lane, c.what);
                }
            }
        }
    }
}

}  // namespace
