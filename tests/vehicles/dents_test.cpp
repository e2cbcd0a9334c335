// Dented copies per damage-mask bit, the dent cache, and the wreck models and effect meshes.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "vehicles/dents.h"
#include "vehicles/motor.h"
#include "vehicles/seat_layout.h"
#include "vehicles/wreck_form.h"
#include "vehicles/cars/car.h"
#include "engine/gfx/material.h"
#include "engine/expect_vec.h"
#include "sim/fleet.h"
#include "sim/seats.h"

using engine::Vec3;
using MeshPtr = std::shared_ptr<engine::Mesh>;

namespace {

// A mesh of the given points (one triangle per three), white.
MeshPtr points(std::vector<Vec3> p) {
    while (p.size() % 3) p.push_back(p.back());
    engine::Surface s;
    s.positions = p;
    s.normals.assign(p.size(), {0, 1, 0});
    s.colors.assign(p.size(), engine::Color{1, 1, 1, 0.5f});
    s.uvs2.assign(p.size(), {0.7f, 0.7f});
    auto m = std::make_shared<engine::Mesh>();
    m->add_surface(std::move(s));
    return m;
}

MeshPtr box_mesh(float size) {
    art::Shapes m;
    m.box({}, {size, size, size}, engine::Color::hex(0x808080));
    return m.finish();
}

// A vehicle node with four wheels and four parts, each its own mesh.
struct Rig {
    cars::Car car;
    Rig(int wheels = 4, int parts = 4) {
        for (int i = 0; i < wheels; ++i) car.wheels.push_back(car.add<engine::MeshNode>("W", box_mesh(0.9f + 0.01f * i)));
        for (int i = 0; i < parts; ++i) car.parts.push_back(car.add<engine::MeshNode>("P", box_mesh(1.2f + 0.01f * i)));
    }
};

}  // namespace

TEST(Dents, WheelFlattensItsLowerThird) {
    // Span 1 on every axis; the bottom point is raised by 0.23 and widened by 14 %.
    auto wheel = points({{0.5f, -1, 0}, {0.3f, -0.3f, 0}, {1, 1, 1}, {-1, 0, -1}});
    auto dented = art::dents::_pressed(wheel, true);
    const auto& p = dented->surface(0).positions;
    expect_near3(p[0], {0.57f, -0.77f, 0}, 1e-5f, "bottom");
    expect_near3(p[1], {0.3f, -0.3f, 0}, 1e-6f, "above a third");
    EXPECT_NEAR(dented->surface(0).colors[0].a, 0.5f, 1e-6f);
    EXPECT_LT(dented->surface(0).colors[0].r, 0.5f);  // darkened toward 342a38
    EXPECT_EQ(dented->surface(0).uvs2[0], (engine::Vec2{0, 0}));
    EXPECT_EQ(dented->surface(0).uvs2[1], (engine::Vec2{0.7f, 0.7f}));
    EXPECT_EQ(dented->surface(0).normals, wheel->surface(0).normals);
}

TEST(Dents, BodyCornerCreasesAndStaysOnItsSide) {
    // Span 2 along x and z, 1 along y.
    auto part = points({{0, 0.3f, 2}, {2, 0.3f, 0}, {2, 1, 2}, {-2, -1, -2}});
    const auto& p = art::dents::_pressed(part, false)->surface(0).positions;
    expect_near3(p[0], {0, 0.3f, 2}, 1e-6f, "x = 0");
    expect_near3(p[1], {2, 0.3f, 0}, 1e-6f, "z = 0");
    const float buckle = 0.59f + 0.41f * std::sin(13 * 1.0f + 4);
    expect_near3(p[2], {2 - 0.171f * buckle, 1 - 0.061f * buckle, 2 - 0.141f}, 1e-5f, "outer corner");
    // A narrow part: the crease would carry the side past the centre line; it stops at x = 0.
    auto thin = points({{0.05f, 0.2f, 1}, {-0.05f, 0.2f, -1}, {0.0f, 0.0f, 0.0f}});
    const auto& q = art::dents::_pressed(thin, false)->surface(0).positions;
    EXPECT_GE(q[0].x, 0.0f);
    EXPECT_LE(q[1].x, 0.0f);
    EXPECT_GE(q[0].z, 0.0f);
    EXPECT_LE(q[1].z, 0.0f);
}

