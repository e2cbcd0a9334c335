#include "vehicles/seat_layout.h"

#include <gtest/gtest.h>

#include "engine/expect_vec.h"

#include <cmath>

#include "mesh/motor_form.h"
#include "sim/fleet.h"
#include "sim/seats.h"

namespace sl = art::seat_layout;
using engine::Vec3;

namespace {

struct Row {
    int kind, slot;
    Vec3 hip;
    float scale, width, wall, sill, roof, floor, front, back, top;
};

// Worked records per kind: a roofed sedan front and rear, a tight coupe, a pickup's bed seat, the
// raised beach seat, the single centred seat, the minibus rear row and the rear-facing deck seat.
const Row ROWS[] = {
    {4, 0, {-0.4326f, 0.911f, -0.26f}, 0.904f, 0.6395f, 1.004f, 1.13f, 1.622f, 0.6516f, -0.806f, -0.1172f, 1.485f},
    {4, 2, {-0.4326f, 0.911f, 0.78f}, 0.904f, 0.6395f, 1.004f, 1.13f, 1.622f, 0.6516f, 0.234f, 0.9228f, 1.485f},
    {3, 1, {0.4036f, 0.835f, 0.02f}, 0.76f, 0.5967f, 0.934f, 1.09f, 1.442f, 0.6169f, -0.439f, 0.1401f, 1.318f},
    {12, 2, {0, 1.645f, 1.04f}, 1.0f, 0.683f, 0, 1.645f, 0, 1.358f, 0.436f, 1.198f, 2.28f},
    {30, 2, {0, 1.671f, 0.73f}, 1.0f, 0.683f, 0, 1.01f, 0, 1.384f, 0.126f, 0.888f, 2.306f},
    {24, 0, {0, 0.741f, 0.11f}, 1.0f, 0.683f, 0, 0.88f, 0, 0.5196f, -0.494f, 0.268f, 1.376f},
    {10, 2, {-0.455f, 1.125f, 0.711f}, 0.93f, 0.646f, 0.99f, 1.36f, 2.05f, 0.84f, 0.101f, 0.8579f, 1.716f},
    {52, 3, {0.493f, 1.94f, 1.29f}, 0.93f, 0.66f, 0, 2.09f, 0, 1.55f, 0.62f, 1.143f, 2.531f},
    {52, 2, {-0.493f, 2.45f, 0.63f}, 0.93f, 0.66f, 0, 2.09f, 0, 2.06f, -0.04f, 0.777f, 3.04f},
    {55, 0, {-0.455f, 1.15f, -1.1f}, 0.93f, 0.646f, 0.98f, 1.37f, 2.03f, 0.86f, -1.71f, -0.953f, 1.7406f},
};


}  // namespace

TEST(SeatLayout, WorkedRecordsPerKind) {
    constexpr float E = 6e-4f;
    for (const Row& r : ROWS) {
        SCOPED_TRACE(::testing::Message() << "kind " << r.kind << " slot " << r.slot);
        const sl::Seat& s = sl::seat(r.kind, r.slot);
        expect_near3(s.hip, r.hip, E, "hip");
        EXPECT_NEAR(s.scale, r.scale, E);
        EXPECT_NEAR(s.width, r.width, E);
        EXPECT_NEAR(s.wall, r.wall, E);
        EXPECT_NEAR(s.sill, r.sill, E);
        EXPECT_NEAR(s.roof, r.roof, E);
        EXPECT_NEAR(s.floor, r.floor, E);
        EXPECT_NEAR(s.front, r.front, E);
        EXPECT_NEAR(s.back, r.back, E);
        EXPECT_NEAR(s.top, r.top, E);
        EXPECT_EQ(s.hub.has_value(), r.slot == 0);
    }
}

TEST(SeatLayout, SteeringWheelOfTheDriverOnly) {
    const sl::Seat& sedan = sl::seat(4, 0);
    ASSERT_TRUE(sedan.hub);
    expect_near3(*sedan.hub, {-0.4326f, 1.153f, -0.6406f}, 6e-4f, "sedan hub");
    EXPECT_NEAR(sedan.radius, 0.1428f, 6e-4f);
    expect_near3(sedan.plane.y, {0, 0.9073f, -0.4205f}, 1e-4f, "wheel's second axis");
    expect_near3(sedan.plane.z, {0, 0.4205f, 0.9073f}, 1e-4f, "wheel's axis");
    const sl::Seat& tiny = sl::seat(24, 0);
    ASSERT_TRUE(tiny.hub);
    expect_near3(*tiny.hub, {0, 0.903f, -0.311f}, 6e-4f, "centred hub");
    EXPECT_NEAR(tiny.radius, 0.158f, 1e-5f);
    // The rim lies radius from the hub; a kind's slot 1 has no wheel at all.
    for (float a : {0.0f, 1.0f, 3.0f}) EXPECT_NEAR((sl::rim(4, a) - *sedan.hub).length(), sedan.radius, 1e-5f);
    for (int kind : {4, 10, 52}) EXPECT_FALSE(sl::seat(kind, 1).hub);
}

