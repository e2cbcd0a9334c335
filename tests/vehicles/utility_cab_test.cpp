#include "vehicles/utility_cab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "mesh/motor_form.h"
#include "vehicles/seat_layout.h"
#include "engine/gfx/material.h"

using art::MotorForm;
using art::Shapes;
using engine::Color;
using engine::Mesh;
using engine::MeshNode;
using engine::Node;
using engine::Vec3;
namespace cab = art::utility_cab;
namespace panels = art::utility_panels;

namespace {

constexpr Color SKIN = Color::hex(0xf2c230);

// The two fields of a vehicle node the cab and the panels work on.
struct Vehicle {
    std::unique_ptr<Node> root = std::make_unique<Node>("Car");
    Node* _body = nullptr;
    std::vector<MeshNode*> parts;
};

// Triangles named by where they lie; each one a separate kit triangle.
struct Tri {
    const char* what;
    Vec3 a, b, c;
};

std::shared_ptr<Mesh> mesh_of(const std::vector<Tri>& tris) {
    Shapes s;
    for (const Tri& t : tris) s.tri(t.a, t.b, t.c, SKIN);
    return s.finish();
}

// Which of the listed triangles a mesh still draws (by their first corner's position).
bool draws(const Mesh& m, const Tri& t) {
    const auto& s = m.surface(0);
    for (size_t i = 0; i + 2 < s.indices.size(); i += 3)
        if (s.positions[size_t(s.indices[i])] == t.a && s.positions[size_t(s.indices[i + 1])] == t.c) return true;
    return false;
}

Vehicle vehicle(std::shared_ptr<Mesh> core) {
    Vehicle v;
    v._body = v.root->add<Node>("Body");
    auto* c = Shapes::mount(*v._body, std::move(core), "Core", 0);
    c->material_override = engine::Material::lit();
    Shapes rocks;
    rocks.box({0, 2.0f, 1.0f}, {1.5f, 0.5f, 1.5f}, SKIN);
    Shapes::mount(*v._body, rocks.finish(), "Rocks", 0);
    return v;
}

}  // namespace

TEST(UtilityCab, HollowingDropsTheCabVolumeOnly) {
    const std::vector<Tri> tris = {
        {"sill band in the cab", {1.1f, 1.3f, -1.5f}, {1.1f, 1.45f, -1.5f}, {1.1f, 1.3f, -1.2f}},
        {"inner roof in the cab", {-0.5f, 2.0f, -1.5f}, {0.5f, 2.0f, -1.5f}, {0.0f, 2.0f, -1.0f}},
        {"outer skin below the sill", {1.1f, 0.9f, -1.5f}, {1.1f, 1.3f, -1.5f}, {1.1f, 0.9f, -1.2f}},
        {"inner floor at floor level", {-0.5f, 0.86f, -1.5f}, {0.5f, 0.86f, -1.5f}, {0.0f, 0.86f, -1.0f}},
        {"roof above the cab", {-0.5f, 2.03f, -1.5f}, {0.5f, 2.03f, -1.5f}, {0.0f, 2.03f, -1.0f}},
        {"behind the short cab", {-0.5f, 1.5f, 0.0f}, {0.5f, 1.5f, 0.0f}, {0.0f, 1.5f, 0.5f}},
        {"ahead of the cab", {-0.5f, 1.5f, -2.2f}, {0.5f, 1.5f, -2.2f}, {0.0f, 1.5f, -1.9f}},
    };
    // Kept per kind: the short cab of kinds 52 and 55 ends at z -0.365, the minibus's at 1.725.
    const bool kept_short[] = {false, false, true, true, true, true, true};
    const bool kept_bus[] = {false, false, true, false, true, false, true};
    auto core = mesh_of(tris);
    auto hollow = cab::_hollow(core, false), bus = cab::_hollow(core, true);
    for (size_t i = 0; i < tris.size(); ++i) {
        EXPECT_EQ(draws(*hollow, tris[i]), kept_short[i]) << tris[i].what;
        EXPECT_EQ(draws(*bus, tris[i]), kept_bus[i]) << "minibus: " << tris[i].what;
    }
    // The vertex arrays stay the Core's.
    EXPECT_EQ(hollow->surface(0).positions, core->surface(0).positions);
    // Cached by the mesh: the same Core shares, another Core of the same cab gets its own.
    EXPECT_EQ(cab::_hollow(core, false), hollow);
    auto other = mesh_of({tris[2], tris[5]});
    auto other_hollow = cab::_hollow(other, false);
    EXPECT_NE(other_hollow, hollow);
    EXPECT_EQ(other_hollow->surface(0).indices.size(), 6u);
}

