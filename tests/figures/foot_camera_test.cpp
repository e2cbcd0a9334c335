// The on-foot camera: turning, clearance against walls, floors and ceilings, the focus distance,
// the switch to first person, the portrait screen and reset.

#include <gtest/gtest.h>

#include <cmath>

#include "figures/foot_camera.h"
#include "figures/pose.h"
#include "figures/walker.h"
#include "sim/section.h"
#include "sites.h"

using namespace figures;
using engine::Vec3;

TEST(Sight, TurnWrapsYawAndStopsPitch) {
    Sight s;
    s.yaw = 3.0;
    s.turn({-200, 0}, 1000);  // 0.45 rad to the left
    EXPECT_NEAR(s.yaw, 3.45 - TAU, 1e-9);
    s.turn({0, -10000}, 1000);
    EXPECT_DOUBLE_EQ(s.pitch, 1.15);
    s.zoom = 1;
    s.pitch = 0;
    s.turn({0, 1000}, 1000);
    EXPECT_NEAR(s.pitch, -1.08, 1e-9);
}

TEST(Sight, ClearanceStopsShortOfWalls) {
    const sim::Site h = figures_test::house({0, 0});
    const sim::Vec2 half = sim::section::half(h);
    // Standing 1 m outside the +y wall, the camera going 4 m further away... and toward the wall.
    const Vec3 at{0, 1.4f, float(half.y + 1.0)};
    const double t = Sight::_clearance(at, {0, 0, -4}, {h});
    EXPECT_NEAR(t * 4, 1.0 - 0.22, 1e-3) << "0.22 short of the wall along its normal";
    // A broken section lets it pass.
    sim::Site broken = h;
    broken.sections = 0xff;
    EXPECT_DOUBLE_EQ(Sight::_clearance(at, {0, 0, -4}, {broken}), 1.0);
    // Never below 0.27 above ground level zero.
    EXPECT_NEAR(Sight::_clearance({50, 1.27f, 50}, {0, -2, 0}, {h}), 0.5, 1e-6);
    // Inside, under the storey's ceiling at 3.03.
    EXPECT_NEAR(Sight::_clearance({0, 2.03f, 0}, {0, 2, 0}, {h}), 0.5, 1e-6);
}

TEST(Sight, FocusDistance) {
    net::wire::FrameState st;
    st.id = 0;
    st.cars.resize(2);
    st.cars[0].slot = 0;
    st.cars[1].slot = 1;
    st.cars[1].park = true;
    const Vec3 eye{0, 1.44f, 0};
    // Looking down 45 degrees: where the aim meets the ground 0.04 up.
    const Vec3 down = Vec3{0, -1, -1}.normalized();
    EXPECT_NEAR(Sight::_focus_distance(eye, down, st), 1.4 / std::sin(PI / 4), 1e-4);
    EXPECT_DOUBLE_EQ(Sight::_focus_distance(eye, {0, 0, -1}, st), 45.0);
    // A walker near the aim line pulls the focus to it, never nearer than 2 m.
    st.cars[1].park = false;
    st.cars[1].walk = true;
    st.cars[1].foot = {0.3, -10};
    st.cars[1].z = 0.44;
    EXPECT_NEAR(Sight::_focus_distance(eye, {0, 0, -1}, st), 10.0, 1e-4);
    st.cars[1].foot = {0.3, -1};
    EXPECT_DOUBLE_EQ(Sight::_focus_distance(eye, {0, 0, -1}, st), 2.0);
}