// Riders, the HUD and the rules must agree: every seat below the kind's capacity sits on its
// side, roofed backrests stay clear of the roof, and the front row lies ahead of the rear row.
TEST(SeatLayout, EverySeatOfEveryKindAgreesWithTheRules) {
    std::vector<int> kinds(sim::fleet::IDS.begin(), sim::fleet::IDS.end());
    kinds.insert(kinds.end(), {10, 52, 55});
    for (int kind : kinds) {
        const int cap = sim::seats::capacity(kind);
        ASSERT_GE(cap, 1) << kind;
        for (int slot = 0; slot < cap; ++slot) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " slot " << slot);
            const sl::Seat& s = sl::seat(kind, slot);
            if (s.hip.x != 0.0f) {
                EXPECT_EQ(s.hip.x > 0, slot % 2 == 1);
            }
            EXPECT_GE(s.scale, 0.76f);
            EXPECT_LE(s.scale, 1.0f);
            if (s.roof > 0) {
                EXPECT_LE(s.top, s.roof - 0.065f + 1e-5f);
            }
            EXPECT_LT(s.floor, s.hip.y);
            EXPECT_TRUE(std::isfinite(s.back) && std::isfinite(s.front));
            if (slot >= 2 && kind != 52) {
                EXPECT_GE(s.hip.z, sl::seat(kind, 0).hip.z);
            }
        }
    }
    // The dump truck's and the excavator's cab seats share one row; the minibus has two.
    EXPECT_FLOAT_EQ(sl::seat(52, 0).hip.z, -1.1f);
    EXPECT_FLOAT_EQ(sl::seat(55, 0).hip.z, -1.1f);
    EXPECT_FLOAT_EQ(sl::seat(10, 1).hip.z, -0.76f);
    EXPECT_FLOAT_EQ(sl::seat(10, 3).hip.z, 0.711f);
}

// The cache hands out one object per (kind, slot); slots outside 0..7 and negative ones must
// not land on another kind's record (kind 4 slot 8 would be kind 5 slot 0 under kind * 8 + slot).
TEST(SeatLayout, CacheKeepsOneRecordPerKindAndSlotEvenForBadSlots) {
    EXPECT_EQ(&sl::seat(4, 0), &sl::seat(4, 0));
    const struct {
        int kind_a, slot_a, kind_b, slot_b;
    } pairs[] = {{4, 8, 5, 0}, {5, -8, 4, 0}, {4, -1, 3, 7}, {10, 9, 12, 1}, {52, 16, 54, 0}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(::testing::Message() << p.kind_a << "/" << p.slot_a << " vs " << p.kind_b << "/" << p.slot_b);
        const sl::Seat& b = sl::seat(p.kind_b, p.slot_b);
        const Vec3 b_hip = b.hip;
        const sl::Seat& a = sl::seat(p.kind_a, p.slot_a);
        EXPECT_NE(&a, &b);
        // The later request did not get (or overwrite) the other kind's record.
        EXPECT_EQ(sl::seat(p.kind_b, p.slot_b).hip, b_hip);
    }
    // A bad slot still gets the record its rules give: kind 4 slot 8 is a rear left seat.
    EXPECT_FLOAT_EQ(sl::seat(4, 8).hip.z, 0.78f);
    EXPECT_LT(sl::seat(4, 8).hip.x, 0.0f);
    EXPECT_GT(sl::seat(4, -1).hip.x, 0.0f);  // odd, so on the right
}

TEST(SeatLayout, ChairAndWheelDrawClosedGeometryAroundTheSeat) {
    for (int kind : {4, 30, 52, 10}) {
        for (int slot = 0; slot < sim::seats::capacity(kind); ++slot) {
            art::MotorForm m;
            sl::chair(m, kind, slot);
            const sl::Seat& s = sl::seat(kind, slot);
            ASSERT_FALSE(m._vertices.empty());
            EXPECT_EQ(m._vertices.size(), m._normals.size());
            EXPECT_EQ(m._vertices.size(), m._colors.size());
            // Everything lies within a metre of the hip, and the riser adds its three boxes.
            for (const Vec3& v : m._vertices) EXPECT_LT((v - s.hip).length(), 1.0f + sl::riser(kind, slot)) << kind << "/" << slot;
            for (const Vec3& n : m._normals) EXPECT_NEAR(n.length(), 1.0f, 1e-4f);
            const size_t plain = 12 * 24 + 4 * 4;  // boxes and stripes
            EXPECT_EQ(m._vertices.size(), plain + (sl::riser(kind, slot) > 0 ? 3 * 24 : 0));
        }
    }
    art::Shapes w;
    sl::wheel(w, 4);
    // Column (5 sides) + hub cap (6 sides) + 8 rim boxes + 3 spokes.
    EXPECT_EQ(w.vertex_count(), (2 + 6 * 5) + (2 + 6 * 6) + 11 * 24);
    const Vec3 hub = *sl::seat(4, 0).hub;
    for (const Vec3& v : w._vertices) EXPECT_LT((v - hub).length(), 0.6f);
    art::Shapes none;
    sl::wheel(none, 55);
    EXPECT_GT(none.vertex_count(), 0);
}