TEST(UtilityCab, MountOpensTheCabAndSeatsTheCrew) {
    const std::vector<Tri> tris = {{"inner roof", {-0.5f, 2.0f, -1.5f}, {0.5f, 2.0f, -1.5f}, {0.0f, 2.0f, -1.0f}}};
    auto core = mesh_of(tris);
    // Seats drawn in the cab: the dump truck's two front seats, every seat otherwise.
    const struct {
        int kind, crew, chairs;
        bool deck;
    } cases[] = {{55, 0, 1, false}, {52, 0, 2, false}, {52, 1, 2, false}, {52, 2, 2, true},
                 {52, 3, 2, true},  {10, 3, 4, false}, {55, 3, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " crew " << c.crew);
        Vehicle v = vehicle(core);
        cab::mount(v, c.kind, c.crew);
        auto* hollowed = dynamic_cast<MeshNode*>(v._body->child("Core"));
        EXPECT_FALSE(draws(*hollowed->mesh, tris[0]));
        auto* cabin = dynamic_cast<MeshNode*>(v._body->child("Cabin"));
        ASSERT_NE(cabin, nullptr);
        EXPECT_FLOAT_EQ(cabin->visibility_range_end, 124.0f);
        // The cabin holds exactly its chairs and wheel on top of its fixed pieces.
        MotorForm seats, seats_less;
        for (int s = 0; s < c.chairs; ++s) art::seat_layout::chair(seats, c.kind, s);
        for (int s = 0; s + 1 < c.chairs; ++s) art::seat_layout::chair(seats_less, c.kind, s);
        const int fixed = c.kind == 10 ? 22 * 24 : c.kind == 52 ? 25 * 24 : 26 * 24 + 2 * 44 + 2 * 60;
        art::Shapes wheel;
        art::seat_layout::wheel(wheel, c.kind);
        EXPECT_EQ(cabin->mesh->surface(0).vertex_count(), fixed + seats.vertex_count() + wheel.vertex_count());
        EXPECT_EQ(v._body->child("Rocks")->visible, !c.deck);
        EXPECT_EQ(v._body->child("CrewDeck") != nullptr, c.deck);
    }
    // Kinds 52 and 55 share one hollowed Core.
    Vehicle a = vehicle(core), b = vehicle(core);
    cab::mount(a, 52);
    cab::mount(b, 55);
    EXPECT_EQ(dynamic_cast<MeshNode*>(a._body->child("Core"))->mesh, dynamic_cast<MeshNode*>(b._body->child("Core"))->mesh);
    // A body without a Core is left alone.
    Vehicle bare;
    bare._body = bare.root->add<Node>("Body");
    cab::mount(bare, 10);
    EXPECT_EQ(bare._body->child_count(), 0);
}

TEST(UtilityPanels, ArchTrimIsTheSkinLinkedToTheWheels) {
    const std::vector<Tri> tris = {
        {"seed above the rear right wheel", {1.1f, 0.7f, 1.0f}, {1.1f, 1.0f, 1.0f}, {1.1f, 0.7f, 1.4f}},
        {"linked lip", {1.1f, 0.7f, 1.4f}, {0.9f, 0.7f, 1.4f}, {1.1f, 1.0f, 1.0f}},
        {"candidate not linked", {0.7f, 0.5f, 1.6f}, {0.7f, 0.6f, 1.6f}, {0.7f, 0.5f, 1.7f}},
        {"above the arch band", {1.1f, 1.0f, 1.0f}, {1.1f, 1.3f, 1.0f}, {1.1f, 1.0f, 1.4f}},
    };
    auto core = mesh_of(tris);
    const panels::Hull& h = panels::_hull(core);
    ASSERT_NE(h.arches, nullptr);
    const bool in_arches[] = {true, true, false, false};
    for (size_t i = 0; i < tris.size(); ++i) {
        EXPECT_EQ(draws(*h.arches, tris[i]), in_arches[i]) << tris[i].what;
        EXPECT_EQ(draws(*h.hull, tris[i]), !in_arches[i]) << tris[i].what;
    }
    EXPECT_EQ(&panels::_hull(core), &h);
    // No arch trim: the Core stays as it is.
    auto plain = mesh_of({tris[3]});
    EXPECT_EQ(panels::_hull(plain).hull, plain);
    EXPECT_EQ(panels::_hull(plain).arches, nullptr);
}