TEST(Dents, SyncSwapsEachBitsPartAndPutsTheSameMeshBack) {
    for (int j = 0; j < 8; ++j) {
        Rig r;
        art::dents::State s;
        engine::MeshNode* part = j < 4 ? r.car.wheels[size_t(j)] : r.car.parts[size_t(j - 4)];
        const MeshPtr before = part->mesh;
        std::vector<MeshPtr> all;
        for (int i = 0; i < 8; ++i) all.push_back(i < 4 ? r.car.wheels[size_t(i)]->mesh : r.car.parts[size_t(i - 4)]->mesh);
        art::dents::sync(r.car, s, 1 << j, 0);
        EXPECT_EQ(part->mesh, art::dents::_pressed(before, j < 4)) << j;
        EXPECT_EQ(s.dents, 1 << j);
        for (int i = 0; i < 8; ++i) {
            const auto* other = i < 4 ? r.car.wheels[size_t(i)] : r.car.parts[size_t(i - 4)];
            if (i != j) {
                EXPECT_EQ(other->mesh, all[size_t(i)]);
            }
        }
        art::dents::sync(r.car, s, 0, 0);
        EXPECT_EQ(part->mesh, before) << j;
        EXPECT_TRUE(s.clean.empty());
    }
}

// Each damage-mask bit of a real fleet car dents its own part: a wheel's bottom comes up and
// widens, a body corner creases inward and down, never across the centre lines.
TEST(Dents, EachBitDentsItsPartOfAFleetCar) {
    art::Motor car;
    car.assemble(4, {1, 1, 1, 0});
    ASSERT_EQ(car.wheels.size(), 4u);
    ASSERT_EQ(car.parts.size(), 4u);
    art::dents::State s;
    for (int j = 0; j < 8; ++j) {
        const bool tyre = j < 4;
        engine::MeshNode* part = tyre ? car.wheels[size_t(j)] : car.parts[size_t(j - 4)];
        const MeshPtr before = part->mesh;
        art::dents::sync(car, s, 1 << j, 0);
        ASSERT_NE(part->mesh, before) << j;
        ASSERT_EQ(part->mesh->surface_count(), before->surface_count()) << j;
        int moved = 0;
        for (int i = 0; i < before->surface_count(); ++i) {
            const auto& a = before->surface(i).positions;
            const auto& b = part->mesh->surface(i).positions;
            ASSERT_EQ(a.size(), b.size()) << j;
            for (size_t v = 0; v < a.size(); ++v) {
                if ((a[v] - b[v]).length() < 1e-6f) continue;
                ++moved;
                if (tyre) {
                    EXPECT_GT(b[v].y, a[v].y) << j;
                    EXPECT_GE(std::fabs(b[v].x), std::fabs(a[v].x)) << j;
                    EXPECT_FLOAT_EQ(b[v].z, a[v].z) << j;
                } else {
                    EXPECT_LE(std::fabs(b[v].x), std::fabs(a[v].x) + 1e-6f) << j;
                    EXPECT_GE(b[v].x * a[v].x, 0.0f) << j << ": crossed the centre line";
                    EXPECT_LE(std::fabs(b[v].z), std::fabs(a[v].z) + 1e-6f) << j;
                    EXPECT_GE(b[v].z * a[v].z, 0.0f) << j;
                    EXPECT_LE(b[v].y, a[v].y + 1e-6f) << j;
                }
            }
        }
        EXPECT_GT(moved, 0) << j;
        if (tyre) {
            EXPECT_GT(part->mesh->aabb().min.y, before->aabb().min.y) << j;
        }
        art::dents::sync(car, s, 0, 0);
        EXPECT_EQ(part->mesh, before) << j;
    }
}

TEST(Dents, LostPartsAreNeverDrawnDented) {
    Rig r;
    art::dents::State s;
    const MeshPtr before = r.car.parts[0]->mesh;
    art::dents::sync(r.car, s, 16, 16);
    EXPECT_EQ(r.car.parts[0]->mesh, before);
    art::dents::sync(r.car, s, 16, 0);
    EXPECT_NE(r.car.parts[0]->mesh, before);
    art::dents::sync(r.car, s, 16, 16);  // lost later: its clean mesh goes back on the hidden part
    EXPECT_EQ(r.car.parts[0]->mesh, before);
}

