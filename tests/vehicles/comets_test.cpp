// Rockets and explosions: batch instance counts for a salvo, explosion lives and slots, ring
// radii, smoke trails and the camera kick.

#include <gtest/gtest.h>

#include <cmath>

#include "vehicles/comets.h"
#include "sim/room.h"

using art::Comets;
using art::RocketPath;
using engine::Vec3;

namespace {

sim::Pulse impact(int id, double x = 0, double y = 0, std::optional<int> rack = std::nullopt, bool foot = false,
                  int owner = -1) {
    sim::Pulse p;
    p.id = id;
    p.pos = {x, y};
    p.z = 0.5;
    p.rack_kind = rack;
    p.foot = foot;
    p.owner = owner;
    return p;
}

int shown(const engine::MultiMeshNode* n) { return n->multimesh->drawn_count(); }

RocketPath path_at(Vec3 tip) {
    RocketPath p;
    p.tip = tip;
    p.direction = {0, 0, -1};
    return p;
}

}  // namespace

TEST(Comets, SalvoFillsOneBatchPerKind) {
    Comets c;
    std::vector<RocketPath> paths;
    for (int i = 0; i < 20; ++i) paths.push_back(path_at({float(i), 2, 0}));
    c.begin(0.016f, {});
    for (int i = 0; i < 16; ++i) c.draw_one(paths[size_t(i)], 1.0f);
    c.draw_one(paths[16], 1.0f, false, 22);
    c.draw_one(paths[17], 1.0f, false, 22);
    c.draw_one(paths[18], 1.0f, false, 55);  // the grenade: no flare, no smoke
    c.draw_one(paths[19], 1.0f, false, 7);   // any other rack kind draws as 12
    c.finish();
    EXPECT_EQ(shown(c.shells), 17);
    EXPECT_EQ(shown(c._extra.at(22)), 2);
    EXPECT_EQ(shown(c._extra.at(55)), 1);
    EXPECT_EQ(shown(c.flares), 19);
    EXPECT_EQ(paths[18].smoke.x, RocketPath::UNSET);
    EXPECT_EQ(paths[0].smoke.x, 0.0f);  // anchored, no puff yet
    // A frame without rockets shows none.
    c.begin(0.016f, {});
    c.finish();
    EXPECT_EQ(shown(c.shells) + shown(c.flares) + shown(c._extra.at(22)), 0);
}

TEST(Comets, FlaresStopAtTheLimitAndFadeScales) {
    Comets c;
    c.begin(0.016f, {});
    for (int i = 0; i < 40; ++i) {
        RocketPath p = path_at({0, 1, 0});
        c.draw_one(p, 0.5f);
    }
    RocketPath gone = path_at({});
    c.draw_one(gone, 0.0f);
    c.finish();
    EXPECT_EQ(shown(c.shells), Comets::LIMIT);
    EXPECT_EQ(shown(c.flares), Comets::LIMIT);
    EXPECT_NEAR(c.shells->multimesh->transform(0).basis.x.length(), 0.5f, 1e-6f);
    // A personal rocket's flare is 0.58 as large and it leaves no smoke.
    Comets d;
    d.begin(0.016f, {});
    RocketPath mine = path_at({0, 1, 0});
    d.draw_one(mine, 1.0f, true);
    EXPECT_NEAR(d.flares->multimesh->transform(0).basis.x.length(), 0.58f, 1e-6f);
    EXPECT_EQ(mine.smoke.x, RocketPath::UNSET);
}

TEST(Comets, ExplosionLivesOnceWhileListed) {
    Comets c;
    const std::vector<sim::Pulse> listed = {impact(5)};
    int frames_drawn = 0;
    for (int f = 0; f < 60; ++f) {  // 2 s at 30 frames a second
        c.begin(1.0f / 30, listed);
        frames_drawn += shown(c.billows) > 0;
    }
    EXPECT_EQ(frames_drawn, 26);  // ages 0 .. 0.833 s: 0.86 s of drawing, never restarted
    EXPECT_TRUE(c._blasts.empty());
    EXPECT_EQ(c._spent, std::vector<int>{5});
    c.begin(1.0f / 30, {});
    EXPECT_TRUE(c._spent.empty());
    // After clear() old ids listed again start new explosions.
    c.begin(1.0f / 30, listed);
    c.clear();
    EXPECT_EQ(shown(c.flashes), 0);
    c.begin(1.0f / 30, listed);
    EXPECT_EQ(c._blasts.size(), 1u);
}

