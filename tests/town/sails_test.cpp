// The sail wheel: its blades stand where the room's blade collision puts them, lost blades go,
// the loose blade is cut from the same blade, and the wheel's pose follows the mill's top.

#include "town/sails.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/expect_vec.h"
#include "sim/roof.h"
#include "sim/section.h"

using art::MillTop;
using art::SailDebris;
using art::Sails;
using art::SailWheel;
using engine::Basis;
using engine::Transform;
using engine::Vec3;

namespace {

constexpr int BLADE_VERTICES = 9 * 24;  // arm, cloth, rail, five slats, band
constexpr int HUB_VERTICES = 2 * 74;    // drum and cap

const std::vector<Vec3>& positions(int mask) { return Sails::wheel(mask)->surface(0).positions; }

// The centre of box b (0 the arm, 1 the cloth) of the k-th blade drawn on a wheel.
Vec3 box_centre(const std::vector<Vec3>& p, int k, int b) {
    Vec3 sum;
    const int first = k * BLADE_VERTICES + b * 24;
    for (int v = first; v < first + 24; ++v) sum = sum + p[size_t(v)];
    return sum / 24.0f;
}

sim::Site mill(int lost, double spin) {
    sim::Site h;
    h.kind = "mill";
    h.scale = 1.1;
    h.blades = lost;
    h.spin = spin;
    return h;
}

// The section the room's top cast reports for a short segment through point p of the mill frame,
// along the hub axis.
int roof_hit(const sim::Site& h, Vec3 p) {
    const sim::Vec2 half = sim::section::half(h);
    return sim::roof::cast(h, {p.x, p.z - 0.1}, {p.x, p.z + 0.1}, p.y, p.y, half).section;
}

}  // namespace

TEST(Sails, BladesStandWhereTheRoomCollidesWithThem) {
    struct Case {
        int lost;
        double spin;
    };
    for (Case c : {Case{0, 0.0}, Case{0, 1.1}, Case{5, 2.3}, Case{9, -0.8}, Case{14, 4.0}}) {
        const sim::Site h = mill(c.lost, c.spin);
        SailWheel w;
        Sails::setup(w, h);
        w.spin = float(c.spin);
        Transform placed;
        ASSERT_TRUE(Sails::pose(w, MillTop{}, placed));
        const auto& p = positions(c.lost);
        const auto& whole = positions(0);
        int k = 0;
        for (int i = 0; i < 4; ++i) {
            const std::string what = "lost " + std::to_string(c.lost) + " blade " + std::to_string(i);
            if (c.lost & (1 << i)) {
                // Where the whole wheel has blade i, the room finds no blade i either.
                EXPECT_NE(roof_hit(h, placed.xform(box_centre(whole, i, 1))), sim::section::BLADE + i) << what;
                continue;
            }
            EXPECT_EQ(roof_hit(h, placed.xform(box_centre(p, k, 0))), sim::section::BLADE + i) << what << " arm";
            EXPECT_EQ(roof_hit(h, placed.xform(box_centre(p, k, 1))), sim::section::BLADE + i) << what << " cloth";
            ++k;
        }
    }
}

TEST(Sails, WheelMeshesByMask) {
    struct Case {
        int mask;
        int blades;
    };
    for (Case c : {Case{0, 4}, Case{1, 3}, Case{6, 2}, Case{7, 1}, Case{15, 0}}) {
        const auto& p = positions(c.mask);
        EXPECT_EQ(int(p.size()), c.blades * BLADE_VERTICES + HUB_VERTICES) << c.mask;
        float front = -1e9f;
        for (Vec3 v : p) front = std::max(front, v.z);
        EXPECT_NEAR(front, Sails::FRONT, 1e-5f) << c.mask;
        EXPECT_EQ(Sails::wheel(c.mask), Sails::wheel(c.mask)) << "kept per mask";
    }
    // Only the four blade bits count: a wider mask never reads past the table.
    EXPECT_EQ(Sails::wheel(16 + 3), Sails::wheel(3));
    EXPECT_EQ(Sails::wheel(-1), Sails::wheel(15));

    // The whole wheel's arms point at 45, 135, 225 and 315 degrees from straight up.
    const float arm = float(sim::roof::FACE.y);
    for (int i = 0; i < 4; ++i) {
        const float a = float(M_PI) / 4 + float(i) * float(M_PI) / 2;
        expect_near3(box_centre(positions(0), i, 0), {-arm * std::sin(a), arm * std::cos(a), 0}, 1e-4f,
                     "arm " + std::to_string(i));
    }
}

