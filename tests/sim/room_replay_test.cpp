// Replays of whole rooms: two rooms from the same seed and inputs stay identical, the scripted
// replay reaches the digest the browser build must reach too, and a room of bots keeps its
// invariants over a long run.
#include "sim/room.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "sim/bucket.h"
#include "sim/map.h"
#include "sim/math.h"
#include "sim/section.h"
#include "sim/workshop.h"

#define ROOM_REPLAY_NO_MAIN
#include "../web/room_replay.cpp"

namespace sim {
namespace {

TEST(RoomReplay, SameSeedJoinsAndInputsGiveTheSameRoom) {
    Room a, b;
    a.scatter_seed = b.scatter_seed = 77;
    a.wall_clock = b.wall_clock = [] { return 1.8e9; };
    JoinSpec spec;
    spec.kind = 12;
    spec.crew = 2;
    spec.mission = 4;
    for (Room* r : {&a, &b}) {
        r->join(0, spec);
        r->join(3, {});
    }
    EXPECT_EQ(room_digest(a), room_digest(b));
    Inputs inputs{};
    for (int i = 0; i < 4000; ++i) {
        inputs[0] = room_replay_input(0, i);
        inputs[3] = room_replay_input(3, i);
        a.step(1.0 / 30.0, inputs);
        b.step(1.0 / 30.0, inputs);
        ASSERT_EQ(room_digest(a), room_digest(b)) << "step " << i;
        ASSERT_EQ(a.houses, b.houses) << "step " << i;
    }
    EXPECT_EQ(a._ruins, b._ruins);
    EXPECT_EQ(a._replant, b._replant);
    EXPECT_EQ(a._rebuild_blocks, b._rebuild_blocks);
    // The players really drove: the digest tracks them.
    EXPECT_GT(a.cars[0].earned + a.cars[3].earned, 0);
    const uint64_t before = room_digest(a);
    a.cars[3].d = std::nextafter(a.cars[3].d, 1000.0);
    EXPECT_NE(room_digest(a), before);
}

TEST(RoomReplay, ScriptedRoomReachesTheSharedDigest) {
    // When the room's rules change on purpose, the new digest goes into tests/web/digests.h
    // (and the browser build must then reach it too).
    const uint64_t digest = room_replay_digest();
    EXPECT_EQ(digest, ROOM_DIGEST) << "room digest now " << std::hex << digest;
}

// A site record that a room could really hold: a standing building has fewer than five broken
// sections, a ruin or a felled tree reads all walls down, timers and progress stay in range.
void expect_sound_site(const Site& h, bool building) {
    ASSERT_TRUE(h.sections >= 0 && h.sections <= WALLS_DOWN);
    ASSERT_TRUE(h.progress >= 0.0 && h.progress <= 1.0);
    ASSERT_TRUE(h.grace >= 0.0 && h.grace <= 6.0);
    ASSERT_TRUE(h.quiet >= 0.0 && h.quiet <= 2.2);
    ASSERT_TRUE(h.hold >= 0.0 && h.hold <= 4.0);
    ASSERT_TRUE(h.dig_pause >= 0.0 && h.dig_pause <= 60.0);
    ASSERT_TRUE(std::isfinite(h.until));
    ASSERT_TRUE(h.upper.value_or(0) >= 0 && h.upper.value_or(0) <= WALLS_DOWN);
    ASSERT_TRUE(h.blades.value_or(0) >= 0 && h.blades.value_or(0) <= 15);
    if (!building) {
        ASSERT_EQ(h.sections, h.built ? 0 : WALLS_DOWN);
        return;
    }
    if (h.built) {
        ASSERT_LT(section::supports_lost(h.sections), section::COLLAPSE);
        if (h.upper && *h.upper != WALLS_DOWN) {
            ASSERT_LT(section::supports_lost(*h.upper), section::COLLAPSE);
        }
    } else {
        ASSERT_EQ(h.sections, WALLS_DOWN);
        ASSERT_TRUE(h.roof_lost);
        ASSERT_EQ(h.upper.value_or(WALLS_DOWN), WALLS_DOWN);
    }
}

TEST(RoomSoak, BotsKeepTheRoomSound) {
    Room room;
    room.scatter_seed = 4242;
    double top_plane = 0;
    std::array<int, 6> walked{};
    int damaged = 0, hurt = 0, sweeps = 0, broken = 0;
    for (int i = 0; i < 20000; ++i) {
        room.step(1.0 / 30.0, {});
        ASSERT_EQ(room.cars.size(), 44u);
        int ruins = 0;
        for (size_t id = 0; id < room.houses.size(); ++id) {
            SCOPED_TRACE(id);
            const Site& h = room.houses[id];
            const bool building = int(id) < Map::buildings;
            expect_sound_site(h, building);
            if (building) {
                ruins += !h.built;
                broken += h.built && h.sections != 0;
            }
        }
        ASSERT_EQ(room._ruins, ruins) << i;
        for (int id : room._replant) {
            ASSERT_GE(id, Map::buildings);
            ASSERT_FALSE(room.houses[size_t(id)].built);
        }
        for (const Car& c : room.cars) {
            SCOPED_TRACE(c.slot);
            ASSERT_GE(c.d, 0.0) << i;
            ASSERT_LT(c.d, Room::LENGTH) << i;
            ASSERT_TRUE(std::isfinite(c.pos.x) && std::isfinite(c.pos.y)) << i;
            ASSERT_TRUE(std::isfinite(c.vel.x) && std::isfinite(c.vel.y)) << i;
            ASSERT_TRUE(std::isfinite(c.z) && std::isfinite(c.w) && std::isfinite(c.yaw)) << i;
            ASSERT_TRUE(std::isfinite(c.x) && std::isfinite(c.v) && std::isfinite(c.u)) << i;
            ASSERT_GE(c.z, 0.0) << i;
            if (c.air) {
                top_plane = std::max(top_plane, c.v);
                ASSERT_LE(c.v, 37.0 + 1e-9) << i;
            } else {
                ASSERT_LE(c.vel.length(), 48.0 + 1e-9) << i;
                ASSERT_GE(c.yaw, -math::PI) << i;
                ASSERT_LT(c.yaw, math::PI) << i;
            }
            ASSERT_EQ(c.slot, &c - room.cars.data());
            ASSERT_EQ(c.walk, c.slot >= Room::FIRST_FOOT && c.slot < Room::FIRST_PLANE) << i;
            if (c.walk) {
                ASSERT_EQ(c.pos, c.foot) << i;
                ASSERT_TRUE(c.out >= 0 && c.out <= 5) << i;
                ASSERT_TRUE(c.floor_y >= 0 && c.floor_y <= 3.3) << i;
                ASSERT_LE(c.foot.length(), Map::LIMIT) << i;
                ASSERT_TRUE(std::isfinite(c.look) && std::isfinite(c.pitch)) << i;
                walked[size_t(c.slot - Room::FIRST_FOOT)] += c.z <= 0 && c.out <= 0;
            }
            // Damage state stays within its ranges, and nothing in the record is NaN or infinite.
            ASSERT_TRUE(car_finite(c)) << i;
            ASSERT_EQ(c.mask & ~255, 0) << i;
            ASSERT_GE(c.core, 0) << i;
            ASSERT_LE(c.core, 3) << i;
            ASSERT_GE(c.repair_part, 0) << i;
            ASSERT_LE(c.repair_part, 7) << i;
            ASSERT_GE(c.repair, 0.0) << i;
            ASSERT_GE(c.strain, 0.0) << i;
            ASSERT_GE(c.pressure, 0.0) << i;
            ASSERT_LE(c.pressure, 16.0) << i;
            ASSERT_EQ(workshop::dents(c) & c.mask, 0) << i;
            ASSERT_EQ(c.ejected & ~15, 0) << i;
            if (!c.air) {
                ASSERT_EQ(c.core == 3, c.mask == 255 && c.rebuilding && c.core == 3) << i;
            }
            for (double w : c.wounds) ASSERT_TRUE(w >= 0.0 && w <= Room::SEAT_RECOVERY) << i;
            if (!c.air && !c.walk) {
                damaged += c.mask != 0;
                hurt += c.ejected != 0;
            }
            if (c.boom) {
                const Boom& b = *c.boom;
                ASSERT_TRUE(b.mode >= bucket::DIG && b.mode <= bucket::SWEEP) << i;
                ASSERT_TRUE(b.phase >= 0.0 && b.phase < 1.0) << i;
                ASSERT_TRUE(b.reach >= bucket::MIN_REACH && b.reach <= bucket::MAX_REACH) << i;
                ASSERT_TRUE(std::isfinite(b.angle)) << i;
                sweeps += b.mode == bucket::SWEEP;
            }
        }
    }
    // The soldiers spent most of the run on their feet.
    for (int n : walked) EXPECT_GT(n, 10000);
    // Cars really met: parts broke and riders were thrown; the town was worked on: excavators
    // swept and buildings stood damaged.
    EXPECT_GT(damaged, 0);
    EXPECT_GT(hurt, 0);
    EXPECT_GT(sweeps, 0);
    EXPECT_GT(broken, 0);
    // The bots are still out on the road, not piled up somewhere.
    int moving = 0;
    for (int s = 12; s < 30; ++s) moving += room.cars[size_t(s)].vel.length() > 3.0;
    EXPECT_GT(moving, 9);
    EXPECT_GT(top_plane, 14.0);
}

}  // namespace
}  // namespace sim
