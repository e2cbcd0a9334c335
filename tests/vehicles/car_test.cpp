#include <gtest/gtest.h>

#include <cmath>

#include "vehicles/air/air.h"
#include "assets_dir.h"
#include "vehicles/cars/beacons.h"
#include "vehicles/cars/car.h"
#include "vehicles/cars/steam.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"

using namespace vehicles_test;

namespace {

constexpr double PI = 3.141592653589793;

float flash(const engine::Material& m) {
    const auto* v = m.param("flash");
    return v ? std::get<float>(*v) : -99.0f;
}

// The angle about y of a basis (the turn of its x axis toward -z).
float yaw_of(const engine::Basis& b) { return std::atan2(-b.x.z, b.x.x); }

class CarTest : public ::testing::Test {
protected:
    void SetUp() override { use_build_assets(); }
    cars::Car car;
};

}  // namespace

TEST_F(CarTest, PartsAreTheNonCorePiecesReversed) {
    for (int kind : {10, 52, 55, 46, 0, 77, 60}) {
        car.build(kind, false);
        ASSERT_NE(car._body, nullptr);
        std::vector<std::string> scene;
        for (const auto& c : car._body->children())
            if (c->name != "Core" && dynamic_cast<engine::MeshNode*>(c.get()) && c->name != "Steam" && c->name != "Beacons")
                scene.push_back(c->name);
        ASSERT_EQ(car.parts.size(), scene.size()) << kind;
        for (size_t k = 0; k < scene.size(); ++k) EXPECT_EQ(car.parts[k]->name, scene[scene.size() - 1 - k]) << kind;
        ASSERT_EQ(car.wheels.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(car.wheels[size_t(i)]->name, "Wheel" + std::to_string(i));
            EXPECT_EQ(car.wheels[size_t(i)]->parent(), &car);  // body motion leaves the wheels in place
            const auto o = car.wheels[size_t(i)]->transform.origin;
            EXPECT_FLOAT_EQ(o.x, i % 2 ? 0.922f : -0.922f);
            EXPECT_FLOAT_EQ(o.y, 0.461f);
            EXPECT_FLOAT_EQ(o.z, i < 2 ? -1.21f : 1.21f);
            EXPECT_EQ(car.wheels[size_t(i)]->material_override, car._paint);
        }
        for (auto* p : car.parts) EXPECT_EQ(p->material_override, car._paint);
        EXPECT_NE(car._frame, nullptr);
    }
}

TEST_F(CarTest, ExtrasByKind) {
    struct Case {
        int kind;
        bool bar, steam;
        size_t lenses;
    };
    const Case cases[] = {
        {64, true, false, 1},   // one amber beacon
        {124, true, true, 2},   {46, false, true, 0}, {35, true, false, 2}, {0, true, false, 6},
        {1, true, false, 8},    {2, true, false, 6},  {10, false, false, 0}, {129, false, true, 0},
    };
    for (const Case& c : cases) {
        car.build(c.kind, false);
        EXPECT_EQ(car.beacons != nullptr, c.bar) << c.kind;
        EXPECT_EQ(car.steam != nullptr, c.steam) << c.kind;
        if (car.beacons) {
            EXPECT_EQ(car.beacons->_lenses.size(), c.lenses) << c.kind;
        }
        if (car.steam) {
            EXPECT_NE(car.steam->pipe, nullptr) << c.kind;
        }
    }
    car.build(64, false);
    ASSERT_EQ(car.beacons->_lenses.size(), 1u);
    EXPECT_EQ(car.beacons->_lenses[0].panel->name, "Beacon");
    EXPECT_EQ(cars::Car::rig_kind(124), 68);
    EXPECT_EQ(cars::Car::rig_kind(129), 54);
    EXPECT_EQ(cars::Car::rig_kind(60), -1);
}

TEST_F(CarTest, WheelsRollAndSteer) {
    car.build(52, false);
    // 1 m forward at 1 m/s: the wheels roll back by 1 / 0.461 rad.
    for (int i = 0; i < 10; ++i) car.animate_car(0.1, 1.0, 0.0, false);
    double expected = std::fmod(-1.0 / 0.461 + 2 * PI, 2 * PI);
    EXPECT_NEAR(car._roll, expected, 1e-6);
    EXPECT_NEAR(car._distance, 1.0, 1e-9);
    // Right wheels turn about +x by the roll; left ones are turned half a turn and roll the other way.
    const engine::Basis right = car.wheels[1]->transform.basis, left = car.wheels[0]->transform.basis;
    EXPECT_NEAR(right.y.z, std::sin(expected), 1e-5);
    EXPECT_NEAR(left.x.x, -1.0f, 1e-5);
    EXPECT_NEAR((left * engine::Vec3{0, 1, 0}).z, (right * engine::Vec3{0, 1, 0}).z, 1e-5);  // same way round
    car.animate_car(0.016, 0.0, 1.0, false);
    EXPECT_NEAR(yaw_of(car.wheels[1]->transform.basis), -0.366f, 1e-5);
    EXPECT_NEAR(yaw_of(car.wheels[3]->transform.basis), 0.0f, 1e-5);
    // Standing: the body at height 0 with no pitch, and its roll easing back to 0.
    car.animate_car(1.0, 0.0, 1.0, false);
    EXPECT_FLOAT_EQ(car._body->transform.origin.y, 0.0f);
    EXPECT_NEAR(car._body->transform.basis.y.z, 0.0f, 1e-6);
    // At 9 m/s the waves are at full amplitude and the roll leans into the turn.
    float top = 0, bottom = 0;
    for (int i = 0; i < 400; ++i) {
        car.animate_car(0.01, 9.0, 1.0, false);
        top = std::max(top, car._body->transform.origin.y);
        bottom = std::min(bottom, car._body->transform.origin.y);
    }
    EXPECT_NEAR(top, 0.032f, 0.002f);
    EXPECT_NEAR(bottom, -0.032f, 0.002f);
    EXPECT_NEAR(car.body_roll(), 0.062f, 1e-4);
}

