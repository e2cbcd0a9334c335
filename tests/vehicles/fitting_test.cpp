// The generated bodies fit what the rig, the excavator arm and the utility cab look for.

#include <gtest/gtest.h>

#include <cmath>

#include "vehicles/excavator.h"
#include "vehicles/utility_cab.h"
#include "assets_dir.h"
#include "vehicles/cars/attachments.h"
#include "vehicles/cars/car.h"

using namespace vehicles_test;

// Attachments leaves out a part whose node it can't find instead of failing, so a body scene that
// lost or renamed a node would still build. Comparing the number of parts found with the number of
// names in the tool's row catches it.
TEST(Fitting, EveryToolKindFindsAllItsParts) {
    use_build_assets();
    std::vector<int> kinds;
    for (const auto& [rig, names] : cars::Attachments::TOOLS()) kinds.push_back(rig);
    // Added to the kinds that key the table. Every kind passes through rig_kind before its row is
    // read, and tool->kind must hold that mapped kind, not the one passed to build.
    kinds.insert(kinds.end(), {124, 129});
    for (int kind : kinds) {
        cars::Car car;
        car.build(kind, false);
        ASSERT_TRUE(car.tool) << kind;
        const int rig = cars::Car::rig_kind(kind);
        EXPECT_EQ(car.tool->kind, rig);
        EXPECT_EQ(car.tool->parts.size(), cars::Attachments::TOOLS().at(rig).size()) << kind;
    }
    cars::Car plain;
    plain.build(60, false);
    EXPECT_FALSE(plain.tool);
}

// Posed by the arm, the excavator's drawn bucket edge is where the rig's tip (the simulation's
// striking point) lies: the scene is modelled in the arm's rest pose.
TEST(Fitting, ExcavatorBucketEdgeFollowsTheTip) {
    use_build_assets();
    cars::Car car;
    car.build(55, false);
    ASSERT_TRUE(car.tool);
    struct Pose {
        float turn, e, angle, reach, goal;
    };
    for (const Pose& p : {Pose{0, 0, 0, 1.432f, 1.43f}, Pose{1, 1, 0, 4.56f, 0.76f}, Pose{1, 0.5f, 1.2f, 3.0f, 1.0f},
                          Pose{1, 0, 3.14159f, 1.432f, 1.43f}}) {
        art::excavator::draw(*car.tool, p.turn, p.e, p.angle, p.reach, p.goal);
        auto* bucket = car.tool->parts.at("Bucket");
        // The edge runs across the arm: measure in the arm's vertical plane.
        const engine::Vec3 side{std::cos(p.angle), 0, -std::sin(p.angle)};
        float best = 1e9f;
        for (auto v : bucket->mesh->surface(0).positions) {
            engine::Vec3 d = bucket->transform.xform(v) - car.tool->tip;
            // Taking away the part of d that lies along side leaves the distance within the arm's
            // plane. At angle 0 side is (1, 0, 0), so a vertex level with the tip but 0.5 m to its
            // side counts as 0 m away.
            best = std::min(best, (d - side * d.dot(side)).length());
        }
        EXPECT_LT(best, 0.12f) << p.turn << " " << p.e << " " << p.angle;
    }
}

TEST(Fitting, UtilityCabAndPanelsOnTheSpecialVehicles) {
    use_build_assets();
    for (int kind : {10, 52, 55}) {
        for (int crew : {0, 2}) {
            cars::Car car;
            car.build(kind, false);
            art::utility_cab::mount(car, kind, crew);
            art::utility_panels::fit(car, kind, nullptr, nullptr);
            EXPECT_NE(car._body->child("Cabin"), nullptr) << kind;
            // ASSERT, because the loop below indexes parts up to 3.
            ASSERT_EQ(car.parts.size(), 4u) << kind;
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(car.parts[size_t(i)]->name, "Panel" + std::to_string(i)) << kind;
                ASSERT_TRUE(car.parts[size_t(i)]->mesh) << kind;
                const auto& mesh = *car.parts[size_t(i)]->mesh;
                ASSERT_EQ(mesh.surface_count(), 1) << kind << " panel " << i;
                EXPECT_GT(mesh.surface(0).triangle_count(), 0) << kind << " panel " << i;
            }
            if (kind == 52) {
                // With crew 2 the deck is there and the rocks are hidden; with crew 0 there is no
                // deck and the rocks show. The Rocks node itself has to exist in both cases.
                EXPECT_EQ(car._body->child("CrewDeck") != nullptr, crew >= 2);
                ASSERT_NE(car._body->child("Rocks"), nullptr);
                EXPECT_EQ(car._body->child("Rocks")->visible, crew < 2);
            }
        }
    }
}
