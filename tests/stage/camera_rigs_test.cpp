#include "stage/camera_rigs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "sim/fleet.h"

namespace {

using engine::Vec3;

constexpr double PI = 3.14159265358979323846;
constexpr double WIDE = 16.0 / 9.0;

// A wall test that lets the arm reach only `keep` of its length (`low_keep` in a low query), with a
// tree crown over the car.
class Walls : public art::CameraArm {
public:
    double keep = 1.0;
    double low_keep = 1.0;
    double arm_length(sim::Vec2, sim::Vec2 arm, const std::vector<sim::Site>&, bool low = false, bool = false) override {
        return (low ? low_keep : keep) * arm.length();
    }
};

struct Rig {
    CameraRigs rig;
    engine::Camera camera;
    art::CameraArm open;
    std::vector<sim::Site> houses;
    GarageFloor floor;
    RigSubject a;
    sim::Car p;
    double elapsed = 0.0;

    void frame(double dt, double aspect = WIDE, bool garage = false, art::CameraArm* arm = nullptr) {
        elapsed += std::isfinite(dt) ? dt : 0.0;
        RigFrame f;
        f.dt = dt;
        f.garage = garage;
        f.aspect = aspect;
        f.elapsed = elapsed;
        rig._camera(camera, a, p, f, arm ? *arm : open, houses, floor);
    }
    Vec3 eye() const { return camera.transform.origin; }
    Vec3 look() const { return camera.forward(); }
};

void expect_near(Vec3 got, Vec3 want, float tol, const char* what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

bool finite(const engine::Camera& c) {
    const engine::Transform& t = c.transform;
    for (Vec3 v : {t.origin, t.basis.x, t.basis.y, t.basis.z})
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    return std::isfinite(c.fov);
}

// The first chase frame jumps to the rig's pose: eye, aim and field of view per case.
TEST(ChaseRig, FirstFramePoses) {
    struct Case {
        const char* name;
        int kind;
        double v, yaw, z, behind, rear, aspect;
        Vec3 eye, target;
        float fov;
        double zoom = 0;
        bool turret = false;
    };
    const Case cases[] = {
        {"standing", 0, 0, 0, 0, 0, 0, WIDE, {0, 4.65f, 9.1f}, {0, 0.8f, -5.3f}, 55.6f},
        {"reversing", 0, -5, 0, 0, 1, 0, WIDE, {0, 7.95f, 11.9f}, {0, 0.8f, -0.3f}, 60.6f},
        {"fast", 0, 34, 0, 0, 0, 0, WIDE, {0, 4.65f, 9.8f}, {0, 0.8f, -5.3f}, 61.8f},
        {"big kind", 60, 0, 0, 0, 0, 0, WIDE, {0, 5.77f, 10.8f}, {0, 1.4f, -5.3f}, 55.6f},
        {"in the air", 0, 0, 0, 2, 0, 0, WIDE, {0, 5.75f, 9.1f}, {0, 1.88f, -5.3f}, 55.6f},
        {"turned a quarter", 0, 0, PI / 2, 0, 0, 0, WIDE, {9.1f, 4.65f, 0}, {-5.3f, 0.8f, 0}, 55.6f},
        {"rear view", 0, 0, 0, 0, 0, 1, WIDE, {0, 8.55f, 15.2f}, {0, 0.82f, 1.3f}, 65.0f},
        {"portrait reversing", 0, -5, 0, 0, 1, 0, 0.5, {0, 7.95f, 11.9f}, {0, 0.8f, -0.3f}, 74.0f},
        {"portrait rear view", 0, 0, 0, 0, 0, 1, 0.6, {0, 8.55f, 15.2f}, {0, 0.82f, 1.3f}, 74.0f},
        {"zoomed in", 0, 0, 0, 0, 0, 0, WIDE, {0, 3.87f, 6.806f}, {0, 0.8f, -2.45f}, 55.6f, 1},
        {"zoomed out", 0, 0, 0, 0, 0, 0, WIDE, {0, 7.5f, 14.2f}, {0, 0.8f, -6.9f}, 55.6f, -1},
        {"minibus zoomed in", 10, 0, 0, 0, 0, 0, WIDE, {0, 3.987f, 7.15f}, {0, 0.8f, -0.95f}, 55.6f, 1},
        {"roof turret", 24, 0, 0, 0, 0, 0, WIDE, {1.18f, 5.77f, 8.54f}, {0.34f, 1.04f, -4.75f}, 55.6f, 0, true},
    };
    for (const Case& c : cases) {
        Rig r;
        r.p.kind = c.kind;
        r.p.v = c.v;
        r.a.yaw = c.yaw;
        r.a.z = c.z;
        r.rig.behind = c.behind;
        r.rig.last_speed = std::fabs(c.v);
        r.rig._rear_interest = c.rear;
        r.rig.chase_zoom = c.zoom;
        if (c.turret) r.p.levels[3] = 3;
        r.frame(0.016, c.aspect);
        EXPECT_EQ(r.rig.view_mode, 0) << c.name;
        expect_near(r.eye(), c.eye, 2e-3f, c.name);
        expect_near(r.look(), (c.target - c.eye).normalized(), 2e-3f, c.name);
        EXPECT_NEAR(r.camera.fov, c.fov, 1e-3) << c.name;
    }
}

// Reversing, the rear interest and the zoom move at their rates over frames; a jump restarts them.
TEST(ChaseRig, BlendsOverFrames) {
    Rig r;
    r.frame(0.1);
    r.p.v = -3;
    r.rig._rear_interest = 1;
    r.rig.chase_zoom = 1;
    r.frame(0.1);
    EXPECT_NEAR(r.rig.behind, 1 - std::exp(-0.5), 1e-9);
    EXPECT_NEAR(r.rig._rear_blend, 1 - std::exp(-0.7), 1e-9) << "rises at rate 7";
    EXPECT_NEAR(r.rig._zoom_blend, 1 - std::exp(-0.9), 1e-9);
    const double risen = r.rig._rear_blend;
    r.rig._rear_interest = 0;
    r.frame(0.1);
    EXPECT_NEAR(r.rig._rear_blend, risen * std::exp(-0.3), 1e-9) << "falls at rate 3";

    // A respawn 40 m away jumps: blends take their targets, the camera its pose.
    r.a.pos = {40, 0};
    r.p.v = 0;
    r.rig._rear_interest = 0.5;
    r.frame(0.1);
    EXPECT_NEAR(r.rig._rear_blend, 0.5, 1e-12);
    EXPECT_NEAR(r.rig._zoom_blend, 1.0, 1e-12);
    EXPECT_LT(std::fabs(r.eye().x - 40), 1.0f);
}

// A sudden loss of 7 m/s shakes the aim by 0.15, fading at 0.7 per second.
TEST(ChaseRig, HardStopShakes) {
    Rig r;
    r.p.v = 25;
    r.frame(0.02);
    r.frame(0.02);
    EXPECT_EQ(r.rig.shake, 0.0);
    r.p.v = 18;
    r.frame(0.02);
    EXPECT_DOUBLE_EQ(r.rig.shake, 0.15);
    r.frame(0.1);
    EXPECT_NEAR(r.rig.shake, 0.08, 1e-9);
    r.frame(0.1);
    r.frame(0.02);
    EXPECT_EQ(r.rig.shake, 0.0) << "gone after about 0.21 s";
}

// A wall halves the arm at once and lifts the camera; past the wall the arm opens at rate 4.
TEST(ChaseRig, WallCompressesThenOpens) {
    Rig r;
    Walls walls;
    walls.keep = 0.5;
    r.frame(0.02, WIDE, false, &walls);
    EXPECT_NEAR(r.rig._compression, 0.5, 1e-6);
    const double k = 0.5 / 0.82;
    const double s = k * k * (3 - 2 * k);
    EXPECT_NEAR(r.eye().z, 9.1 * 0.5, 1e-3);
    EXPECT_NEAR(r.eye().y, 4.65 + (10.8 - 4.65) * s, 1e-3) << "a squeezed camera climbs";
    walls.keep = 1.0;
    r.frame(0.1, WIDE, false, &walls);
    EXPECT_NEAR(r.rig._compression, 0.5 * std::exp(-0.4), 1e-6);
}

// A car in a building's box leaves the arm nothing. Within the walls (driven in through broken
// ones) the camera stands over it at once at the climbed height, and clear of the roof of a
// building drawn higher than that; outside the walls (brushing past) it climbs at its travel.
TEST(ChaseRig, CarInABuildingsBoxClimbsAtOnceOnlyWithinTheWalls) {
    struct Case {
        const char* name;
        sim::Vec2 house;  // where the house stands; the car is at the origin
        bool two_storey;
        Vec3 eye;
    };
    // The first frame puts the eye at (0, 4.65, 9.1); the travel is 0.3 m at rest in 0.02 s, toward
    // the eye over the car at 10.8 m. A two-storey house is drawn up to 11.045 m.
    const Vec3 from{0, 4.65f, 9.1f}, over{0, 10.8f, 0};
    const Vec3 travelled = from + (over - from).normalized() * 0.3f;
    const Case cases[] = {
        {"within a house's walls", {0.5, 1.0}, false, over},
        {"within a two-storey house's walls", {0.5, 1.0}, true, {0, 11.045f + 0.5f, 0}},
        {"brushing a house's wall", {4.6, 0}, false, travelled},
        {"brushing a two-storey house's wall", {0, -4.3}, true, travelled},
    };
    for (const Case& c : cases) {
        Rig r;
        r.frame(0.02);
        sim::Site h;
        h.kind = "house";
        h.pos = c.house;
        if (c.two_storey) h.upper = 0;
        r.houses = {h};
        Walls boxed;
        boxed.keep = 0;
        boxed.low_keep = 0;
        r.frame(0.02, WIDE, false, &boxed);
        EXPECT_NEAR(r.rig._compression, 1.0, 1e-9) << c.name;
        expect_near(r.eye(), c.eye, 2e-3f, c.name);
    }
}

// Under a tree crown the camera drops to 2.85 m and swings to the open side.
TEST(ChaseRig, CanopyDropsToTheSide) {
    Rig r;
    Walls crown;
    crown.canopy = 1;
    crown.canopy_side = 1;
    r.frame(0.02, WIDE, false, &crown);
    expect_near(r.eye(), {6.4f, 2.85f, 7.3f}, 1e-3f, "under the crown");
    expect_near(r.look(), (Vec3{0, 1.15f, -1.7f} - Vec3{6.4f, 2.85f, 7.3f}).normalized(), 1e-3f, "aim");
}

// After the first frame the camera moves at most dt (15 + 1.3 |v|) and turns at most 3.1 rad/s.
TEST(ChaseRig, TravelAndTurnLimits) {
    Rig r;
    r.frame(0.02);
    const Vec3 before = r.eye();
    const Vec3 look = r.look();
    r.a.pos = {10, -10};
    r.a.yaw = 2.0;
    r.rig.yaw = 2.0;
    r.frame(0.02);
    EXPECT_LE((r.eye() - before).length(), 0.02f * 15 + 1e-4f);
    EXPECT_GT((r.eye() - before).length(), 0.2f);
    const double turned = std::acos(std::clamp(double(r.look().dot(look)), -1.0, 1.0));
    EXPECT_LE(turned, 3.1 * 0.02 + 1e-4);
    EXPECT_GT(turned, 0.02);
}

// A frame time that is zero or not a number and a window of no size never reach the camera as NaN.
TEST(ChaseRig, DegenerateFramesStayFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double dt, aspect;
        bool garage, walk;
    };
    const Case cases[] = {
        {"zero dt on target", 0, WIDE, false, false}, {"NaN dt", nan, WIDE, false, false},
        {"negative dt", -1, WIDE, false, false},      {"infinite dt", inf, WIDE, false, false},
        {"zero-size window", 0.02, 0, false, false},  {"NaN window", 0.02, nan, false, false},
        {"garage, zero dt", 0, WIDE, true, false},    {"garage, no window", nan, 0, true, false},
        {"boom, NaN dt", nan, 0, false, true},        {"on target, steady frames", 0.02, WIDE, false, false},
    };
    for (const Case& c : cases) {
        Rig r;
        r.p.walk = c.walk;
        r.frame(0.02, WIDE, c.garage);
        const Vec3 settled = r.eye();
        for (int i = 0; i < 3; ++i) r.frame(c.dt, c.aspect, c.garage);
        EXPECT_TRUE(finite(r.camera)) << c.name;
        EXPECT_TRUE(std::isfinite(r.rig.yaw) && std::isfinite(r.rig.behind) && std::isfinite(r.rig._compression) &&
                    std::isfinite(r.rig.garage_time) && std::isfinite(r.rig._flying))
            << c.name;
        if (!(c.dt > 0) || !std::isfinite(c.dt)) {
            EXPECT_LT((r.eye() - settled).length(), 1e-3f) << c.name;
        }
    }
}

// The garage orbit: its side by crew, the showroom angle, portrait layout, and its clock.
TEST(GarageRig, OrbitPoses) {
    struct Case {
        const char* name;
        int kind, crew;
        bool showroom;
        double aspect;
        Vec3 eye;
    };
    const Case cases[] = {
        {"even crew, landscape", 0, 0, false, WIDE, {-6.6134f, 4.35f, -4.9321f}},
        {"odd crew, landscape", 0, 1, false, WIDE, {6.6134f, 4.35f, -4.9321f}},
        {"even crew, portrait", 0, 0, false, 0.5, {-11.6482f, 7.6623f, -8.6870f}},
        {"showroom", 0, 0, true, WIDE,
         {float(8.25 * std::sin(PI + 0.89)), 4.35f, float(8.25 * std::cos(PI + 0.89))}},
    };
    for (const Case& c : cases) {
        Rig r;
        r.rig.view_mode = 0;  // coming from the chase: the orbit jumps
        r.p.kind = c.kind;
        r.p.crew = c.crew;
        RigFrame f;
        f.garage = true;
        f.showroom = c.showroom;
        f.aspect = c.aspect;
        r.rig._camera(r.camera, r.a, r.p, f, r.open, r.houses, r.floor);
        EXPECT_EQ(r.rig.view_mode, 2) << c.name;
        expect_near(r.eye(), c.eye, 2e-3f, c.name);
        EXPECT_FLOAT_EQ(r.camera.fov, c.aspect >= 1.15 ? 43.0f : 63.0f) << c.name;
    }

    // A fleet car sets the distance and the aim height by its measures.
    const int kind = sim::fleet::IDS[0];
    const sim::fleet::FleetSpec& spec = sim::fleet::get_car(kind);
    Rig r;
    r.p.kind = kind;
    r.frame(0.0, 0.5, true);
    const double dist = std::clamp(1.66 * spec.length + 1.12, 6.6, 10.0);
    const float scale = float(std::clamp(1.55 * 0.41 * 1480 / (1480 - 946.0), 1.52, 2.2));
    EXPECT_NEAR(r.eye().y, 0.58 * spec.height + 0.4 * dist * scale + 0.8, 2e-3);

    // The clock runs unless the floor is dragged; a change from the chase resets it.
    r.frame(0.5, WIDE, true);
    r.floor.paused = true;
    r.frame(0.5, WIDE, true);
    EXPECT_DOUBLE_EQ(r.rig.garage_time, 0.5);
    r.frame(0.1);
    r.floor.paused = false;
    r.frame(0.1, WIDE, true);
    EXPECT_DOUBLE_EQ(r.rig.garage_time, 0.1);
}

// The on-foot boom: the air position at once on leaving the ground, back down over 0.57 s.
TEST(BoomRig, LiftsAtOnceAndLandsSlowly) {
    Rig r;
    r.p.walk = true;
    r.p.foot = {5, 7};
    r.p.z = 0.5;
    r.frame(0.02);
    EXPECT_EQ(r.rig.view_mode, 1);
    expect_near(r.eye(), {5, 0.06f + 2.28f + 5.8f, 7 + 12.5f}, 1e-3f, "air");
    expect_near(r.look(), Vec3{0, -5.8f, -12.5f}.normalized(), 1e-3f, "air aim");
    EXPECT_FLOAT_EQ(r.camera.fov, 60.0f);
    r.p.z = 0;
    r.frame(0.1, 0.5);
    EXPECT_NEAR(r.rig._flying, 0.825, 1e-9);
    EXPECT_FLOAT_EQ(r.camera.fov, 76.0f);
    r.frame(0.5);
    EXPECT_EQ(r.rig._flying, 0.0);
    expect_near(r.eye(), {5, 0.86f + 12.4f, 7 + 7.1f}, 1e-3f, "ground");
}

// The boom stands over the shown figure while it is up, else over the record's ground point; a
// knocked-down walker's boom is 3 m higher and 2 m farther back.
TEST(BoomRig, AnchorAndKnockedDownBoom) {
    struct Case {
        const char* name;
        std::optional<Vec3> figure;
        double z, out;
        Vec3 at;  // the anchor the boom must stand over
        Vec3 boom;
    };
    const Vec3 figure{5.2f, 9.26f, 6.9f}, standing{5.2f, 0.06f, 6.9f}, foot{5, 0.06f, 7};
    // The anchor is lifted 0.8 m on the ground and 2.28 m in the air; then the boom.
    const Vec3 air{0, 2.28f + 5.8f, 12.5f}, ground{0, 0.8f + 12.4f, 7.1f}, down = ground + Vec3{0, 3, 2};
    const Case cases[] = {
        {"falling figure", figure, 9.2, 0, figure, air},
        {"hidden figure", std::nullopt, 9.2, 0, foot, air},
        {"standing figure", standing, 0, 0, standing, ground},
        {"figure while down", standing, 0, 2.5, foot, down},
        {"down, no figure", std::nullopt, 0, 2.5, foot, down},
    };
    for (const Case& c : cases) {
        Rig r;
        r.p.walk = true;
        r.p.foot = {5, 7};
        r.p.z = c.z;
        r.p.out = c.out;
        r.a.figure = c.figure;
        r.frame(0.02);
        EXPECT_EQ(r.rig.view_mode, 1) << c.name;
        expect_near(r.eye(), c.at + c.boom, 1e-3f, c.name);
        // Fixed in world axes: the camera looks back down the boom.
        const Vec3 lift{0, c.z > 0.12 ? 2.28f : 0.8f, 0};
        expect_near(r.look(), (lift - c.boom).normalized(), 1e-3f, c.name);
    }
}

// Pushing or building on a site swings the chase camera toward it; 15 m away it lets go.
TEST(WorkView, HoldBlendAndRelease) {
    std::vector<sim::Site> houses(2);
    houses[1].pos = {8, 0};
    Rig r;
    r.p.push = 1;
    r.rig.work_view(r.p, houses, 0.1, false, false);
    EXPECT_DOUBLE_EQ(r.rig.work_hold, 1.45);
    EXPECT_NEAR(r.rig.work_blend, 1 - std::exp(-0.44), 1e-9);
    r.p.push = -1;
    r.p.build = 7;  // no such site: nothing to look at
    r.rig.work_view(r.p, houses, 0.1, false, false);
    EXPECT_NEAR(r.rig.work_hold, 1.35, 1e-9);

    // Fully blended, a site on the right puts the eye 13.8 m behind, 6.4 m right and 9 m up.
    r.rig.work_blend = 1;
    r.frame(0.02);
    expect_near(r.eye(), {6.4f, 9, 13.8f}, 1e-3f, "work eye");
    expect_near(r.look(), (Vec3{4.16f, 3, 0} - Vec3{6.4f, 9, 13.8f}).normalized(), 1e-3f, "work aim");

    r.p.pos = {30, 0};
    r.rig.work_view(r.p, houses, 0.1, false, false);
    EXPECT_EQ(r.rig.work_blend, 0.0);
    EXPECT_EQ(r.rig.work_hold, 0.0);
}

}  // namespace