TEST(Comets, ThirteenthImpactWaitsForAFreeSlotNotForTheListToClear) {
    Comets c;
    std::vector<sim::Pulse> listed;
    for (int i = 0; i < 13; ++i) listed.push_back(impact(i + 1, i * 10.0));
    c.begin(0.1f, listed);
    EXPECT_EQ(c._blasts.size(), 12u);
    EXPECT_EQ(shown(c.flashes), 12);
    for (int f = 0; f < 8; ++f) c.begin(0.1f, listed);
    EXPECT_EQ(c._blasts.size(), 12u);
    // The twelve have finished but stay listed: their slots are free and the 13th starts.
    c.begin(0.1f, listed);
    c.begin(0.1f, listed);
    ASSERT_EQ(c._blasts.size(), 1u);
    EXPECT_EQ(c._blasts[0].id, 13);
}

TEST(Comets, ShockRingRadiusByShooter) {
    struct Case {
        sim::Pulse p;
        float radius;
    };
    for (const Case& k : {Case{impact(1, 0, 0, std::nullopt, true), 5.6f}, Case{impact(2, 0, 0, 22), 3.9f},
                          Case{impact(3, 0, 0, 55), 5.85f}, Case{impact(4, 0, 0, 12), 4.6f},
                          Case{impact(5, 0, 0, 99), 4.6f}, Case{impact(6), 4.6f}}) {
        for (bool bench : {false, true}) {
            // The age before a frame is what that frame draws: start, age 0.4299 s, then draw.
            Comets d;
            d.bench = bench;
            d.begin(0.4299f, {k.p});
            d.begin(0.0f, {k.p});
            const auto ring = d.crests->multimesh->transform(0);
            EXPECT_NEAR(ring.basis.x.x, k.radius * (1 - 0.98f * std::pow(1 - 0.4299f / 0.43f, 2.4f)), 1e-3f);
            EXPECT_NEAR(ring.basis.z.z, ring.basis.x.x * (bench ? 0.57f : 1.0f), 1e-4f);
            EXPECT_FLOAT_EQ(ring.origin.y, 0.058f);
        }
    }
}

TEST(Comets, CompactAndPersonalBlasts) {
    Comets c;
    c.compact = true;
    c.begin(0.05f, {impact(1, 0, 0)});
    c.begin(0.05f, {impact(1, 0, 0)});
    EXPECT_EQ(shown(c.billows), 3);
    EXPECT_LE(shown(c.embers), 4);
    // A personal blast's lobes shrink or vanish near the line of sight.
    Comets full, mine;
    const sim::Pulse own = impact(2, 0, -6, std::nullopt, true, 3);
    for (Comets* x : {&full, &mine}) {
        x->begin(0.1f, {own}, x == &mine ? 3 : -1, {0, 0.5f, 0}, {0, 0, -1});
        x->begin(0.1f, {own}, x == &mine ? 3 : -1, {0, 0.5f, 0}, {0, 0, -1});
    }
    EXPECT_TRUE(mine._blasts[0].personal);
    EXPECT_FALSE(full._blasts[0].personal);
    auto total = [](const Comets& x) {
        float sum = 0;
        for (int i = 0; i < shown(x.billows); ++i) sum += x.billows->multimesh->transform(i).basis.x.length();
        return sum;
    };
    EXPECT_LT(total(mine), 0.5f * total(full));
}

TEST(Comets, SmokeTrailAnchorsThenDropsPuffs) {
    Comets c;
    RocketPath p = path_at({0, 1, 0});
    c.begin(0.016f, {});
    c.draw_one(p, 1.0f);
    EXPECT_EQ(c._cursor, 0);
    p.tip = {0, 1, -1};
    c.draw_one(p, 1.0f);
    EXPECT_EQ(c._cursor, 2);  // floor(1 / 0.38) = 2
    c.begin(0.016f, {});
    EXPECT_EQ(shown(c.puffs), 2);
    p.tip = {0, 1, -7};  // a jump of 6 m restarts the trail without puffs
    c.draw_one(p, 1.0f);
    EXPECT_EQ(c._cursor, 2);
    EXPECT_NEAR(p.smoke.z, -7 + 0.675f, 1e-5f);
    // The ring holds 120 puffs: the 121st overwrites the oldest.
    for (int i = 0; i < 121; ++i) c._puff({}, 0.2f);
    EXPECT_EQ(c._cursor, (2 + 121) % Comets::CLOUDS);
}

TEST(Comets, KickFollowsTheYoungestStrongestBlast) {
    Comets c;
    c.begin(0.0f, {impact(1)});
    EXPECT_NEAR(c.kick({0, 0}), 0.0f, 1e-6f);
    c.begin(0.031f, {impact(1)});
    EXPECT_NEAR(c.kick({0, 0}), 0.606f, 0.005f);
    EXPECT_NEAR(c.kick({20, 0}), 0.0f, 1e-6f);
    c.begin(0.081f, {impact(1), impact(2)});  // blast 1 at 0.112 s, blast 2 new
    EXPECT_NEAR(c.kick({0, 0}), -0.196f, 0.005f);
    c.begin(0.2f, {impact(1), impact(2)});
    EXPECT_EQ(c.kick({0, 0}), 0.0f);
}
