/*
 * Builds the burnt shell and loose lid of a vehicle kind from boxes, beams and pipes, and the
 * shared effect meshes. build() takes size and paint from the fleet or garage tables and the
 * cabin's heights and z positions from the seat layout, lowers the chairs with rest_on(), and
 * returns shell, lid and the lid's start. model() caches that result per kind and effects() caches
 * its set once, so callers share the meshes and materials they get.
 */
#include "vehicles/wreck_form.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "mesh/blend.h"
#include "mesh/kit_axes.h"
#include "vehicles/seat_layout.h"
#include "cars/car.h"
#include "engine/gfx/material.h"
#include "garage.h"
#include "sim/fleet.h"
#include "sim/kinds.h"
#include "sim/seats.h"

namespace art::wreck_form {

using engine::Basis;
using MeshPtr = std::shared_ptr<engine::Mesh>;

namespace {

using axes::PI;

// The load bed's remains of the utility kinds: a box tilted about x, its top sloping down to the rear.
constexpr Vec3 BED_AT{0.04f, 0.77f, 0.827f}, BED_SIZE{1.71f, 0.45f, 1.4f};
constexpr float BED_TILT = 0.29f;

// Solves the top plane's height at z from its normal (0, ny, nz), the plane lying half the box
// height from the centre along it. At the centre, z = 0.827, this gives 0.77 + 0.225 / cos 0.29,
// about 1.005; at the rear end, 0.67 further back, about 0.805.
float bed_top(float z) {
    const float ny = std::cos(BED_TILT), nz = std::sin(BED_TILT);
    return BED_AT.y + (BED_SIZE.y / 2 - (z - BED_AT.z) * nz) / ny;
}

// A chair comes down onto the burnt surface under its foot (the load bed of the utility kinds, the
// floor pan of every kind): the deck or cabin floor it stood on burnt away. The foot's lower end
// meets the surface, whose height at z is `top(z)`, so no part of the chair floats; a foot that
// already stands at or in it stays. False when the foot reaches past the surface's z range
// [from, to]: the chair is not over it.
template <class Top>
bool rest_on(Shapes& chair, float from, float to, Top top) {
    float bottom = 1e9f;
    for (const Vec3& p : chair._vertices) bottom = std::min(bottom, p.y);
    float z0 = 1e9f, z1 = -1e9f;
    for (const Vec3& p : chair._vertices)
        if (p.y < bottom + 0.001f) {
            z0 = std::min(z0, p.z);
            z1 = std::max(z1, p.z);
        }
    if (z0 < from || z1 > to) return false;
    // The lower end height counts: on the sloping bed the foot's other end sinks in a little and
    // neither end hangs in the air. This holds for a flat or evenly sloping top.
    const float drop = bottom - std::min(top(z0), top(z1));
    if (drop > 0.0f)
        for (Vec3& p : chair._vertices) p.y -= drop;
    return true;
}

Model build(int kind) {
    const bool stock = sim::fleet::has(kind);
    const bool utility = kind == sim::kinds::DUMP_TRUCK || kind == sim::kinds::EXCAVATOR;
    float L = utility ? 4.72f : 4.12f, W = utility ? 2.34f : 2.04f;
    Color tint = Color::hex(0xff7628);
    if (stock) {
        const auto& spec = sim::fleet::get_car(kind);
        L = float(spec.length);
        W = float(spec.width);
        tint = Color::hex(spec.paint);
    } else if (kind >= 4) {
        const auto& row = garage::entry(kind);
        if (row.body) tint = Color::hex(cars::Car::parse_hex(*row.body));
    }
    // Every kind drawn here seats at least its driver.
    const int seats = std::max(1, sim::seats::capacity(kind));
    // The first seat gives floor, sill, roof and front pillar, the last one the rear pillar, so
    // the cabin's length follows the seat rows.
    const auto& first = seat_layout::seat(kind, 0);
    const auto& last = seat_layout::seat(kind, seats - 1);
    const float half = 0.414f * W, end = 0.436f * L;
    const Color trim = mix(tint, RUST, 0.52f);
    const float floor = first.floor;

    MotorForm m;
    const Vec3 pan_at{0, floor - 0.155f, 0}, pan_size{2 * half, 0.246f, 1.35f * end};
    m.box(pan_at, pan_size, SOOT);
    m.box({0, 0.217f, 0}, {1.4f * half, 0.31f, 1.55f * end}, IRON);
    // The pan's top lies 0.032 below the seat floor: the chairs come down onto it (the deck chairs
    // of the utility kinds onto the bed above it first).
    const float pan_top = pan_at.y + pan_size.y / 2;
    const float bed_reach = BED_SIZE.z / 2 * std::cos(BED_TILT);
    for (int i = 0; i < seats; ++i) {
        Shapes chair;
        seat_layout::chair(chair, kind, i);
        // A utility chair falls back to the pan when its foot is outside the bed's z range. The
        // pan's result is dropped: a chair that misses it too keeps its height from the seat
        // layout.
        if (!utility || !rest_on(chair, BED_AT.z - bed_reach, BED_AT.z + bed_reach, bed_top))
            rest_on(chair, -pan_size.z / 2, pan_size.z / 2, [pan_top](float) { return pan_top; });
        m.merge(chair);
    }
    // s picks the left or right side for sills, corners and pillars, but from C onward it picks
    // the end: -1 builds the crumpled front at negative z, 1 the rear. Changing the loop's values
    // affects both uses.
    for (float s : {-1.0f, 1.0f}) {
        const Vec3 P{s * half, floor - 0.06f, 0}, F{0.1f * s, 0.18f, 0};
        m.box(P, {0.167f, 0.161f, 1.37f * end}, trim);
        for (float e : {-1.0f, 1.0f}) {
            const Vec3 J = P + Vec3{0, 0, 0.64f * end * e};
            const Vec3 T = J + F + Vec3{-0.213f * s, 0.091f * s * e, 0.29f * end * e};
            m.beam(J, T, 0.176f, 0.169f, STEEL);
            m.beam(T, T + Vec3{-0.34f * s, -0.16f, 0.22f * e}, 0.133f, 0.096f, IRON);
            const Vec3 H{0.72f * half * s, 0.271f, 0.68f * end * e};
            const Vec3 E = H + Vec3{0.36f * s, 0.052f, 0.17f * e};
            m.pipe(H, E, 0.101f, IRON, 7);
            m.disc(E, 0.217f, 0.132f, STEEL, 9, axes::ry(1.44f + 0.4f * s));
        }
        const Vec3 Q = P + Vec3{0, 0, first.front + 0.08f};
        m.beam(Q, Q + Vec3{-0.144f * s, 0.524f + 0.16f * s, 0.169f}, 0.078f, 0.073f, trim);
        const Vec3 R = P + Vec3{0, 0, last.hip.z + 0.26f};
        const Vec3 G = R + Vec3{0.11f * s, 0.5f, -0.083f};
        m.beam(R, G, 0.102f, 0.113f, RUST);
        m.beam(G, G + Vec3{-0.34f * s, 0.21f * s, -0.242f}, 0.091f, 0.083f, trim);
        const Basis C = axes::rx(0.41f * s) * axes::rz(0.17f * s);
        const Vec3 A{0, floor - 0.014f, 0.79f * end * s};
        m.box(A, {1.38f * half, 0.36f, 0.39f * end}, IRON, C);
        // The strips' offsets are turned by C before A is added, so they follow the tilted block.
        // Centred 0.21 up and 0.086 high, they reach down to 0.167, below the block's top at 0.18,
        // so no gap shows.
        for (int j = 0; j < 5; ++j) {
            const Vec3 V = A + C * Vec3{float(j - 2) * 0.226f * half, 0.21f, 0};
            m.box(V, {0.117f, 0.086f, 0.37f}, STEEL, C);
            m.box(V + Vec3{0.069f, 0.014f, 0}, {0.022f, 0.048f, 0.29f}, j % 2 ? HOT : RUST, C);
        }
        m.box({-0.34f * s, floor - 0.195f, s * end}, {0.778f, 0.21f, 0.189f}, trim, C);
    }
    if (utility) {
        m.box(BED_AT, BED_SIZE, trim, axes::rx(BED_TILT));
        for (float x : {-0.79f, 0.79f}) m.box({x, 1.11f, 0.7f}, {0.12f, 0.52f, 1.85f}, RUST, axes::rx(0.284f));
    }

    MotorForm lid;
    float high = first.roof;
    // The lid reaches from the front pillar to the rear one, with the same 0.26 behind the last
    // hip as R above; the clamp keeps it between 0.81 and 2.1 long.
    const float S = std::clamp(last.hip.z + 0.26f - first.front, 0.81f, 2.1f);
    const bool closed = high > 0;
    if (closed) {
        lid.box({}, {1.94f * half, 0.104f, S}, tint);
        lid.box({0, -0.071f, 0}, {1.77f * half, 0.061f, 0.92f * S}, IRON);
    } else {
        high = first.sill + 0.35f;
    }
    for (float s : {-1.0f, 1.0f}) {
        const Vec3 a{0.91f * half * s, 0, -0.5f * S};
        const Vec3 b = a + Vec3{0, 0, S};
        lid.beam(a, b, 0.094f, 0.127f, trim);
        lid.beam(a, a + Vec3{0.065f * s, -0.238f, -0.191f}, 0.077f, 0.083f, STEEL);
        lid.beam(a, {-a.x, a.y, a.z}, 0.089f, 0.115f, tint);
        if (!closed) lid.beam(a, {-a.x, 0.028f, b.z}, 0.073f, 0.063f, trim);
    }
    // The lid is modelled around its own middle, so adding half of S to the front pillar's z puts
    // its front edge over that pillar.
    return {m.finish(), lid.finish(), {0, high + 0.07f, first.front + 0.5f * S}};
}

}  // namespace

const Model& model(int kind) {
    static std::map<int, Model> models;
    auto it = models.find(kind);
    // A std::map leaves its nodes in place as it grows, so a reference returned earlier stays
    // valid when other kinds are built.
    if (it == models.end()) it = models.emplace(kind, build(kind)).first;
    return it->second;
}

MeshPtr _luminous(Shapes& builder) {
    MeshPtr mesh = builder.finish();
    // The material is copied before it changes, so the builder's own stays lit; effects() relies
    // on the private copy again when it makes the shade translucent.
    auto material = std::make_shared<engine::Material>(*mesh->material(0));
    material->shading = engine::Shading::Unlit;
    mesh->set_material(0, material);
    return mesh;
}

const Effects& effects() {
    static const Effects meshes = [] {
        Effects e;
        {
            Shapes m;
            m.oval({}, {0.83f, 0.89f, 0.78f}, Color::hex(0xffffff), 7, 4);
            m.oval({0.57f, 0.14f, 0.12f}, {0.58f, 0.65f, 0.63f}, Color{0.89f, 0.88f, 0.86f, 1}, 7, 4);
            m.oval({-0.5f, 0.25f, 0.32f}, {0.67f, 0.74f, 0.71f}, Color{0.95f, 0.94f, 0.92f, 1}, 7, 4);
            e.plume = _luminous(m);
        }
        {
            Shapes m;
            m.oval({}, {1, 0.01f, 1}, Color::hex(0x171525), 10, 2);
            e.shade = _luminous(m);
            auto material = e.shade->material(0);
            material->blend = engine::Blend::Alpha;
            material->albedo = Color{1, 1, 1, 0.32f};
        }
        {
            Shapes m;
            m.oval({}, {1.04f, 0.95f, 0.97f}, GOLD, 9, 5);
            for (int i = 0; i < 12; ++i) {
                const float t = 2 * PI * float(i) / 12;
                // Steps of 30 degrees make sin(3t) run 0, 1, 0, -1, so the y part before
                // normalising cycles through 0.11, 0.39, 0.11 and -0.17.
                const Vec3 D = Vec3{std::cos(t), 0.11f + 0.28f * std::sin(3 * t), std::sin(t)}.normalized();
                const Basis look = axes::looking(D);
                m.oval(D * 0.93f, {0.49f, 0.53f, 0.42f}, i % 2 ? HOT : GOLD, 6, 4);
                m.disc(D * 1.42f, 0.253f, 1.47f + 0.47f * float(i % 3), i % 3 ? GOLD : HOT, 5, look, 0.012f);
                m.disc(D * 2.35f, 0.043f, 0.51f, Color::hex(0xfffadb), 5, look, 0.018f);
            }
            m.oval({0, 0.81f, 0.062f}, {0.71f, 0.51f, 0.68f}, Color::hex(0xfff7bc), 7, 4);
            e.flash = _luminous(m);
        }
        {
            Shapes m;
            for (int i = 0; i < 19; ++i) {
                const float t = 2 * PI * float(i) / 19;
                const Vec3 D{std::cos(t), 0, std::sin(t)};
                // The cross product with up gives the tangent, so a bar's long side follows the
                // ring. Centres are about 0.33 apart and lengths vary from 0.16 to at most 0.338,
                // which gives a ragged, broken ring.
                m.box(D, {0.067f, 0.029f, 0.16f + 0.178f * std::fabs(std::sin(4 * t))}, i % 2 ? GOLD : HOT,
                      axes::looking(D.cross({0, 1, 0})));
            }
            e.halo = _luminous(m);
        }
        return e;
    }();
    return meshes;
}

}  // namespace art::wreck_form
