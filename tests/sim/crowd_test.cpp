#include "sim/crowd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/map.h"
#include "sim/room.h"
#include "sim/seats.h"
#include "sim/section.h"

namespace sim {
namespace {

namespace AI = crowd;

constexpr double DT = 1.0 / 30.0;

// A standing barn beside the road at road distance d, lane 20 m.
Site barn(double d, double lane = 20.0) {
    Site h;
    h.kind = "barn";
    h.pos = Map::at(d, lane);
    h.radius = 4.5;
    h.track = Vec2{d, lane};
    h.half = Vec2{4.7, 3.8};
    return h;
}

void ruin(Site& h) {
    h.built = false;
    h.sections = 255;
    h.roof_lost = true;
    h.progress = 0.0;
}

// A town of 10 barns far apart: only the sites a test moves near the bot are in its reach.
class Crowd : public ::testing::Test {
protected:
    Map map;  // bakes the road
    std::vector<Site> town;

    void SetUp() override {
        for (int i = 0; i < 10; ++i) town.push_back(barn(70.0 * i));
    }

    // A bot on the road at d, heading along it.
    static Car bot(int slot, double d) {
        Car c;
        c.slot = slot;
        c.kind = Room::STARTERS[size_t(slot)];
        c.builder = c.kind == 52 || c.kind == 55;
        c.role = slot < 24 ? "vuda" : slot < 30 ? "chase" : slot < 33 ? "build" : "dig";
        c.started = true;
        c.d = d;
        c.pos = Map::at(d);
        c.yaw = Map::yaw(d);
        return c;
    }
};

TEST_F(Crowd, AssignGivesEachDrivingBotItsRoleAndStart) {
    struct Case {
        int slot;
        const char* role;
        double d, lane;
        int mission;
    } cases[] = {{12, "vuda", 7, 3.8, 0},  {13, "vuda", 16, -3.8, 0}, {23, "vuda", 654, 3, 0},
                 {24, "chase", 12, -1, 0}, {29, "chase", 690, -3, 0}, {30, "build", 29, -5, 2},
                 {32, "build", 625, 4, 2}, {33, "dig", 136, 5, 3}, {35, "dig", 570, -5, 3}};
    for (const Case& k : cases) {
        Car c = bot(k.slot, 0.0);
        Vec2 start = AI::assign(c);
        EXPECT_EQ(c.role, k.role) << k.slot;
        EXPECT_DOUBLE_EQ(start.x, k.d) << k.slot;
        EXPECT_DOUBLE_EQ(start.y, k.lane) << k.slot;
        EXPECT_EQ(c.mission, k.mission) << k.slot;
    }
    // Chasers: driver gear i mod 4, crew 1 + i mod 3 as far as the vehicle has seats.
    for (int slot = 24; slot < 30; ++slot) {
        Car c = bot(slot, 0.0);
        AI::assign(c);
        int i = slot - 12;
        EXPECT_EQ(c.levels[3], i % 4) << slot;
        EXPECT_EQ(c.crew, std::min(1 + i % 3, seats::capacity(c.kind) - 1)) << slot;
    }
    Car player = bot(5, 0.0);
    Car before = player;
    EXPECT_EQ(AI::assign(player), Vec2{});
    EXPECT_EQ(player.role, before.role);
}

TEST_F(Crowd, ChaserFollowsTheNearestCarBetweenTwoAnd25MetresAhead) {
    std::vector<Car> cars;
    for (int s = 0; s < 44; ++s) {
        Car c = bot(s, 0.0);
        c.park = true;
        cars.push_back(c);
    }
    Car& me = cars[24];
    me.park = false;
    me.d = 762.5;
    // Road distance `ahead` metres in front of the bot, across the loop's start.
    auto put = [&](int slot, double ahead, double lane) {
        Car& o = cars[size_t(slot)];
        o.park = false;
        o.d = std::fmod(me.d + ahead, Map::LENGTH);
        o.x = lane;
    };
    put(0, 1.9, 1.0);
    put(1, 24.0, 5.5);
    EXPECT_DOUBLE_EQ(AI::chase(me, -2.0, cars), 5.0);  // the target's lane, clamped
    EXPECT_EQ(me.task, 1);
    EXPECT_DOUBLE_EQ(me.wait, 0.25);

    // Until the next decision the bot keeps its target wherever it goes.
    cars[1].x = -3.0;
    EXPECT_DOUBLE_EQ(AI::chase(me, -2.0, cars), -3.0);

    // Nobody between 2 and 25 m: its own lane. Cars out of the game are never chased.
    me.wait = 0.0;
    me.d = 700.0;  // exact sums: 25 m is just out of reach
    put(0, 1.9, 0.0);
    put(1, 25.0, 0.0);
    put(2, 5.0, 6.5);  // too far across the road
    put(3, 5.0, 0.0);
    cars[3].walk = true;
    put(4, 5.0, 0.0);
    cars[4].started = false;
    put(30, 5.0, 0.0);  // a dump truck
    put(42, 5.0, 0.0);
    cars[42].air = true;
    EXPECT_DOUBLE_EQ(AI::chase(me, -2.0, cars), -2.0);
    EXPECT_EQ(me.task, -1);
}

TEST_F(Crowd, ExcavatorIdlesWhileMoreThanEightRuinsStand) {
    Car c = bot(33, 100.0);
    town[3].track.x = 130.0;  // 30 m ahead
    EXPECT_DOUBLE_EQ(AI::work(c, DT, town, 9), -1.0);
    EXPECT_EQ(c.task, -1);
    EXPECT_DOUBLE_EQ(c.wait, 1.0);

    c.wait = 0.0;
    AI::work(c, DT, town, 8);
    EXPECT_EQ(c.task, 3);
    EXPECT_EQ(town[3].digger, 33);
}

TEST_F(Crowd, TheNearestWorkableSiteAheadIsClaimed) {
    // Site 3 is 4 m behind (too far back), 4 is 2 m behind, 5 and 6 both 30 m ahead.
    town[3].track.x = 96.0;
    town[4].track.x = 98.0;
    town[5].track.x = 130.0;
    town[6].track.x = 130.0;
    Car c = bot(34, 100.0);
    AI::work(c, DT, town, 0);
    EXPECT_EQ(c.task, 4);

    town[4].track.x = 0.0;
    Car d = bot(35, 100.0);
    AI::work(d, DT, town, 0);
    EXPECT_EQ(d.task, 6);  // a tie goes to the later id
    EXPECT_EQ(town[6].digger, 35);

    // Nothing within 48 m ahead: search again in 0.43 s.
    Car far = bot(33, 300.0);
    EXPECT_DOUBLE_EQ(AI::work(far, DT, town, 0), -1.0);
    EXPECT_EQ(far.task, -1);
    EXPECT_DOUBLE_EQ(far.wait, 0.43);
}

TEST_F(Crowd, WhatEachBuilderLeavesAlone) {
    // Every site but the candidate, 3, is moved out of reach; each case spoils 3 in one way.
    auto only = [&](auto spoil, const char* role) {
        std::vector<Site> t = town;
        t[3].track.x = 130.0;
        if (std::string(role) == "build") ruin(t[3]);
        spoil(t[3]);
        Car c = bot(std::string(role) == "build" ? 30 : 33, 100.0);
        AI::work(c, DT, t, 0);
        return c.task;
    };
    auto none = [](Site&) {};
    EXPECT_EQ(only(none, "build"), 3);
    EXPECT_EQ(only(none, "dig"), 3);
    EXPECT_EQ(only([](Site& h) { h.quiet = 0.5; }, "build"), -1);
    EXPECT_EQ(only([](Site& h) { h.technician = 31; }, "build"), -1);
    EXPECT_EQ(only([](Site& h) { h.digger = 34; }, "build"), -1);
    EXPECT_EQ(only([](Site& h) { h = barn(130.0); }, "build"), -1);  // intact
    EXPECT_EQ(only([](Site& h) { ruin(h); }, "dig"), -1);
    EXPECT_EQ(only([](Site& h) { h.grace = 1.0; }, "dig"), -1);
    EXPECT_EQ(only([](Site& h) { h.dig_pause = 1.0; }, "dig"), -1);
    EXPECT_EQ(only([](Site& h) { h.technician = 30; }, "dig"), -1);
    EXPECT_EQ(only([](Site& h) { h.sections = 1; h.progress = 0.4; }, "dig"), -1);
    EXPECT_EQ(only([](Site& h) { h.sections = 1; h.progress = 0.0; }, "dig"), 3);
    // Sites 0 to 2 are never worked.
    std::vector<Site> t = town;
    t[2].track.x = 130.0;
    t[3].track.x = 500.0;
    Car c = bot(33, 100.0);
    AI::work(c, DT, t, 0);
    EXPECT_EQ(c.task, -1);
}

TEST_F(Crowd, AnExcavatorThatClaimedAHouseLeavesOtherHousesAlone) {
    town[3].kind = "house";
    town[3].track.x = 130.0;
    town[4].kind = "house";
    town[4].track.x = 135.0;
    Car c = bot(33, 100.0);
    AI::work(c, DT, town, 0);
    EXPECT_EQ(c.task, 3);
    EXPECT_DOUBLE_EQ(c.house_wait, 36.0);
    AI::release(c, town);
    c.wait = 0.0;
    AI::work(c, DT, town, 0);
    EXPECT_EQ(c.task, -1);  // the other house waits, and nothing else is near
    town[5].track.x = 140.0;  // a barn is fine
    c.wait = 0.0;
    AI::work(c, DT, town, 0);
    EXPECT_EQ(c.task, 5);
}

TEST_F(Crowd, BuildersFollowTheRoadUntilNearThenSteerIn) {
    ruin(town[3]);
    town[3].track.x = 140.0;  // 40 m ahead, 20 m to the right
    town[3].pos = Map::at(140.0, 20.0);
    Car c = bot(30, 100.0);
    c.vel = Room::forward(c.yaw) * 8.0;
    EXPECT_DOUBLE_EQ(AI::work(c, DT, town, 0), -1.0);  // claimed, still on the road
    EXPECT_EQ(town[3].technician, 30);

    c.d = 125.0;
    c.pos = Map::at(125.0);
    c.yaw = Map::yaw(125.0);
    double speed = AI::work(c, DT, town, 0);
    EXPECT_GT(speed, 5.0);
    EXPECT_LT(speed, 9.5);
    EXPECT_GT(c.steer, 0.0);  // the site lies to the right
    EXPECT_TRUE(c.gas);

    // Within 5.35 m of its walls the truck stops, braking while it still moves.
    c.pos = town[3].pos + Vec2{town[3].radius + 5.0, 0.0};
    c.gas = true;
    EXPECT_DOUBLE_EQ(AI::work(c, DT, town, 0), 0.0);
    EXPECT_TRUE(c.brake);
    EXPECT_FALSE(c.gas);
    EXPECT_DOUBLE_EQ(c.steer, 0.0);
    c.vel = Vec2{0.5, 0.0};
    AI::work(c, DT, town, 0);
    EXPECT_FALSE(c.brake);
}

TEST_F(Crowd, ATaskEndsWhenDoneTimedOutOrInterrupted) {
    // A dump truck's ruin is rebuilt: it lets go of the site and pauses 2 s.
    ruin(town[3]);
    town[3].track.x = 110.0;
    Car c = bot(30, 100.0);
    AI::work(c, DT, town, 0);
    ASSERT_EQ(c.task, 3);
    town[3] = barn(110.0);
    town[3].technician = 30;
    town[3].worker = 30;
    town[3].digger = 33;  // another bot's claim stays
    EXPECT_DOUBLE_EQ(AI::work(c, DT, town, 0), -1.0);
    EXPECT_EQ(c.task, -1);
    EXPECT_DOUBLE_EQ(c.wait, 2.0);
    EXPECT_EQ(town[3].technician, -1);
    EXPECT_EQ(town[3].worker, -1);
    EXPECT_EQ(town[3].digger, 33);

    // An excavator gives up after 10 s, backing away when it stands by the walls.
    town[3].digger = -1;
    Car e = bot(33, 100.0);
    AI::work(e, DT, town, 0);
    ASSERT_EQ(e.task, 3);
    e.pos = town[3].pos + Vec2{town[3].radius + 2.9, 0.0};
    e.work_time = 10.0 - DT / 2;
    AI::work(e, DT, town, 0);
    EXPECT_EQ(e.task, -1);
    EXPECT_DOUBLE_EQ(e.reverse_for, 1.2);

    // Someone repairing the building interrupts the demolition.
    e.wait = 0.0;
    AI::work(e, DT, town, 0);
    ASSERT_EQ(e.task, 3);
    town[3].sections = 3;
    town[3].progress = 0.2;
    e.pos = Map::at(100.0);
    AI::work(e, DT, town, 0);
    EXPECT_EQ(e.task, -1);
    EXPECT_DOUBLE_EQ(e.reverse_for, 1.2);  // unchanged: it was not by the walls
}

TEST_F(Crowd, ReleaseOnlyTouchesABotBuildersOwnClaims) {
    town[3].technician = 30;
    town[3].worker = 30;
    Car player = bot(30, 0.0);
    player.bot = false;
    player.task = 3;
    AI::release(player, town);
    EXPECT_EQ(player.task, 3);
    EXPECT_EQ(town[3].technician, 30);

    Car c = bot(30, 0.0);
    c.task = 3;
    c.work_time = 4.0;
    c.lost = 1.0;
    AI::release(c, town);
    EXPECT_EQ(town[3].technician, -1);
    EXPECT_EQ(town[3].worker, -1);
    EXPECT_EQ(c.task, -1);
    EXPECT_DOUBLE_EQ(c.work_time, 0.0);
    EXPECT_DOUBLE_EQ(c.lost, 0.0);
    EXPECT_DOUBLE_EQ(c.wait, 2.0);

    Car stale = bot(31, 0.0);
    stale.task = 99;  // a site the list does not have
    AI::release(stale, town);
    EXPECT_EQ(stale.task, -1);
}

class Soldiers : public Crowd {
protected:
    void SetUp() override {
        for (Site& h : map.sites) {
            if (h.kind == "tree") continue;
            h.track = Map::project(h.pos);
            h.half = section::half(h);
        }
    }
};

TEST_F(Soldiers, EachSoldierLandsBesideItsSite) {
    const int sites[] = {3, 6, 13, 19, 24, 31};
    for (int k = 0; k < 6; ++k) {
        Car c = bot(36 + k, 0.0);
        c.mode = 1 - k % 2;
        AI::landing(c, map.sites);
        const Site& h = map.sites[size_t(sites[k])];
        EXPECT_EQ(c.task, sites[k]);
        Vec2 want = Map::at(h.track.x - 6.0, (h.track.y < 0 ? -7.0 : 7.0));
        EXPECT_NEAR((c.dest - want).length(), 0.0, 1e-9);
        EXPECT_DOUBLE_EQ(c.z, 7.8 + 0.44 * k);
        EXPECT_EQ(c.mode, k % 2);
        EXPECT_DOUBLE_EQ(c.ai_reload, 1.0 + 0.43 * k);
    }
    Car t = bot(37, 0.0);
    t.trooper = true;
    t.mode = 0;
    AI::landing(t, map.sites);
    EXPECT_EQ(t.mode, 0);  // a paratrooper keeps his own fire mode
}

TEST_F(Soldiers, PatrolWalksItsLegsAndMovesOnWhenStuck) {
    Car c = bot(36, 0.0);
    c.walk = true;
    AI::landing(c, map.sites);
    c.z = 0.0;
    c.ai_reload = 10.0;
    const Site& h = map.sites[3];

    // Leg 0: towards the +y door, strides in map axes.
    Vec2 door = section::world_point(h, Vec2{0.0, h.half.y + 1.0});
    c.foot = door + Vec2{-3.0, 3.0};
    Input in = AI::runner(c, DT, map.sites);
    EXPECT_DOUBLE_EQ(in.steer, 1.0);
    EXPECT_TRUE(in.gas);
    EXPECT_FALSE(in.brake);
    EXPECT_FALSE(in.fire);

    // At the door: leg 1 after a short pause, in which only fire is given.
    c.foot = door + Vec2{0.3, 0.3};
    in = AI::runner(c, DT, map.sites);
    EXPECT_EQ(c.route, 1);
    EXPECT_DOUBLE_EQ(c.wait, 0.12);
    EXPECT_DOUBLE_EQ(in.steer, 0.0);
    EXPECT_FALSE(in.gas || in.brake);

    // Stuck on leg 2 against a wall: after 5 s it moves on and waits 2.5 s, facing the road.
    c.route = 2;
    c.wait = 0.0;
    c.work_time = 4.9;
    c.foot = h.pos + Vec2{30.0, 0.0};
    AI::runner(c, DT, map.sites);
    EXPECT_EQ(c.route, 2);
    c.work_time = 4.99;
    AI::runner(c, DT, map.sites);
    EXPECT_EQ(c.route, 3);
    EXPECT_DOUBLE_EQ(c.wait, 2.5);
    Vec2 look = Room::forward(c.look);
    Vec2 road = Map::at(h.track.x) - c.foot;
    EXPECT_NEAR(look.cross(road), 0.0, 1e-9);
    EXPECT_GT(look.dot(road), 0.0);

    // In the air or knocked down it gets nothing and nothing runs.
    Car air = c;
    air.z = 1.0;
    air.ai_reload = -1.0;
    in = AI::runner(air, DT, map.sites);
    EXPECT_FALSE(in.fire);
    EXPECT_DOUBLE_EQ(air.work_time, c.work_time);
}

TEST_F(Soldiers, FireCadenceFollowsTheMode) {
    struct Case {
        int slot, mode, volley;
        double reload;
    } cases[] = {{36, 0, 0, 1.25}, {37, 1, 0, 0.2}, {37, 1, 1, 0.2}, {39, 1, 2, 1.25 + 0.19 * 3}};
    for (const Case& k : cases) {
        Car c = bot(k.slot, 0.0);
        c.walk = true;
        AI::landing(c, map.sites);
        c.z = 0.0;
        c.mode = k.mode;
        c.volley = k.volley;
        c.ai_reload = DT / 2;
        Input in = AI::runner(c, DT, map.sites);
        EXPECT_TRUE(in.fire) << k.slot;
        EXPECT_DOUBLE_EQ(c.ai_reload, k.reload) << k.slot;
        in = AI::runner(c, DT, map.sites);
        EXPECT_FALSE(in.fire);
    }
}

}  // namespace
}  // namespace sim
