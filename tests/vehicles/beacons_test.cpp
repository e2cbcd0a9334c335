#include <gtest/gtest.h>

#include <cmath>

#include "assets_dir.h"
#include "vehicles/cars/beacons.h"
#include "vehicles/cars/car.h"
#include "vehicles/cars/steam.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"

using namespace vehicles_test;

namespace {

float flash(const engine::Material& m) { return std::get<float>(*m.param("flash")); }

}  // namespace

TEST(Beacons, FlashWorkedValues) {
    use_build_assets();
    cars::Car car;
    car.build(35, false);
    cars::Beacons& bar = *car.beacons;
    ASSERT_EQ(bar._lenses.size(), 2u);
    struct Case {
        double timer;
        float flash;
        float red_alpha, red_scale, blue_alpha, blue_scale;
    };
    const Case cases[] = {
        {0.0, 0.0f, 0.2924f, 0.965f, 0.2924f, 0.965f},
        {0.22, 0.68f, 0.5236f, 1.09f, 0.0612f, 0.84f},
        {0.66, -0.68f, 0.0612f, 0.84f, 0.5236f, 1.09f},
    };
    for (const Case& c : cases) {
        bar.tick(0.016, true, c.timer);
        EXPECT_TRUE(bar.visible);
        EXPECT_NEAR(flash(*car._paint), c.flash, 1e-4) << c.timer;
        for (const auto& l : bar._lenses) {
            ASSERT_TRUE(l.sprite->visible);
            const bool red = l.side > 0;
            EXPECT_NEAR(l.sprite->modulate().a, red ? c.red_alpha : c.blue_alpha, 1e-3) << c.timer;
            EXPECT_NEAR(l.sprite->transform.basis.x.x, red ? c.red_scale : c.blue_scale, 1e-4) << c.timer;
        }
    }
    // Lights off, or the bar knocked off: hidden, and no flash.
    bar.tick(0.016, false, 0.22);
    EXPECT_FALSE(bar.visible);
    EXPECT_EQ(flash(*car._paint), 0.0f);
    bar._bar->visible = false;
    bar.tick(0.016, true, 0.22);
    EXPECT_FALSE(bar.visible);
    EXPECT_EQ(flash(*car._paint), 0.0f);
}

TEST(Beacons, LensLayoutsByKind) {
    use_build_assets();
    cars::Car car;
    // Kind 1: the rear panel lenses take the other colour of their side, so flash opposite.
    car.build(1, false);
    ASSERT_EQ(car.beacons->_lenses.size(), 8u);
    const auto& lenses = car.beacons->_lenses;
    int opposite = 0;
    for (const auto& l : lenses) {
        const float x = l.sprite->transform.origin.x, z = l.sprite->transform.origin.z;
        if (std::fabs(z - 0.12f) < 1e-4f) {
            EXPECT_EQ(l.side, x < 0 ? -1 : 1);
            EXPECT_EQ(l.panel->name, x < 0 ? "PanelLeft" : "PanelRight");
            ++opposite;
        }
    }
    EXPECT_EQ(opposite, 2);
    // Hiding a gating panel hides its lenses only.
    car.body_roll();
    car._body->child("PanelLeft")->visible = false;
    car.beacons->tick(0.016, true, 0.1);
    for (const auto& l : lenses) EXPECT_EQ(l.sprite->visible, l.panel->name != "PanelLeft");
    // Kind 72 is amber on the right and sits higher.
    car.build(72, false);
    ASSERT_EQ(car.beacons->_lenses.size(), 2u);
    EXPECT_NEAR(car.beacons->_lenses[0].sprite->transform.origin.y, 2.395f, 1e-5);
    EXPECT_EQ(car.beacons->_lenses[1].side, -1);
    // The bar lenses sit on the modelled bar of every kind that has one.
    for (int kind : {0, 1, 2, 35, 65, 72, 75, 124, 125, 126, 104, 105, 106, 115, 116, 117}) {
        car.build(kind, false);
        ASSERT_NE(car.beacons, nullptr) << kind;
        ASSERT_NE(car.beacons->_bar, nullptr) << kind;
        const auto* bar = dynamic_cast<const engine::MeshNode*>(car.beacons->_bar);
        ASSERT_TRUE(bar && bar->mesh) << kind;
        const engine::Aabb box = bar->mesh->aabb().transformed(bar->transform);
        int on_bar = 0;
        for (const auto& l : car.beacons->_lenses) {
            if (l.panel != car.beacons->_bar) continue;
            const engine::Vec3 p = l.sprite->transform.origin;
            EXPECT_TRUE(p.x > box.min.x - 0.25f && p.x < box.max.x + 0.25f && p.y > box.min.y - 0.25f &&
                        p.y < box.max.y + 0.25f && p.z > box.min.z - 0.25f && p.z < box.max.z + 0.25f)
                << kind << " lens at " << p.x << " " << p.y << " " << p.z;
            ++on_bar;
        }
        EXPECT_EQ(on_bar, 2) << kind;
    }
    // One halo texture per colour.
    EXPECT_EQ(cars::Beacons::halo(cars::Beacons::RED), cars::Beacons::halo(cars::Beacons::RED));
    auto halo = cars::Beacons::halo(cars::Beacons::AMBER);
    ASSERT_EQ(halo->width(), 128);
    const auto& px = halo->image().rgba;
    EXPECT_GT(px[(64 * 128 + 64) * 4 + 3], 240);  // bright centre
    EXPECT_EQ(px[(64 * 128 + 127) * 4 + 3], 0);   // clear at the edge
}