TEST(Sight, FirstPersonWhenTheWallIsClose) {
    engine::Camera cam;
    Pilot fig;
    fig.owned = true;
    fig.build();
    net::wire::CarView p;
    p.walk = true;
    net::wire::FrameState st;
    st.id = 0;
    st.cars.push_back(p);
    Sight s;
    s.yaw = 0;  // looking toward -z: the camera sits toward +z
    s.pitch = 0;
    fig.transform.origin = {0, 0.06f, 0};
    s.follow(cam, fig, p, st, 0.016);
    EXPECT_FALSE(s.close);
    EXPECT_TRUE(fig.visible);
    // In the open the arm is (1.64, 1.12, 4.12) right, up and back of the pivot 1.4 above the feet.
    EXPECT_NEAR(cam.transform.origin.x, 1.64f, 1e-4);
    EXPECT_NEAR(cam.transform.origin.y, 1.4f + 1.12f, 1e-4);
    EXPECT_NEAR(cam.transform.origin.z, 4.12f, 1e-4);
    EXPECT_NEAR(cam.fov, 72.0f, 1e-4) << "4.12 back: not cramped";
    // Aiming zooms in to (1.06, 0.75, 3.42) and 47 degrees, plus the cramped share.
    s.aiming = true;
    for (int i = 0; i < 20; ++i) s.follow(cam, fig, p, st, 0.016);
    EXPECT_DOUBLE_EQ(s.zoom, 1.0);
    EXPECT_NEAR(cam.transform.origin.x, 1.06f, 1e-4);
    EXPECT_NEAR(cam.transform.origin.z, 3.42f, 1e-4);
    EXPECT_NEAR(cam.fov, 47 + 10 * (1 - smooth(1.65, 3.9, 3.42)), 1e-3);
    s.aiming = false;
    for (int i = 0; i < 20; ++i) s.follow(cam, fig, p, st, 0.016);
    // A wall 1 m behind: first person at the eye, the figure hidden, the view model shown.
    auto houses = std::make_shared<std::vector<sim::Site>>();
    houses->push_back(figures_test::house({0, 1.0 + 3.7}));
    st.houses = houses;
    s.follow(cam, fig, p, st, 0.016);
    EXPECT_TRUE(s.close);
    EXPECT_FALSE(fig.visible);
    EXPECT_TRUE(s.visible);
    EXPECT_NEAR(cam.transform.origin.y, 1.4f, 1e-5);
    EXPECT_NEAR(cam.fov, 72.0f, 1e-4);
    // A portrait screen narrows the arm and starts the lens from 84 degrees.
    Sight tall;
    tall.aspect = 0.3;
    tall.yaw = 0;
    tall.pitch = 0;
    st.houses.reset();
    tall.follow(cam, fig, p, st, 0.016);
    EXPECT_NEAR(cam.transform.origin.x, 1.64f * 0.46f, 0.2f);
    EXPECT_NEAR(cam.fov, 84.0f, 1e-3) << "the lens starts from 84 degrees";
    // Reset keeps the aim.
    tall.yaw = 1.0;
    tall.reset();
    EXPECT_DOUBLE_EQ(tall.yaw, 1.0);
    EXPECT_FALSE(tall.visible);
    EXPECT_EQ(tall.previous, -1);
}

// The view model's sleeves run from the hand down and back toward the viewer: their points lower
// down lie further back (+z).
TEST(Sight, SleevesRunDownAndBack) {
    Sight s;
    const struct {
        const char* what;
        const engine::MeshNode* node;
        uint32_t colour;
    } cases[] = {{"sleeve", s.sleeve, 0xe44d2c}, {"support sleeve", s.support, 0xc94324}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.node && c.node->mesh);
        const engine::Surface& m = c.node->mesh->surface(0);
        const engine::Color want = engine::Color::hex(c.colour);
        std::vector<Vec3> points;
        for (size_t i = 0; i < m.positions.size(); ++i)
            if (std::fabs(m.colors[i].r - want.r) + std::fabs(m.colors[i].g - want.g) + std::fabs(m.colors[i].b - want.b) < 1e-3f)
                points.push_back(m.positions[i]);
        ASSERT_GT(points.size(), 10u);
        Vec3 mid;
        for (const Vec3& p : points) mid = mid + p;
        mid = mid * (1.0f / float(points.size()));
        double yz = 0, yy = 0;
        for (const Vec3& p : points) {
            yz += double(p.y - mid.y) * double(p.z - mid.z);
            yy += double(p.y - mid.y) * double(p.y - mid.y);
        }
        // The slope dz/dy of the sleeve's axis: back (+z) as it goes down (-y).
        EXPECT_LT(yz / yy, -0.5);
    }
}