TEST(Dents, MissingWheelsAndPartsAreSkipped) {
    Rig r(2, 0);
    art::dents::State s;
    art::dents::sync(r.car, s, 255, 0);
    EXPECT_EQ(s.clean.size(), 2u);
    art::dents::sync(r.car, s, 0, 0);
    EXPECT_TRUE(s.clean.empty());
}

TEST(Dents, CacheSharesCopiesAndDropsTheFirstInserted) {
    Rig a, b;
    b.car.parts[1]->mesh = a.car.parts[1]->mesh;  // the same cached body mesh on two cars
    art::dents::State sa, sb;
    art::dents::sync(a.car, sa, 32, 0);
    art::dents::sync(b.car, sb, 32, 0);
    EXPECT_EQ(a.car.parts[1]->mesh, b.car.parts[1]->mesh);

    auto& cache = art::dents::_variants();
    cache.clear();
    std::vector<MeshPtr> sources;
    for (int i = 0; i < 65; ++i) sources.push_back(box_mesh(0.5f + 0.001f * float(i)));
    const MeshPtr first = art::dents::_pressed(sources[0], false);
    engine::MeshNode shown("Shown", first);
    for (int i = 1; i < 65; ++i) art::dents::_pressed(sources[size_t(i)], false);
    EXPECT_EQ(cache.size(), art::dents::LIMIT);
    EXPECT_EQ(cache.front().first, sources[1].get());
    EXPECT_EQ(shown.mesh, first);  // still shown, still alive
    EXPECT_FALSE(shown.mesh->surface(0).positions.empty());
    EXPECT_NE(art::dents::_pressed(sources[0], false), first);  // the cache builds a new one
}

TEST(Dents, AFreedSourceNeverHandsOutItsCopy) {
    for (int round = 0; round < 20; ++round) {
        auto a = points({{1, -1, 0}, {1, 1, 0}, {0, 0, 1}});
        art::dents::_pressed(a, true);
        a.reset();
        auto b = points({{2, -2, 0}, {2, 2, 0}, {0, 0, 2}});
        const auto copy = art::dents::_pressed(b, true);
        EXPECT_NEAR(copy->surface(0).positions[1].x, 2.0f, 1e-6f);
    }
}

TEST(WreckForm, ModelsAreBuiltOncePerKind) {
    const auto& a = art::wreck_form::model(4);
    const auto& b = art::wreck_form::model(4);
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.shell, b.shell);
    const auto& fx = art::wreck_form::effects();
    EXPECT_EQ(&fx, &art::wreck_form::effects());
    for (const auto& m : {fx.plume, fx.shade, fx.flash, fx.halo}) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->material(0)->shading, engine::Shading::Unlit);
    }
    EXPECT_EQ(fx.shade->material(0)->blend, engine::Blend::Alpha);
    EXPECT_NEAR(fx.shade->material(0)->albedo.a, 0.32f, 1e-6f);
    EXPECT_NE(fx.plume->material(0), fx.flash->material(0));
    // The halo's dashes lie on a 1 m ring.
    const auto box = fx.halo->aabb();
    EXPECT_NEAR(box.max.x, 1.0f, 0.1f);
}

TEST(WreckForm, LidSpanAndOpenCabins) {
    int open = 0;
    for (int kind : sim::fleet::IDS) {
        const auto& m = art::wreck_form::model(kind);
        const auto lid = m.lid->aabb();
        // The lid's length is the span plus the bars' ends.
        EXPECT_GE(lid.size().z, 0.81f) << kind;
        EXPECT_LE(lid.size().z, 2.1f + 0.5f) << kind;
        const auto& first = art::seat_layout::seat(kind, 0);
        if (first.roof == 0.0f) {
            ++open;
            EXPECT_NEAR(m.at.y, first.sill + 0.42f, 1e-5f) << kind;
        } else {
            EXPECT_NEAR(m.at.y, first.roof + 0.07f, 1e-5f) << kind;
        }
    }
    (void)open;
    // The dump truck and the excavator keep their load bed's remains, high above the others.
    EXPECT_GT(art::wreck_form::model(52).shell->aabb().max.y, 1.3f);
    EXPECT_GT(art::wreck_form::model(55).shell->aabb().max.y, 1.3f);
}

TEST(WreckForm, BuiltInKindsWearTheDefaultTint) {
    const auto& lid = art::wreck_form::model(1).lid->surface(0);
    const engine::Color tint = engine::Color::hex(0xff7628);
    bool found = false;
    for (const auto& c : lid.colors) found = found || c == tint;
    EXPECT_TRUE(found);
}