TEST(Sails, LooseBladeIsTheWheelsBladeAboutItsPivot) {
    const auto& blade = Sails::fragment()->surface(0).positions;
    const auto& wheel = positions(14);  // blade 0 alone
    ASSERT_EQ(int(blade.size()), BLADE_VERTICES);
    const Basis frame = Sails::blade_frame(0.0f, 0);
    for (size_t v = 0; v < blade.size(); ++v) expect_near3(frame * (blade[v] + Sails::PIVOT), wheel[v], 1e-4f);
    EXPECT_EQ(Sails::fragment(), Sails::fragment());
}

TEST(Sails, PoseFollowsTheTop) {
    struct Case {
        const char* what;
        MillTop top;
        bool shown;
        float scale;
    };
    const float s8 = [] {  // smoothstep(0.74, 0.97, 0.8)
        const float t = (0.8f - 0.74f) / (0.97f - 0.74f);
        return t * t * (3 - 2 * t);
    }();
    const Case cases[] = {
        {"standing", {false, 0, 1, 0}, true, 1},
        {"standing under a cutaway", {false, 0, 1, 1}, false, 0},
        {"just broken", {true, 0.0f, 0, 0}, true, 1},
        {"breaking, shrinking", {true, 1.085f, 0, 1}, true, 0.5f},
        {"broken beyond the fall", {true, 1.28f, 0, 0}, false, 0},
        {"broken beyond the effects range (gone for good at once)", {true, 2.0f, 0, 0}, false, 0},
        {"rebuilding, early", {true, 99, 0.74f, 0}, false, 0},
        {"rebuilding, growing", {true, 99, 0.8f, 0}, true, s8},
        {"rebuilding, full size", {true, 99, 0.97f, 0}, true, 1},
        {"rebuilding under a cutaway", {true, 99, 0.99f, 2}, false, 0},
    };
    SailWheel w;
    Sails::setup(w, mill(0, 0));
    w.spin = 0.4f;
    for (const Case& c : cases) {
        Transform t;
        ASSERT_EQ(Sails::pose(w, c.top, t), c.shown) << c.what;
        if (!c.shown) continue;
        EXPECT_NEAR(t.basis.x.length(), c.scale, 1e-4f) << c.what;
    }

    // Breaking: the hub falls away from the tower and tips onto its face.
    Transform t;
    ASSERT_TRUE(Sails::pose(w, {true, 1.0f, 0, 0}, t));
    expect_near3(t.origin, w.pivot + Vec3{-0.9f, -9.3f, 2.15f}, 1e-4f, "dropped to the ground at 1 s");
    expect_near3(t.basis.z.normalized(), {0, -1, 0}, 1e-4f, "hub axis pointing down");
    // Standing: a turn by the phase about the hub axis, at the hub.
    ASSERT_TRUE(Sails::pose(w, {}, t));
    expect_near3(t.origin, {0, 9.6f, float(1.23 * 3.65 * 1.1)}, 1e-4f, "hub");
    expect_near3(t.basis * Vec3{0, 1, 0}, {-std::sin(0.4f), std::cos(0.4f), 0}, 1e-5f, "turned by the phase");
}

