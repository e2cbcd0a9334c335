#include "sim/rescue.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sim/map.h"
#include "sim/room.h"
#include "sim/stunts.h"

namespace sim {
namespace {

namespace RS = rescue;

// A room whose cars are all parked but the one being respawned, so every spot is equally clear.
class Rescue : public ::testing::Test {
protected:
    Room room;

    void SetUp() override {
        room.scatter_seed = 77;
        for (Car& c : room.cars) c.park = true;
    }

    Car& wreck(int slot, double d) {
        Car& c = room.cars[size_t(slot)];
        room._place(c, d, 0.0, 0.0);
        c.park = false;
        c.serial = 5;
        return c;
    }
};

TEST_F(Rescue, BlockedMeasuresToTheSegmentsNearestPoint) {
    Vec2 a{0.0, 0.0}, b{10.0, 0.0};
    struct Case {
        Vec2 centre;
        double radius;
        bool blocked;
    } cases[] = {
        {{5.0, 2.9}, 3.0, true},   {{5.0, 3.0}, 3.0, false},  // exactly r away is not within
        {{-2.0, 0.0}, 2.5, true},  {{-2.0, 0.0}, 2.0, false}, // beyond the start: its end counts
        {{13.0, 1.0}, 3.5, true},  {{13.0, 1.0}, 3.1, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(RS::_blocked(a, b, k.centre, k.radius), k.blocked) << k.centre.x << "," << k.centre.y;
    EXPECT_TRUE(RS::_blocked(a, a, {1.0, 0.0}, 1.5));  // a point path
}

TEST_F(Rescue, SpotsStandBesideTheRoadWithAClearPathOnToIt) {
    std::vector<RespawnSpot> spots = RS::_spots(room);
    ASSERT_GE(spots.size(), 84u);  // both sides of most samples
    for (const RespawnSpot& s : spots) {
        EXPECT_GE(std::fabs(s.x), 12.0);
        EXPECT_LE(std::fabs(s.x), 32.0);
        Vec2 track = Map::project(s.pos);
        EXPECT_DOUBLE_EQ(track.x, s.d);
        // It faces a point of the road 10 m further on, and the way there is clear.
        Vec2 goal = Map::at(s.d + 10.0);
        Vec2 f = Room::forward(s.yaw);
        double lead = -1.0;
        for (double ahead = 5.0; ahead <= 15.0; ahead += 0.5) {
            Vec2 g = Map::at(std::fmod(ahead + s.d, Map::LENGTH));
            lead = std::max(lead, f.dot(g - s.pos) / (g - s.pos).length());
        }
        EXPECT_GT(lead, 0.999);
        (void)goal;
        EXPECT_LE(s.pos.length(), Map::LIMIT - RS::MARGIN);
    }
    EXPECT_EQ(RS::_spots(room).size(), spots.size());  // the same every time

    // A career room's spots keep off all ten ramps.
    room.stunts = stunts::routes(room.houses, true);
    for (const RespawnSpot& s : RS::_spots(room))
        for (const Ramp& r : room.stunts)
            EXPECT_GE((s.pos - (r.pos + r.out * 25.5)).length(), RS::MARGIN + 5.25 - 1e-9);
}

TEST_F(Rescue, DestinationSkipsNearbySpotsAndPicksAmongTheClearestBySeed) {
    Car& c = wreck(14, 100.0);
    RespawnSpot first = RS::destination(room, c, 0);
    ASSERT_FALSE(room.respawn_spots.empty());
    // With nobody about, every spot beyond 45 m is a finalist, in order.
    std::vector<size_t> open;
    for (size_t i = 0; i < room.respawn_spots.size(); ++i)
        if ((room.respawn_spots[i].pos - c.pos).length() >= 45.0) open.push_back(i);
    ASSERT_GT(open.size(), 3u);
    EXPECT_EQ(first.pos, room.respawn_spots[open[0]].pos);
    EXPECT_EQ(RS::destination(room, c, 2).pos, room.respawn_spots[open[2]].pos);
    EXPECT_EQ(RS::destination(room, c, open.size() + 1).pos, room.respawn_spots[open[1]].pos);

    // A car that will pass right by the first spot within the next second rules it out.
    Car& other = room.cars[20];
    other.park = false;
    other.pos = first.pos - Vec2{10.0, 0.0};
    other.vel = Vec2{12.0, 0.0};
    RespawnSpot moved = RS::destination(room, c, 0);
    EXPECT_NE(moved.pos, first.pos);
    // Only spots nearly as clear (0.81) as the clearest stay in the choice; the car's
    // closest approach within the second is its clearance (at most 100000 m²).
    auto clearance = [&](Vec2 p) {
        double t = std::clamp((p - other.pos).dot(other.vel) / other.vel.length_sq(), 0.0, 1.0);
        return std::min(100000.0, (other.pos + other.vel * t - p).length_sq());
    };
    double best = 0.0;
    for (size_t i : open) best = std::max(best, clearance(room.respawn_spots[i].pos));
    EXPECT_GE(clearance(moved.pos), 0.81 * best);
    EXPECT_LT(clearance(first.pos), 1.0);
    // A plane there does not count.
    other.air = true;
    EXPECT_EQ(RS::destination(room, c, 0).pos, first.pos);
}

TEST_F(Rescue, WithEverySpotNearTheCarTheFarthestIsTaken) {
    Car& c = wreck(14, 100.0);
    room.respawn_spots = {
        RespawnSpot{c.pos + Vec2{10.0, 0.0}, 1.0, 14.0, 0.0},
        RespawnSpot{c.pos + Vec2{0.0, -40.0}, 2.0, 25.0, 0.0},
        RespawnSpot{c.pos + Vec2{20.0, 0.0}, 3.0, 19.0, 0.0},
    };
    for (uint64_t seed : {0ull, 1ull, 12345ull}) {
        RespawnSpot s = RS::destination(room, c, seed);
        EXPECT_DOUBLE_EQ(s.d, 2.0);
    }
}

TEST_F(Rescue, RelocationIsFixedByTheStepAndMovesTheCarFarAway) {
    Room other;
    other.scatter_seed = room.scatter_seed;
    for (Car& c : other.cars) c.park = true;
    room._clock = other._clock = 12.5;

    Car& c = wreck(14, 100.0);
    Car& twin = other.cars[14];
    other._place(twin, 100.0, 0.0, 0.0);
    twin.park = false;
    twin.serial = 5;

    Vec2 from = c.pos;
    c.shield = 0.0;
    c.assist_active = true;
    c.ready = {1.0, 1.0, 1.0, 1.0};
    c.series = {2, 2, 2, 2};
    c.volley = 3;
    c.new_mask = c.firing_mask = 3;
    c.beam_end = Vec3{1.0, 2.0, 3.0};
    c.gas = true;
    c.steer = 0.7;
    RS::relocate(room, c);
    RS::relocate(other, twin);
    EXPECT_EQ(c.pos, twin.pos);
    EXPECT_GE((c.pos - from).length(), 45.0);

    bool known = false;
    for (const RespawnSpot& s : room.respawn_spots) {
        if (s.pos != c.pos) continue;
        known = true;
        EXPECT_DOUBLE_EQ(c.yaw, s.yaw);
        EXPECT_DOUBLE_EQ(c.d, s.d);
        EXPECT_DOUBLE_EQ(c.x, s.x);
    }
    EXPECT_TRUE(known);
    EXPECT_EQ(c.foot, c.pos);
    EXPECT_DOUBLE_EQ(c.look, c.yaw);
    EXPECT_DOUBLE_EQ(c.shield, 3.0);
    EXPECT_FALSE(c.assist_active || c.gas || c.brake);
    EXPECT_DOUBLE_EQ(c.steer, 0.0);
    EXPECT_EQ(c.ready, (std::array<double, 4>{}));
    EXPECT_EQ(c.series, (std::array<int, 4>{}));
    EXPECT_EQ(c.volley, 0);
    EXPECT_EQ(c.new_mask | c.firing_mask, 0);
    EXPECT_FALSE(c.beam_end.has_value());
    EXPECT_EQ(c.vel, Vec2{});

    // Another serial in the same room spreads over the clear spots.
    c.park = true;
    std::vector<Vec2> seen;
    for (int serial = 1; serial <= 8; ++serial) {
        Car& k = wreck(15, 300.0);
        k.serial = serial;
        RS::relocate(room, k);
        if (std::find(seen.begin(), seen.end(), k.pos) == seen.end()) seen.push_back(k.pos);
    }
    EXPECT_GT(seen.size(), 3u);
}

}  // namespace
}  // namespace sim
