// The stage's side of the figures: riders thrown from newly ejected seats (sides, hard stops,
// blasts, parked cars and snaps), the on-foot figures by slot, the scouts of the emergency state.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "vehicles/traffic.h"
#include "engine/gfx/mesh_node.h"
#include "stage/view.h"

namespace {

struct Stage {
    std::unique_ptr<View> view = std::make_unique<View>(nullptr, KORVETH_ASSET_DIR);
    net::wire::FrameState s;
    Stage() {
        view->resize(640, 360);
        view->enter();
        s.id = 0;
        s.cars.resize(44);
        for (int i = 0; i < 44; ++i) {
            s.cars[size_t(i)].slot = i;
            s.cars[size_t(i)].park = true;
        }
        net::wire::CarView& me = s.cars[0];
        me.park = false;
        me.kind = 4;
        net::wire::CarView& car = s.cars[1];
        car.park = false;
        car.kind = 4;
        car.crew = 3;
        car.pos = {20, 0};
        car.vel = {0, -10};  // heading 0: toward -y
    }
    void draw(double dt = 1.0 / 60) { view->draw_state(s, dt, false, 0.0, -1); }
    const std::vector<figures::TumbleBody*>& thrown() const { return view->tumble->_pool; }
};

}  // namespace

TEST(StageFigures, EjectedRidersAreThrownToTheirSides) {
    Stage st;
    st.draw();
    net::wire::CarView& car = st.s.cars[1];
    car.ejected = 0b0111;
    car.wounds = {6.0, 6.0, 5.0, 0.0};  // seat 2 is hurt too little for a body
    st.draw();
    ASSERT_EQ(st.thrown().size(), 2u);
    const figures::TumbleBody& left = *st.thrown()[0];
    const figures::TumbleBody& right = *st.thrown()[1];
    // Heading 0: the car's right is +x. Even seats go left, odd seats right; a gentle exit pushes
    // 5.85 m/s out (closed cabin) on top of 0.88 of the car's velocity. The bodies have flown one
    // step of 1/60 s, which keeps 0.989 of the horizontal speed.
    constexpr float AIR = 0.989f;
    EXPECT_LT(left._velocity.x, -5.0f);
    EXPECT_GT(right._velocity.x, 5.0f);
    EXPECT_NEAR(left._velocity.x, -5.85f * AIR, 0.01f);
    EXPECT_NEAR(left._velocity.z, (-10 * 0.88f - 1.0f) * AIR, 0.01f) << "front seats get 1 m/s forward";
    EXPECT_NEAR(left._velocity.y, 5.25f, 0.3f);
    EXPECT_LT(left._point.x, 20.0f - 0.9f) << "out of the left window";
    // The bits stay remembered: nothing more is thrown.
    st.draw();
    EXPECT_EQ(st.thrown().size(), 2u);
}

TEST(StageFigures, HardStopsBlastsParkedCarsAndSnaps) {
    Stage st;
    st.draw();
    net::wire::CarView& car = st.s.cars[1];
    // Stopping by 5 m/s in one update throws hard: 7.1 m/s out.
    car.vel = {0, -5};
    car.ejected = 0b0010;
    car.wounds = {0, 6.0, 0, 0};
    st.draw();
    ASSERT_EQ(st.thrown().size(), 1u);
    EXPECT_NEAR(st.thrown()[0]->_velocity.x, 7.1f * 0.989f, 0.01f);
    // A rocket impact at the exit point adds the full blast push, 0.61 x 5.2 up.
    Stage blast;
    blast.draw();
    sim::Pulse boom;
    boom.pos = {20.9, 0.3};
    blast.s.impacts.push_back(boom);
    blast.s.cars[1].ejected = 0b0010;
    blast.s.cars[1].wounds = {0, 6.0, 0, 0};
    blast.draw();
    ASSERT_EQ(blast.thrown().size(), 1u);
    EXPECT_NEAR(blast.thrown()[0]->_velocity.y, 5.25f + 0.61f * 5.2f, 0.4f);
    // A parked car, or a car that jumped, throws nobody, and the seat is not thrown later.
    Stage parked;
    parked.draw();
    parked.s.cars[1].park = true;
    parked.s.cars[1].ejected = 1;
    parked.s.cars[1].wounds = {6, 0, 0, 0};
    parked.draw();
    parked.s.cars[1].park = false;
    parked.draw();
    EXPECT_TRUE(parked.thrown().empty());
    Stage jumped;
    jumped.draw();
    jumped.s.cars[1].pos = {80, 40};
    jumped.s.cars[1].ejected = 1;
    jumped.s.cars[1].wounds = {6, 0, 0, 0};
    jumped.draw();
    EXPECT_TRUE(jumped.thrown().empty());
}

TEST(StageFigures, WalkersScoutsAndKnockedDown) {
    Stage st;
    net::wire::CarView& me = st.s.cars[0];
    me.walk = true;
    me.foot = {0, 0};
    net::wire::CarView& near = st.s.cars[36];
    near.park = false;
    near.walk = true;
    near.foot = {10, 0};
    net::wire::CarView& far = st.s.cars[37];
    far.park = false;
    far.walk = true;
    far.foot = {40, 0};
    st.draw();
    ASSERT_EQ(st.view->pilots.count(0), 1u);
    EXPECT_TRUE(st.view->pilots.at(0)->owned);
    EXPECT_EQ(st.view->pilots.at(36)->rank, 1 + 36 % 3);
    EXPECT_EQ(st.view->pilots.at(36)->suit_color, 0);
    EXPECT_TRUE(st.view->pilots.at(37)->visible);
    EXPECT_EQ(st.view->pilots.at(37)->parachute->visibility_range_end, 0.0f) << "limits of 85 m and more lifted";
    EXPECT_EQ(st.view->pilots.at(37)->halo->visibility_range_end, 35.0f);
    // The emergency state: other figures beyond 24 m become scouts; the own figure never does.
    st.view->quality.emergency = true;
    me.foot = {0, 30};
    st.draw();
    EXPECT_FALSE(st.view->pilots.at(37)->visible);
    ASSERT_EQ(st.view->_scouts.count(37), 1u);
    EXPECT_TRUE(st.view->_scouts.at(37)->visible);
    auto* scout = dynamic_cast<engine::MeshNode*>(st.view->_scouts.at(37));
    ASSERT_NE(scout, nullptr);
    EXPECT_EQ(scout->mesh, art::traffic::scout()) << "the far soldier is drawn, not only its canopy";
    EXPECT_TRUE(st.view->pilots.at(0)->visible);
    EXPECT_EQ(st.view->_scouts.count(0), 0u);
    st.view->quality.emergency = false;
    // Knocked down: no live figure, a body instead.
    near.out = 5.0;
    st.draw();
    EXPECT_FALSE(st.view->pilots.at(36)->visible);
    EXPECT_EQ(st.view->fallen->_pool.size(), 1u);
    // A new suit level makes a new own figure.
    me.levels[3] = 3;
    st.draw();
    EXPECT_EQ(st.view->pilots.at(0)->rank, 3);
    EXPECT_EQ(st.view->pilots.at(0)->_torso->mesh, figures::Walker::parts(3).body);
}