TEST(Sails, PhaseAndShedding) {
    engine::Node town;
    engine::Node model;
    SailDebris debris(town);
    debris._limit = 3;
    const Transform placed{Basis::rotation({0, 1, 0}, 0.7f), {30, 0, -12}};

    // No phase in the record: the wheel turns at the windmill rate from the mill's x.
    sim::Site h = mill(0, 0);
    h.spin.reset();
    h.pos = {2.5, 7};
    SailWheel w;
    w.rotormesh = Sails::mount(model, nullptr, "Rotor", 0);
    const float half_z = Sails::setup(w, h);
    EXPECT_NEAR(half_z, w.pivot.z + 0.815f + 0.36f, 1e-5f);
    EXPECT_EQ(w.rotormesh->mesh, Sails::wheel(0));
    Sails::update(w, h, 0.016, 3.0, 0, 40, {}, placed, debris);
    EXPECT_NEAR(w.spin, float(std::fmod(3.0 * 0.58 + 2.5, 2 * M_PI)), 1e-4f);
    Sails::update(w, h, 0.016, 3.016, 0, 40, {}, placed, debris);
    EXPECT_NEAR(w.spin, float(std::fmod(3.016 * 0.58 + 2.5, 2 * M_PI)), 1e-4f) << "already in step";
    EXPECT_TRUE(debris._debris.empty());

    struct Case {
        const char* what;
        int shown;  // lost blades on the wheel before
        int lost;   // lost blades in the record
        bool top_gone;
        float d2;
        int loose;  // loose blades after the update
    };
    const Case cases[] = {
        {"two blades at once", 0, 0b0101, false, 100, 2},
        {"one more blade", 0b0001, 0b0011, false, 100, 1},
        {"beyond the effects range", 0, 0b0011, false, 41 * 41, 0},
        {"top down", 0, 0b1001, true, 0, 0},
        {"a blade given back", 0b0001, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SailDebris loose(town);
        SailWheel m;
        m.rotormesh = Sails::mount(model, nullptr, "Rotor", 0);
        Sails::setup(m, mill(c.shown, 1.0));
        Sails::update(m, mill(c.lost, 1.0), 0.016, 0, c.d2, 40, {c.top_gone, 5, 0, 0}, placed, loose);
        EXPECT_EQ(int(loose._debris.size()), c.loose) << c.what;
        EXPECT_EQ(m.blades, c.lost) << c.what;
        EXPECT_EQ(m.rotormesh->mesh, Sails::wheel(c.lost)) << c.what;
        for (const auto& b : loose._debris) {
            EXPECT_EQ(b.node->name, "Sail");
            EXPECT_EQ(b.node->mesh, Sails::fragment());
            EXPECT_EQ(b.node->visibility_range_end, Sails::RANGE);
        }
    }

    // The list holds at most twice the breakage limit.
    SailDebris full(town);
    full._limit = 1;
    SailWheel m;
    Sails::setup(m, mill(0, 0));
    for (int i = 0; i < 4; ++i) full._shed(m, placed, i);
    EXPECT_EQ(full._debris.size(), 2u);
}

TEST(Sails, LooseBladeLeavesFromItsPlaceAndLands) {
    engine::Node town;
    SailDebris debris(town);
    const Transform placed{Basis::rotation({0, 1, 0}, -1.2f), {-4, 0, 9}};
    SailWheel w;
    Sails::setup(w, mill(0, 0));
    w.spin = 0.9f;
    Transform wheel;
    ASSERT_TRUE(Sails::pose(w, {}, wheel));
    debris._shed(w, placed, 2);
    ASSERT_EQ(debris._debris.size(), 1u);
    const auto& b = debris._debris[0];
    // Each vertex of the loose blade starts where blade 2 stood on the wheel.
    const auto& blade = Sails::fragment()->surface(0).positions;
    const auto& whole = positions(0);
    for (size_t v = 0; v < blade.size(); v += 7)
        expect_near3(b.start.xform(blade[v]), placed.xform(wheel.xform(whole[2 * BLADE_VERTICES + v])), 1e-3f);
    EXPECT_GT(b.vel.y, 0.0f) << "thrown upward";

    // It comes down to 0.22 m at the landing time, hops once and is gone 0.72 s later.
    const float v = b.vel.y, y0 = b.start.origin.y;
    const float hit = (v + std::sqrt(v * v + 40 * (y0 - 0.22f))) / 20;
    Transform t;
    ASSERT_TRUE(SailDebris::flight(b.start, b.vel, hit, t));
    EXPECT_NEAR(t.origin.y, 0.22f, 1e-3f);
    // The hop tops out 0.24 m above the ground 0.155 s after landing, and the blade lies flat.
    ASSERT_TRUE(SailDebris::flight(b.start, b.vel, hit + 0.155f, t));
    EXPECT_NEAR(t.origin.y, 0.22f + 0.155f * (3.1f - 1.55f), 1e-3f);
    expect_near3(t.basis.y.normalized(), {0, 0, 1}, 1e-3f, "lying flat");
    // Shrinking between 0.24 and 0.72 s after landing.
    ASSERT_TRUE(SailDebris::flight(b.start, b.vel, hit + 0.48f, t));
    EXPECT_NEAR(t.basis.x.length(), 0.5f, 1e-3f);
    EXPECT_FALSE(SailDebris::flight(b.start, b.vel, hit + 0.72f, t));

    // A launch below the ground line lands at once instead of computing a root of a negative.
    const Transform low{Basis{}, {0, 0.1f, 0}};
    ASSERT_TRUE(SailDebris::flight(low, {0, 0, 0}, 0.1f, t));
    EXPECT_TRUE(std::isfinite(t.origin.y));
    EXPECT_NEAR(t.origin.y, 0.22f + 0.1f * (3.1f - 1.0f), 1e-4f);

    // Falling frees the node and drops the record once the blade has lain its time.
    for (int i = 0; i < 400 && !debris._debris.empty(); ++i) debris._fall(1.0f / 60);
    EXPECT_TRUE(debris._debris.empty());
    EXPECT_EQ(town.child_count(), 0);
}
