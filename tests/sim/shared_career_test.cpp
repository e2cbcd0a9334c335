#include "sim/shared_career.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace sim {
namespace {

constexpr double DT = 1.0 / 30.0;

JoinSpec player(const std::string& id) {
    JoinSpec s;
    s.reward_id = id;
    return s;
}

class SharedCareerTest : public ::testing::Test {
protected:
    SharedCareerTest() { room.wall_clock = [] { return 1.8e9; }; }
    // Steps with every listed seat's input.
    void step(const std::map<int, Input>& seats, int n = 1) {
        for (int i = 0; i < n; ++i) {
            Inputs in;
            for (const auto& [slot, rec] : seats) in[size_t(slot)] = rec;
            room.step(DT, in);
        }
    }
    static Input gas() {
        Input in;
        in.gas = true;
        return in;
    }
    SharedCareer room;
};

TEST_F(SharedCareerTest, EverySeatTakesTheRecordOfItsBotAsItWasAtCreation) {
    // A seat's bot may sit in a seat refilled before it (seat 15 takes bot 8, seat 8 took bot
    // 25 first): each seat must show its own bot's first record.
    for (int s = 0; s < SharedCareer::SEATS_COUNT; ++s) {
        const int t = SharedCareer::TRAFFIC[size_t(s)];
        const Car& c = room.cars[size_t(s)];
        EXPECT_EQ(c.slot, s);
        if (t >= Room::FIRST_FOOT) {
            EXPECT_TRUE(c.park) << s;
            EXPECT_FALSE(c.started) << s;
            EXPECT_EQ(room.garage_at(s), nullptr) << s;
            continue;
        }
        EXPECT_EQ(c.kind, Room::STARTERS[size_t(t)]) << "seat " << s << " bot " << t;
        EXPECT_EQ(c.reward_id, "bot-" + std::to_string(s));
        EXPECT_FALSE(c.park) << s;
        ASSERT_NE(room.garage_at(s), nullptr) << s;
        EXPECT_EQ(room.garage_at(s)->account.kind, c.kind) << s;
    }
    // 30 vehicle garages by seat and the six soldiers' own, in slot order.
    ASSERT_EQ(room.garages.size(), 36u);
    for (size_t i = 1; i < room.garages.size(); ++i) EXPECT_LT(room.garages[i - 1].slot, room.garages[i].slot);
    for (int soldier = Room::FIRST_FOOT; soldier < Room::FIRST_PLANE; ++soldier) EXPECT_NE(room.garage_at(soldier), nullptr);
    EXPECT_TRUE(room.parked);
    EXPECT_EQ(room.driver_slots(), 36);
    EXPECT_TRUE(room.checkpoint().empty());
}

TEST_F(SharedCareerTest, APlayerTakesASeatOverAndItsBotComesBack) {
    struct Case {
        int seat;
        int bot;  // the slot put aside
        bool run_first;
    };
    for (const Case& k : std::vector<Case>{{0, 0, false}, {0, 0, true}, {5, 36, false}, {5, 36, true}, {15, 15, true}}) {
        SharedCareer r;
        r.wall_clock = [] { return 1.8e9; };
        if (k.run_first) {
            r.join(20, player("other"));
            Inputs in;
            in[20] = gas();
            for (int i = 0; i < 5; ++i) r.step(DT, in);
            ASSERT_TRUE(r.running);
        }
        const Car before = r.cars[size_t(k.bot)];
        const size_t garages = r.garages.size();
        r.join(k.seat, player("p1"));
        ASSERT_TRUE(r._reserve.count(k.bot)) << k.seat;
        EXPECT_EQ(r.garages.size(), garages - 1);
        EXPECT_EQ(r.garage_at(k.bot), nullptr);
        EXPECT_FALSE(r.cars[size_t(k.seat)].bot);
        if (k.bot != k.seat) EXPECT_TRUE(r.cars[size_t(k.bot)].park);  // an empty record in the soldier's slot
        ASSERT_TRUE(r.bulletin_for(k.seat));
        EXPECT_EQ(r.bulletin_for(k.seat)->viewer, k.seat);
        EXPECT_FALSE(r.bulletin_for(k.seat == 0 ? 1 : 0));  // a bot's seat has none

        r.leave(k.seat);
        EXPECT_FALSE(r._reserve.count(k.bot));
        EXPECT_EQ(r.garages.size(), garages);
        const Car& back = r.cars[size_t(k.bot)];
        EXPECT_EQ(back.kind, before.kind);
        EXPECT_EQ(back.reward_id, before.reward_id);
        EXPECT_FALSE(back.park);
        // A new actor: its serial is the room's newest, so nothing later can share it.
        EXPECT_EQ(back.serial, r._serial);
        EXPECT_GT(back.serial, before.serial);
        r.join(30, player("p2"));
        EXPECT_NE(r.cars[30].serial, back.serial);
        if (k.bot != k.seat) EXPECT_TRUE(r.cars[size_t(k.seat)].park);  // the empty seat again
        if (!k.run_first) EXPECT_DOUBLE_EQ(back.d, before.d);  // never run: where it was
        EXPECT_FALSE(r.bulletin_for(k.seat));
    }
}

TEST_F(SharedCareerTest, APlayerJoiningOnFootIsATrooperAtFullSkills) {
    JoinSpec foot = player("p1");
    foot.drop = true;
    foot.skills = std::vector<int>{0, 1, 0, 2};
    room.join(3, foot);
    const Car& c = room.cars[3];
    ASSERT_TRUE(c.walk);
    EXPECT_TRUE(c.trooper);
    EXPECT_EQ(c.skills, (std::array<int, 4>{3, 3, 3, 3}));

    room.join(4, player("p2"));  // in a vehicle: no trooper
    EXPECT_FALSE(room.cars[4].walk);
    EXPECT_FALSE(room.cars[4].trooper);
}

TEST_F(SharedCareerTest, HuntLimitsSurviveARejoinUntilTheyRunOut) {
    struct Case {
        std::string id;
        double rejoin_at;
        bool kept;
    };
    for (const Case& k : std::vector<Case>{{"p1", 300.0, true}, {"p1", 410.0, false}, {"", 300.0, false}}) {
        SharedCareer r;
        r.wall_clock = [] { return 1.8e9; };
        r.join(3, player(k.id));
        r._clock = 100.0;
        BoardRow& row = r.board[3];
        row.locks[24] = 400.0;
        row.paid.push_back({150.0, 9});
        row.trick_locks[2] = 170.0;
        row.deposits[13] = {160.0, 4};
        r.leave(3);
        EXPECT_TRUE(r.board[3].locks.empty());
        r._clock = k.rejoin_at;
        r.join(3, player(k.id));
        EXPECT_EQ(r.board[3].locks.count(24), k.kept ? 1u : 0u) << k.id << " " << k.rejoin_at;
        EXPECT_EQ(r.board[3].paid.size(), k.kept ? 1u : 0u);
        EXPECT_TRUE(r._recent.empty());  // taken, or dropped when lapsed
    }
    // A change of role (the same player joining its own seat) keeps them too.
    room.join(4, player("p9"));
    room.board[4].locks[25] = 50.0;
    JoinSpec foot = player("p9");
    foot.play_time = 42.0;
    foot.resumed = true;
    room.join(4, foot);
    EXPECT_EQ(room.board[4].locks.count(25), 1u);
    EXPECT_DOUBLE_EQ(room.played(4), 42.0);
    EXPECT_TRUE(room.bulletin_for(4)->resumed);
    EXPECT_TRUE(room._reserve.count(4));  // the seat's bot stays aside
}

TEST_F(SharedCareerTest, TheWorldRunsOnlyWhileSomePlayerIsOutOfTheGarage) {
    room.join(0, player("a"));
    room.join(1, player("b"));
    Input park;
    park.park = true;
    step({{0, park}, {1, park}}, 10);
    EXPECT_FALSE(room.running);
    EXPECT_DOUBLE_EQ(room._clock, 0.0);

    // The garage marker starts a seat at once; the car stays in the world.
    Input garage;
    garage.garage = true;
    step({{0, garage}, {1, park}});
    EXPECT_TRUE(room.running_for(0));
    EXPECT_FALSE(room.running_for(1));
    EXPECT_TRUE(room.cars[0].started);
    EXPECT_TRUE(room.running);
    const double t = room._clock;
    step({{0, gas()}, {1, {}}}, 30);
    EXPECT_GT(room._clock, t);
    EXPECT_GT(room.played(0), 0.9);
    EXPECT_DOUBLE_EQ(room.played(1), 0.0);  // not started: plays no time

    // A player who parks loses its leads; with everyone parked the world stops.
    room.leads[0] = 0;
    room.badges[0] = 9;
    step({{0, park}, {1, park}});
    EXPECT_EQ(room.leads[0], -1);
    EXPECT_EQ(room.badges[0], 0);
    const double stopped = room._clock;
    step({{0, park}, {1, park}}, 10);
    EXPECT_DOUBLE_EQ(room._clock, stopped);
    EXPECT_TRUE(room.parked);
}

TEST_F(SharedCareerTest, PlayersComingAndGoingKeepEverySeatAndGarageAccountedFor) {
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    std::map<int, Input> playing;
    for (int tick = 0; tick < 3000; ++tick) {
        if (tick % 40 == 0) {
            const int seat = int(next(SharedCareer::SEATS_COUNT));
            if (playing.count(seat) && next(3) == 0) {
                room.leave(seat);
                playing.erase(seat);
            } else {
                JoinSpec spec = player("id" + std::to_string(next(8)));
                spec.drop = false;
                room.join(seat, spec);  // a new player, or a change of role
                playing[seat] = {};
            }
        }
        for (auto& [seat, in] : playing) {
            in = {};
            in.gas = (tick / 60 + seat) % 5 != 0;
            in.park = (tick / 90 + seat) % 11 == 0;
            in.steer = double((tick / 17 + seat) % 3) - 1.0;
        }
        step(playing);

        if (tick % 100 != 99) continue;
        // Every bot is in the world or in reserve, never both, and each garage exists once.
        std::set<int> slots;
        for (const BotGarage& g : room.garages) EXPECT_TRUE(slots.insert(g.slot).second) << tick;
        for (const auto& [slot, r] : room._reserve) {
            EXPECT_FALSE(slots.count(slot)) << tick;
            if (r.garage.slot >= 0) EXPECT_TRUE(slots.insert(r.garage.slot).second) << tick;
        }
        EXPECT_EQ(slots.size(), 36u) << tick;
        for (int s = 0; s < SharedCareer::SEATS_COUNT; ++s) {
            EXPECT_EQ(room.running_for(s) || room.seats[size_t(s)].player, playing.count(s) > 0) << s;
            EXPECT_EQ(room._reserve.count(room._bot_slot(s)) > 0, playing.count(s) > 0) << "seat " << s << " tick " << tick;
        }
        for (const Car& c : room.cars) {
            ASSERT_TRUE(std::isfinite(c.pos.x) && std::isfinite(c.pos.y) && std::isfinite(c.v)) << c.slot;
        }
        // Live actors never share a serial.
        std::set<int> serials;
        for (const Car& c : room.cars)
            if (c.serial > 0 && !c.park) EXPECT_TRUE(serials.insert(c.serial).second) << "slot " << c.slot << " tick " << tick;
    }
    EXPECT_TRUE(room.running);
}

}  // namespace
}  // namespace sim