TEST(Steam, PuffsAndRods) {
    use_build_assets();
    cars::Car car;
    car.build(46, false);
    cars::Steam& steam = *car.steam;
    ASSERT_NE(steam.pipe, nullptr);
    ASSERT_EQ(steam.links.size(), 2u);
    EXPECT_EQ(steam.links[0]->name, "RodL");
    // The puff base: the chimney raised by half its mesh height.
    EXPECT_GT(steam.origin.y, steam.pipe->transform.origin.y);
    // phase 0: group 0 has age 0 (size 0, drawn at 0.0001); group 1 age 0.25.
    steam.phase = 0;
    steam.tick(0, 0, 0, false, car.wheels);
    EXPECT_NEAR(steam.multimesh->transform(0).basis.x.x, 0.0001f, 1e-7);
    // age 0.09: size 0.13 + 0.116 * 0.09.
    steam.phase = 0.09;
    steam.tick(0, 0, 0, false, car.wheels);
    EXPECT_NEAR(steam.multimesh->transform(1).basis.x.x, 0.13 + 0.116 * 0.09, 1e-5);
    EXPECT_EQ(steam.multimesh->color(0), engine::Color::hex(0xfffdfa));
    EXPECT_EQ(steam.multimesh->color(1), engine::Color::hex(0xdcf4ff));
    // Standing, the smoke clock runs at 1.04 per second; at 28 m/s at 1.85.
    steam.phase = 0;
    steam.tick(0.5, 0, 0, false, car.wheels);
    EXPECT_NEAR(steam.phase, 0.52, 1e-9);
    steam.tick(0.5, 40, 0, false, car.wheels);
    EXPECT_NEAR(steam.phase, 0.52 + 0.925, 1e-9);
    // Rods circle 0.124 m round their rest, a quarter turn apart.
    steam.tick(0, 0, 0, false, car.wheels);
    EXPECT_NEAR(steam.links[0]->transform.origin.y - steam.rests[0].y, 0.124f, 1e-5);
    EXPECT_NEAR(steam.links[1]->transform.origin.z - steam.rests[1].z, 0.124f, 1e-5);
    // Losing the left rear wheel hides rod 0 only; a hidden chimney hides the smoke and both rods.
    car.wheels[2]->visible = false;
    steam.tick(0.016, 0, 0, false, car.wheels);
    EXPECT_FALSE(steam.links[0]->visible);
    EXPECT_TRUE(steam.links[1]->visible);
    steam.pipe->visible = false;
    steam.tick(0.016, 0, 0, false, car.wheels);
    EXPECT_FALSE(steam.visible);
    EXPECT_FALSE(steam.links[1]->visible);
}