TEST_F(CarTest, RebuildFreesThePreviousModel) {
    car.build(104, false);
    ASSERT_NE(car.aircraft, nullptr);
    EXPECT_EQ(car._body, nullptr);
    car.build(10, false);
    EXPECT_EQ(car.aircraft, nullptr);
    EXPECT_EQ(car.child_count(), 6);  // body, axle, four wheels
    car.build(10, false);
    EXPECT_EQ(car.child_count(), 6);
    // A kind outside the catalogue draws the fall-back body with the fall-back colours.
    car.build(500, false);
    ASSERT_NE(car._body, nullptr);
    EXPECT_NE(car._body->child("Core"), nullptr);
    EXPECT_EQ(std::get<engine::Color>(*car._paint->param("body_paint")), engine::Color::hex(0xb8c0c8));
    car.build(2, false, 6);  // palette column 6 mod 4
    EXPECT_EQ(std::get<engine::Color>(*car._paint->param("body_paint")), engine::Color::hex(0x623ce0));
}

TEST_F(CarTest, AircraftPiecesAndEngine) {
    car.build(104, false);
    air::Air& a = *car.aircraft;
    ASSERT_EQ(a.wheels.size(), 4u);
    const char* impact[] = {"GearL", "GearR", "WingL", "WingR"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.wheels[size_t(i)]->name, impact[i]);
    ASSERT_GE(a.parts.size(), 2u);
    EXPECT_EQ(a.parts[0]->name, "Prop");
    EXPECT_EQ(a.parts[1]->name, "Rudder");
    EXPECT_EQ(car.wheels.size(), 4u);
    EXPECT_NE(car.beacons, nullptr);  // the ambulance plane has a light bar
    // Hiding the propeller (mask bit 4) stops the engine in 0.56 s.
    a.parts[0]->visible = false;
    for (int i = 0; i < 56; ++i) car.animate_car(0.01, 20, 0, false);
    EXPECT_NEAR(a._power, 0.0, 1e-9);
    a.parts[0]->visible = true;
    for (int i = 0; i < 24; ++i) car.animate_car(0.01, 20, 0, false);
    EXPECT_NEAR(a._power, 0.5, 1e-9);
    // With a light bar the flash stops while wrecked.
    a.wrecked = true;
    for (int i = 0; i < 100; ++i) car.animate_car(0.01, 0, 0, false);
    EXPECT_EQ(flash(*a._paint), 0.0f);
    // Without one the paint flashes sin(7.63 t), wrecked or not.
    car.build(107, false);
    ASSERT_EQ(car.beacons, nullptr);
    car.aircraft->wrecked = true;
    car.animate_car(0.5, 0, 0, false);
    EXPECT_NEAR(flash(*car.aircraft->_paint), std::sin(7.63 * 0.5), 1e-5);
}

TEST_F(CarTest, AirTypesPoseTheirDrive) {
    struct Case {
        int kind;
        const char* drive;
        bool turned;
    };
    const Case cases[] = {{100, "Prop", false}, {101, "Rotor", false}, {102, "Flame", false}, {103, "Fan", false},
                          {134, "Disc", false}, {139, "Disc", true},   {143, "Disc", true},  {142, "Disc", false}};
    for (const Case& c : cases) {
        car.build(c.kind, false);
        air::Air& a = *car.aircraft;
        ASSERT_NE(a._drive, nullptr) << c.kind;
        EXPECT_EQ(a._drive->name, c.drive);
        EXPECT_EQ(a.wheels.size(), 4u) << c.kind;
        EXPECT_NEAR(a._model->transform.basis.x.x, c.turned ? -1.0f : 1.0f, 1e-5) << c.kind;
        car.animate_car(0.1, 0, 0, false);
        EXPECT_NEAR(a._spin, 0.6, 1e-9) << c.kind;
    }
    // The jet's flame stretches with the throttle.
    car.build(102, false);
    car.animate_car(0.0, 34.0, 0, false);
    const float full = car.aircraft->_drive->transform.basis.z.z;
    car.animate_car(0.0, 0.0, 0, false);
    EXPECT_GT(full, car.aircraft->_drive->transform.basis.z.z + 1.0f);
}