namespace {

// The lowest point of a seat's chair in its kind's wreck shell, and the highest other surface of
// the shell under the middle of the chair's foot (within 0.2 above that point, else -1e9).
struct Footing {
    float bottom, support;
};

Footing footing(int kind, int seat) {
    const engine::Surface& shell = art::wreck_form::model(kind).shell->surface(0);
    art::Shapes chair;
    art::seat_layout::chair(chair, kind, seat);
    const auto& c = chair._vertices;
    // The chair's copy in the shell: the same points, lowered as one.
    size_t at = shell.positions.size();
    for (size_t o = 0; o + c.size() <= shell.positions.size() && at == shell.positions.size(); ++o) {
        const float dy = shell.positions[o].y - c[0].y;
        bool same = true;
        for (size_t i = 0; i < c.size() && same; ++i) {
            const Vec3 d = shell.positions[o + i] - c[i];
            same = std::fabs(d.x) < 1e-5f && std::fabs(d.z) < 1e-5f && std::fabs(d.y - dy) < 1e-4f;
        }
        if (same) at = o;
    }
    EXPECT_LT(at, shell.positions.size()) << "the chair is in the shell";
    if (at == shell.positions.size()) return {0, 0};
    float bottom = 1e9f, x = 0, z = 0;
    for (size_t i = 0; i < c.size(); ++i)
        if (shell.positions[at + i].y < bottom) bottom = shell.positions[at + i].y;
    int n = 0;
    for (size_t i = 0; i < c.size(); ++i)
        if (shell.positions[at + i].y < bottom + 1e-4f) x += shell.positions[at + i].x, z += shell.positions[at + i].z, ++n;
    x /= float(n), z /= float(n);
    float support = -1e9f;
    for (size_t i = 0; i + 2 < shell.indices.size(); i += 3) {
        Vec3 p[3];
        bool own = false;
        for (int k = 0; k < 3; ++k) {
            const size_t v = size_t(shell.indices[i + size_t(k)]);
            own = own || (v >= at && v < at + c.size());
            p[k] = shell.positions[v];
        }
        if (own) continue;
        const float d = (p[1].z - p[2].z) * (p[0].x - p[2].x) + (p[2].x - p[1].x) * (p[0].z - p[2].z);
        if (std::fabs(d) < 1e-9f) continue;
        const float a = ((p[1].z - p[2].z) * (x - p[2].x) + (p[2].x - p[1].x) * (z - p[2].z)) / d;
        const float b = ((p[2].z - p[0].z) * (x - p[2].x) + (p[0].x - p[2].x) * (z - p[2].z)) / d;
        if (a < 0 || b < 0 || a + b > 1) continue;
        const float y = a * p[0].y + b * p[1].y + (1 - a - b) * p[2].y;
        if (y < bottom + 0.2f) support = std::max(support, y);
    }
    return {bottom, support};
}

}  // namespace

// The dump truck's deck chairs stand on its burnt load bed, not in the air where the deck was.
TEST(WreckForm, DeckChairsRestOnTheBurntBed) {
    for (int seat : {2, 3}) {
        SCOPED_TRACE(seat);
        const Footing f = footing(52, seat);
        EXPECT_LE(f.bottom, f.support + 0.005f) << "the chair floats";
        EXPECT_GE(f.bottom, f.support - 0.1f) << "the chair sinks into the bed";
    }
}

// Every other chair of a wreck stands on the floor pan, whose top lies below the seat floor the
// chairs are drawn on: no slit under the seats of any fleet car, the minibus or a utility cab.
TEST(WreckForm, ChairsRestOnThePan) {
    std::vector<int> kinds(sim::fleet::IDS.begin(), sim::fleet::IDS.end());
    kinds.insert(kinds.end(), {10, 52, 55});
    for (int kind : kinds)
        for (int seat = 0; seat < sim::seats::capacity(kind); ++seat) {
            if (kind == 52 && seat >= 2) continue;  // the deck chairs, on the bed (above)
            SCOPED_TRACE(testing::Message() << "kind " << kind << " seat " << seat);
            const Footing f = footing(kind, seat);
            EXPECT_LE(f.bottom, f.support + 0.005f) << "the chair floats";
            EXPECT_GE(f.bottom, f.support - 0.1f) << "the chair sinks into the pan";
        }
}