TEST(UtilityPanels, QuartersSplitAtTheCentrePlanesWithTrueNormals) {
    // A full-width bumper at the front, a strip in the plane x = 0 and one in the plane z = 0.
    const Tri bumper_a{"bumper", {-1, 0.5f, -2}, {1, 0.5f, -2}, {1, 0.8f, -2}};
    const Tri bumper_b{"bumper", {-1, 0.5f, -2}, {1, 0.8f, -2}, {-1, 0.8f, -2}};
    const Tri mid_x{"x plane", {0, 0.5f, -1}, {0, 0.8f, -1}, {0, 0.5f, -0.5f}};
    const Tri mid_z{"z plane", {0.2f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.2f, 0.8f, 0}};
    auto q = panels::_quarters({{mesh_of({bumper_a, bumper_b, mid_x, mid_z}), {}}});
    auto area = [](const Mesh& m, float* xmin, float* xmax) {
        float a = 0;
        *xmin = 1e9f;
        *xmax = -1e9f;
        if (m.surface_count() == 0) return 0.0f;
        const auto& s = m.surface(0);
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            Vec3 p = s.positions[size_t(s.indices[i])], r = s.positions[size_t(s.indices[i + 1])],
                 t = s.positions[size_t(s.indices[i + 2])];
            a += 0.5f * (r - p).cross(t - p).length();
            for (Vec3 v : {p, r, t}) {
                *xmin = std::min(*xmin, v.x);
                *xmax = std::max(*xmax, v.x);
            }
        }
        return a;
    };
    float lo, hi;
    // Front left: the bumper's left half, cut exactly at x = 0.
    EXPECT_NEAR(area(*q[0], &lo, &hi), 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(hi, 0.0f);
    // Front right: the right half and the strip lying in x = 0.
    EXPECT_NEAR(area(*q[1], &lo, &hi), 0.3f + 0.075f, 1e-5f);
    EXPECT_FLOAT_EQ(lo, 0.0f);
    // Rear left gets nothing (an empty mesh); rear right the strip in z = 0.
    EXPECT_EQ(q[2]->surface_count(), 0);
    EXPECT_NEAR(area(*q[3], &lo, &hi), 0.045f, 1e-5f);
    // Identical vertices merged into one index list.
    EXPECT_LT(q[0]->surface(0).vertex_count(), int(q[0]->surface(0).indices.size()));
    EXPECT_EQ(q[0]->surface(0).uvs[0], (engine::Vec2{0.53f, 0.04f}));

    // A slanted face under a non-uniform scale keeps a normal square to its placed face.
    const Tri slant{"slant", {0.5f, 0.5f, -1.5f}, {0.5f, 0.5f, -1.0f}, {0.2f, 0.8f, -1.5f}};
    engine::Transform stretch{engine::Basis::from_scale({2.0f, 1.0f, 1.0f}), {0.1f, 0, 0}};
    auto s = panels::_quarters({{mesh_of({slant}), stretch}});
    ASSERT_EQ(s[1]->surface_count(), 1);
    const auto& surf = s[1]->surface(0);
    const Vec3 a = surf.positions[size_t(surf.indices[0])], b = surf.positions[size_t(surf.indices[1])],
               c = surf.positions[size_t(surf.indices[2])];
    const Vec3 face = (c - a).cross(b - a).normalized();  // the kit winds clockwise from the front
    const Vec3 n = surf.normals[0];
    EXPECT_NEAR(n.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(n.dot(face), 1.0f, 1e-5f) << n.x << " " << n.y << " " << n.z;
}

TEST(UtilityPanels, FitMakesTheFourPanelsTheDetachableParts) {
    const std::vector<Tri> arch = {{"seed", {1.1f, 0.7f, 1.0f}, {1.1f, 1.0f, 1.0f}, {1.1f, 0.7f, 1.4f}}};
    auto core = mesh_of(arch);
    auto build = [&](std::shared_ptr<Mesh> engine_mesh) {
        Vehicle v = vehicle(core);
        Shapes bumper, lamp;
        bumper.box({0, 0.6f, -2.0f}, {2.0f, 0.3f, 0.2f}, SKIN);
        lamp.box({0.5f, 1.6f, 0.5f}, {0.2f, 0.2f, 0.2f}, SKIN);
        v.parts.push_back(Shapes::mount(*v._body, bumper.finish(), "Bumper", 0));
        v.parts.push_back(Shapes::mount(*v._body, lamp.finish(), "Beacon", 0));
        cab::mount(v, 55);
        panels::fit(v, 55, engine_mesh, nullptr);
        return v;
    };
    Vehicle v = build(nullptr);
    ASSERT_EQ(v.parts.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v.parts[size_t(i)]->name, "Panel" + std::to_string(i));
        EXPECT_EQ(v.parts[size_t(i)]->parent(), v._body);
        EXPECT_FLOAT_EQ(v.parts[size_t(i)]->visibility_range_end, 0.0f);
        EXPECT_EQ(v.parts[size_t(i)]->material_override,
                  dynamic_cast<MeshNode*>(v._body->child("Core"))->material_override);
    }
    EXPECT_FALSE(v._body->child("Bumper")->visible);
    EXPECT_TRUE(v._body->child("Beacon")->visible);
    // The arch trim left the hull for the rear right panel; the bumper split between the front two.
    EXPECT_EQ(dynamic_cast<MeshNode*>(v._body->child("Core"))->mesh->surface(0).indices.size(), 0u);
    EXPECT_GT(v.parts[0]->mesh->surface_count(), 0);
    EXPECT_GT(v.parts[1]->mesh->surface_count(), 0);
    EXPECT_EQ(v.parts[2]->mesh->surface_count(), 0);
    EXPECT_GT(v.parts[3]->mesh->surface_count(), 0);
    // Same tiers share the panel meshes; another engine mesh bakes a new set.
    Vehicle w = build(nullptr);
    EXPECT_EQ(w.parts[1]->mesh, v.parts[1]->mesh);
    Shapes engine_box;
    engine_box.box({0, 1.0f, -1.5f}, {0.6f, 0.4f, 0.6f}, SKIN);
    Vehicle x = build(engine_box.finish());
    EXPECT_NE(x.parts[1]->mesh, v.parts[1]->mesh);
    EXPECT_GT(x.parts[1]->mesh->surface(0).vertex_count(), v.parts[1]->mesh->surface(0).vertex_count());
}
