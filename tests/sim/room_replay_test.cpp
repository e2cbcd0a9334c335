// Replays of whole rooms: two rooms from the same seed and inputs stay identical, the scripted
// replay reaches the digest the browser build must reach too, and a room of bots keeps its
// invariants over a long run.
#include "sim/room.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sim/math.h"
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
    }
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

TEST(RoomSoak, BotsKeepTheRoomSound) {
    Room room;
    room.scatter_seed = 4242;
    double top_plane = 0;
    int damaged = 0, hurt = 0;
    for (int i = 0; i < 20000; ++i) {
        room.step(1.0 / 30.0, {});
        ASSERT_EQ(room.cars.size(), 44u);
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
            if (!c.air) ASSERT_EQ(c.core == 3, c.mask == 255 && c.rebuilding && c.core == 3) << i;
            for (double w : c.wounds) ASSERT_TRUE(w >= 0.0 && w <= Room::SEAT_RECOVERY) << i;
            if (!c.air && !c.walk) {
                damaged += c.mask != 0;
                hurt += c.ejected != 0;
            }
        }
    }
    // Cars really met: parts broke and riders were thrown.
    EXPECT_GT(damaged, 0);
    EXPECT_GT(hurt, 0);
    // The bots are still out on the road, not piled up somewhere.
    int moving = 0;
    for (int s = 12; s < 30; ++s) moving += room.cars[size_t(s)].vel.length() > 3.0;
    EXPECT_GT(moving, 9);
    EXPECT_GT(top_plane, 14.0);
}

}  // namespace
}  // namespace sim
